#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Text encodings at the edges of the program. Inside, lines stay the bytes they were read as:
// every character that the conversion looks for is ASCII, and in UTF-8 and in the 8-bit code
// page alike an ASCII byte is always that character.

// The 8-bit code page that stands in for the system's ANSI code page: Windows-1252, with its five
// unassigned bytes taken as the C1 controls of the same value, so that every byte is one
// character and comes back as the same byte.
char16_t AnsiToUnicode(uchar Byte);
QString AnsiToString(QByteArrayView Bytes);

// Offset of the first byte of the first invalid UTF-8 sequence, or -1 when the bytes are valid.
qsizetype FindInvalidUtf8(QByteArrayView Bytes);
// Whether the bytes are valid UTF-8: as FindInvalidUtf8() < 0, several times faster on Latin text.
bool IsValidUtf8(QByteArrayView Bytes);

// The length of the start of Bytes that ends between two characters: a sequence cut by the end
// is left out (for a text read in blocks).
qsizetype CompleteUtf8Length(QByteArrayView Bytes);

// Appends Bytes, read as the 8-bit code page, to Out in UTF-8.
void AppendAnsiAsUtf8(QByteArrayView Bytes, QByteArray &Out);

// Appends UTF-16 code units (little-endian when LittleEndian) to Out in UTF-8, and returns how many
// bytes it took: all when Final, else all but a half unit or a high surrogate at the end, which
// the next block completes. An unpaired surrogate, and a half unit at the very end, become U+FFFD.
qsizetype AppendUtf16AsUtf8(QByteArrayView Bytes, bool LittleEndian, bool Final, QByteArray &Out);
