#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Text encodings at the edges of the program. Inside, lines stay the bytes they were read as:
// every character that the conversion looks for is ASCII, and in UTF-8 and in every ANSI code
// page alike a byte below 0x40 is always that character (the second byte of a double-byte
// character is 0x40 or above), so no break, arrow, digit or colon hides in a character.

// Bytes in the system's ANSI code page as text. Windows-1252, the most common one, is read here:
// its five unassigned bytes are the C1 controls of the same value, as Windows reads them, so that
// every byte is one character.
QString AnsiToString(QByteArrayView Bytes);
// The length of the start of Bytes, in the ANSI code page, that does not end inside a
// double-byte character (for a long line converted in pieces).
qsizetype CompleteAnsiLength(QByteArrayView Bytes);

// Offset of the first byte of the first invalid UTF-8 sequence, or -1 when the bytes are valid.
qsizetype FindInvalidUtf8(QByteArrayView Bytes);
// Whether the bytes are valid UTF-8: as FindInvalidUtf8() < 0, several times faster on Latin text.
bool IsValidUtf8(QByteArrayView Bytes);

// The length of the start of Bytes that ends between two characters: a sequence cut by the end
// is left out (for a text read in blocks).
qsizetype CompleteUtf8Length(QByteArrayView Bytes);

// Appends Bytes, read in the ANSI code page, to Out in UTF-8.
void AppendAnsiAsUtf8(QByteArrayView Bytes, QByteArray &Out);

// Appends UTF-16 code units (little-endian when LittleEndian) to Out in UTF-8, and returns how many
// bytes it took: all when Final, else all but a half unit or a high surrogate at the end, which
// the next block completes. An unpaired surrogate, and a half unit at the very end, become U+FFFD.
qsizetype AppendUtf16AsUtf8(QByteArrayView Bytes, bool LittleEndian, bool Final, QByteArray &Out);
