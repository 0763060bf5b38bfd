#pragma once

#include "uPodArray.h"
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

// Appends Bytes, read as the 8-bit code page, to Out in UTF-8.
void AppendAnsiAsUtf8(QByteArrayView Bytes, TPodArray<char> &Out);

// Appends UTF-16 code units (little-endian when LittleEndian) to Out in UTF-8; an unpaired
// surrogate, and a trailing odd byte, become U+FFFD.
void AppendUtf16AsUtf8(QByteArrayView Bytes, bool LittleEndian, TPodArray<char> &Out);
