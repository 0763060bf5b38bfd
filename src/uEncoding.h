#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringConverter>
#include <array>
#include <functional>
#include <unordered_map>
#include <vector>

// Text encodings at the edges of the program. Inside, lines stay the bytes they were read as:
// every character that the conversion looks for is ASCII, and in UTF-8 and in every ANSI code
// page alike a byte below 0x40 is always that character (the second byte of a double-byte
// character is 0x40 or above), so no break, arrow, digit or colon hides in a character.

// What a code page's bytes above ASCII are: Latin letters (Western, Central European, Turkish,
// Baltic, Vietnamese), the letters of another alphabet (Thai, Cyrillic, Greek, Hebrew, Arabic), or
// characters of two bytes (Japanese, Chinese, Korean).
enum TScript { tsLatin, tsAlphabet, tsDoubleByte };

// What the program knows of one of Windows' ANSI code pages, the ones a source without a
// byte-order mark may be written in.
struct TCodePageInfo
{
    struct TByteRange
    {
        uchar First, Last;
    };
    uint Number;
    const QString &Name; // of its script, as the log says it
    TScript Script;
    TByteRange LeadBytes[2]; // the bytes that start a character of two bytes; {0, 0}: none
    char16_t DefaultCharacter; // for a lead byte at the end of the text, or a pair it lacks
    const char *WindowsName; // the name Windows and ICU give it
    const char *DetectorNames; // what uchardet names a text in it, each between spaces
    // The locales Windows gives it, each between spaces: a language, or a language with its
    // territory ("zh_TW") or its script ("sr@latin") where those decide.
    const char *Locales;

    bool IsLeadByte(uchar Byte) const
    {
        for (const TByteRange &Range : LeadBytes)
            if (Range.First != 0 && Byte >= Range.First && Byte <= Range.Last)
                return true;
        return false;
    }
};

// Every code page the program reads, in the order of their numbers.
extern const TCodePageInfo CodePages[14];
// The one numbered CodePage; nullptr when it is none of them (a Windows system's UTF-8).
const TCodePageInfo *FindCodePage(uint CodePage);
// The code page with its script, as the log names it: "Windows-1251 (cyrillique)".
QString CodePageName(uint CodePage);

// One of Windows' ANSI code pages, read through tables built once from the system's own reading of
// each character: one entry for each byte and, in a double-byte code page (Japanese, Chinese,
// Korean), one for each lead byte and the byte after it. As in Windows, every byte gives a
// character: a lead byte takes the byte after it, whatever it is, and a lead byte at the end of
// the text, or a pair the code page lacks, is the code page's default character ("・" in 932,
// "?" in the others).
class TAnsiCodePage
{
public:
    // ReadCharacter gives the system's reading of one character's bytes, one or two; anything
    // but one character, or U+FFFD, is a character the code page lacks.
    TAnsiCodePage(uint CodePage, const std::function<QString(QByteArrayView)> &ReadCharacter);
    QString ToString(QByteArrayView Bytes) const;
    // Appends Bytes to Out in UTF-8.
    void AppendAsUtf8(QByteArrayView Bytes, QByteArray &Out) const;
    // Writes Bytes in UTF-8 at Out, which has room for three bytes per byte and one more; the end
    // of what it wrote.
    char *WriteAsUtf8(QByteArrayView Bytes, char *Out) const;
    // The length of the start of Bytes that does not end inside a double-byte character (for a
    // long line converted in pieces).
    qsizetype CompleteLength(QByteArrayView Bytes) const;
    // Whether Byte starts a character of two bytes, taking the byte after it whatever it is.
    bool IsLeadByte(uchar Byte) const { return FLeadRow[Byte] != 0; }
    bool IsDoubleByte() const { return !FPairs.empty(); }
    // Writes Code in the code page at Out, in one or two bytes ("?" where it has none); the end
    // of what it wrote.
    char *WriteCharacter(char32_t Code, char *Out) const;

private:
    // A character in UTF-8, copied four bytes at a time: no branch on its length.
    struct TUtf8
    {
        char Bytes[4];
        quint8 Size;
    };
    std::array<TUtf8, 256> FSingle;
    std::array<quint8, 256> FLeadRow {}; // 1 + the row of a lead byte's pairs, 0 for other bytes
    std::vector<TUtf8> FPairs; // 256 for each lead byte
    mutable std::unordered_map<char32_t, quint16> FBytesOf; // the other way, made when first asked
};

// CodePage's tables, built once for the run, at the first call: a double-byte code page's take
// tens of thousands of the system's readings.
const TAnsiCodePage &CodePageTables(uint CodePage);
// The system's ANSI code page's.
const TAnsiCodePage &AnsiCodePage();

// Writes Code in UTF-8 at Out, which has room for four bytes; the end of what it wrote.
char *WriteUtf8(char32_t Code, char *Out);

// Whether CodePage has characters of two bytes: Japanese, Chinese, Korean.
bool IsDoubleByteCodePage(uint CodePage);

// Offset of the first byte of the first invalid UTF-8 sequence, or -1 when the bytes are valid.
qsizetype FindInvalidUtf8(QByteArrayView Bytes);
// Whether the bytes are valid UTF-8: as FindInvalidUtf8() < 0, several times faster on Latin text.
bool IsValidUtf8(QByteArrayView Bytes);

// The length of the start of Bytes that ends between two characters: a sequence cut by the end
// is left out (for a text read in blocks).
qsizetype CompleteUtf8Length(QByteArrayView Bytes);

// Appends UTF-16 or UTF-32 code units (as Encoding says) to Out in UTF-8, and returns how many
// bytes it took: all when Final, else all but a cut unit or a high surrogate at the end, which the
// next block completes. An unpaired surrogate, a value beyond Unicode, and a cut unit at the very
// end become U+FFFD.
qsizetype AppendUnicodeAsUtf8(QByteArrayView Bytes, QStringConverter::Encoding Encoding, bool Final,
                              QByteArray &Out);
