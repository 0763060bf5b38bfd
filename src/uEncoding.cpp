/*
 * Converts text between UTF-8 and Windows ANSI code pages, turns UTF-16 and UTF-32 into UTF-8, and
 * checks UTF-8. A code page is read through tables of ready-made UTF-8 characters, filled once by
 * the constructor of TAnsiCodePage and kept by CodePageTables(); the way back uses a map derived
 * from those tables on first use. UTF-8 validity rests on CharacterLength(), which the fast check
 * also falls back on. CompleteLength(), CompleteUtf8Length() and the count returned by
 * AppendUnicodeAsUtf8() tell a caller working in blocks where to cut, and the bytes past the cut
 * must come back at the head of its next block.
 */
#include "uEncoding.h"
#include "uFileSystem.h"
#include "uMessages.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <cstring>
#include <map>
#include <optional>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

bool IsContinuation(uchar Byte)
{
    return (Byte & 0xC0) == 0x80;
}

// The length of the UTF-8 character that the Size bytes at Data start with; 0 when it is not
// valid, cut by Size included.
qsizetype CharacterLength(const uchar *Data, qsizetype Size)
{
    // Size must be at least 1, as the lead is read before any test of length.
    const uchar Lead = Data[0];
    if (Lead < 0x80)
        return 1;
    qsizetype Length;
    uchar Low = 0x80, High = 0xBF; // allowed range of the second byte
    // C0 and C1 are left out: they could only spell values below 0x80, which take one byte.
    if (Lead >= 0xC2 && Lead <= 0xDF) {
        Length = 2;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
        Length = 3;
        if (Lead == 0xE0)
            Low = 0xA0; // overlong
        else if (Lead == 0xED)
            High = 0x9F; // surrogates
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
        Length = 4;
        if (Lead == 0xF0)
            Low = 0x90; // overlong
        else if (Lead == 0xF4)
            High = 0x8F; // beyond U+10FFFF
    } else {
        // A continuation with no lead, C0, C1, or F5 and above.
        return 0;
    }
    // The length is tested first, so Data[1] is not read past the end. The narrowed range then
    // refuses E0 80 80, whose second byte is below A0, and ED A0 80, which would be the surrogate
    // U+D800.
    if (Length > Size || Data[1] < Low || Data[1] > High)
        return 0;
    for (qsizetype K = 2; K < Length; ++K)
        if (!IsContinuation(Data[K]))
            return 0;
    return Length;
}

} // namespace

// clang-format off
const TCodePageInfo CodePages[14] = {
    {874, SThai, tsAlphabet, {}, u'?', "windows-874", " TIS-620 ISO-8859-11 ", " th "},
    {932, SJapanese, tsDoubleByte, {{0x81, 0x9F}, {0xE0, 0xFC}}, u'\u30FB', "windows-932",
     " SHIFT_JIS ", " ja "},
    {936, SSimplifiedChinese, tsDoubleByte, {{0x81, 0xFE}}, u'?', "windows-936", " GB18030 ",
     " zh "},
    {949, SKorean, tsDoubleByte, {{0x81, 0xFE}}, u'?', "windows-949", " UHC EUC-KR ", " ko "},
    {950, STraditionalChinese, tsDoubleByte, {{0x81, 0xFE}}, u'?', "windows-950", " BIG5 ",
     " zh_TW zh_HK zh_MO "},
    {1250, SCentralEuropean, tsLatin, {}, u'?', "windows-1250", " WINDOWS-1250 ISO-8859-2 ",
     " bs cs hr hu pl ro sk sl sq sr@latin tk "},
    {1251, SCyrillic, tsAlphabet, {}, u'?', "windows-1251", " WINDOWS-1251 MAC-CYRILLIC ",
     " ba be bg kk ky mk mn ru sah sr tg tt uk "},
    {1252, SWesternEuropean, tsLatin, {}, u'?', "windows-1252",
     " WINDOWS-1252 ISO-8859-1 ISO-8859-15 ", ""},
    {1253, SGreek, tsAlphabet, {}, u'?', "windows-1253", " ISO-8859-7 WINDOWS-1253 ", " el "},
    {1254, STurkish, tsLatin, {}, u'?', "windows-1254", " WINDOWS-1254 ISO-8859-9 ", " az tr uz "},
    {1255, SHebrew, tsAlphabet, {}, u'?', "windows-1255", " WINDOWS-1255 ISO-8859-8 ", " he "},
    {1256, SArabic, tsAlphabet, {}, u'?', "windows-1256", " WINDOWS-1256 ", " ar fa ug ur "},
    {1257, SBaltic, tsLatin, {}, u'?', "windows-1257", "", " et lt lv "},
    {1258, SVietnamese, tsLatin, {}, u'?', "windows-1258", "", " vi "},
};
// clang-format on

const TCodePageInfo *FindCodePage(uint CodePage)
{
    for (const TCodePageInfo &Info : CodePages)
        if (Info.Number == CodePage)
            return &Info;
    return nullptr;
}

QString CodePageName(uint CodePage)
{
    const TCodePageInfo *Info = FindCodePage(CodePage);
    return Info ? SCodePageOfScript.arg(QString::number(CodePage), Info->Name)
                : SCodePage.arg(CodePage);
}

const TAnsiCodePage &CodePageTables(uint CodePage)
{
    // Entries of a std::map stay where they are when others are added, so a reference returned
    // earlier remains good after another code page is loaded.
    static std::map<uint, TAnsiCodePage> Built;
    auto Found = Built.find(CodePage);
    if (Found == Built.end())
        Found = Built.emplace(CodePage, LoadCodePage(CodePage)).first;
    return Found->second;
}

const TAnsiCodePage &AnsiCodePage()
{
    return CodePageTables(SystemCodePage());
}

// Code is not checked: surrogates and values beyond U+10FFFF must be replaced before the call.
// U+20AC takes the third branch: 0xE0 | 2, 0x80 | 0x02, 0x80 | 0x2C, that is E2 82 AC.
char *WriteUtf8(char32_t Code, char *Out)
{
    if (Code < 0x80) {
        *Out++ = char(Code);
    } else if (Code < 0x800) {
        *Out++ = char(0xC0 | (Code >> 6));
        *Out++ = char(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
        *Out++ = char(0xE0 | (Code >> 12));
        *Out++ = char(0x80 | ((Code >> 6) & 0x3F));
        *Out++ = char(0x80 | (Code & 0x3F));
    } else {
        *Out++ = char(0xF0 | (Code >> 18));
        *Out++ = char(0x80 | ((Code >> 12) & 0x3F));
        *Out++ = char(0x80 | ((Code >> 6) & 0x3F));
        *Out++ = char(0x80 | (Code & 0x3F));
    }
    return Out;
}

TAnsiCodePage::TAnsiCodePage(uint CodePage,
                             const std::function<QString(QByteArrayView)> &ReadCharacter)
{
    auto Utf8 = [](char16_t Code) {
        TUtf8 Character {};
        // A char16_t takes at most three bytes here, so Bytes has room to spare, and what follows
        // the character stays zero.
        Character.Size = quint8(WriteUtf8(Code, Character.Bytes) - Character.Bytes);
        return Character;
    };
    auto OneCharacter = [&](QByteArrayView Bytes) -> std::optional<char16_t> {
        const QString Text = ReadCharacter(Bytes);
        // A reading of two UTF-16 units, a surrogate pair included, is refused too: the tables
        // hold only characters of one unit.
        if (Text.size() != 1 || Text[0] == QChar::ReplacementCharacter)
            return std::nullopt;
        return Text[0].unicode();
    };
    const TCodePageInfo *Info = FindCodePage(CodePage);
    const char16_t Default = Info ? Info->DefaultCharacter : u'?';
    for (int Byte = 0; Byte < 256; ++Byte) {
        const char Bytes[2] = {char(Byte), 0};
        if (Info && Info->IsLeadByte(uchar(Byte))) {
            // Used only for a lead byte that ends the text; anywhere else WriteAsUtf8() takes the
            // pair.
            FSingle[Byte] = Utf8(Default);
            // Must be computed before the row's 256 pairs are pushed. In 932, 0x81 gets row 1 and
            // 0x9F row 31; 0xE0 then finds 31 rows filled and gets 32. Zero is kept for bytes that
            // are not leads.
            FLeadRow[Byte] = quint8(FPairs.size() / 256 + 1);
            for (int Trail = 0; Trail < 256; ++Trail) {
                const char Pair[2] = {char(Byte), char(Trail)};
                FPairs.push_back(Utf8(OneCharacter(QByteArrayView(Pair, 2)).value_or(Default)));
            }
        } else {
            // A single byte without a character gives U+FFFD, not the default character;
            // WriteCharacter() relies on that to leave such bytes out.
            FSingle[Byte] = Utf8(OneCharacter(QByteArrayView(Bytes, 1)).value_or(u'\uFFFD'));
        }
    }
}

QString TAnsiCodePage::ToString(QByteArrayView Bytes) const
{
    QByteArray Utf8;
    AppendAsUtf8(Bytes, Utf8);
    return QString::fromUtf8(Utf8);
}

void TAnsiCodePage::AppendAsUtf8(QByteArrayView Bytes, QByteArray &Out) const
{
    const qsizetype Start = Out.size();
    // Bytes must not point into Out, whose buffer may move here. The extra byte is for
    // WriteAsUtf8(), which copies four bytes even for a character of three: one byte of text needs
    // 3 + 1.
    Out.resize(Start + 3 * Bytes.size() + 1);
    Out.resize(WriteAsUtf8(Bytes, Out.data() + Start) - Out.constData());
}

char *TAnsiCodePage::WriteAsUtf8(QByteArrayView Bytes, char *Out) const
{
    const auto *Data = reinterpret_cast<const uchar *>(Bytes.data());
    const qsizetype Size = Bytes.size();
    for (qsizetype I = 0; I < Size; ++I) {
        const TUtf8 *Character = &FSingle[Data[I]];
        // The byte after a lead is consumed whatever it is. In 932, 81 41 reads row 1, so entry 0
        // * 256 + 0x41 of FPairs.
        if (const quint8 Row = FLeadRow[Data[I]]; Row != 0 && I + 1 < Size)
            Character = &FPairs[(Row - 1) * 256 + Data[++I]];
        // The bytes copied beyond Size are overwritten by the next character, or cut off by the
        // caller.
        std::memcpy(Out, Character->Bytes, 4);
        Out += Character->Size;
    }
    return Out;
}

qsizetype TAnsiCodePage::CompleteLength(QByteArrayView Bytes) const
{
    qsizetype I = 0;
    while (I < Bytes.size())
        I += FLeadRow[uchar(Bytes[I])] != 0 ? 2 : 1;
    return I > Bytes.size() ? Bytes.size() - 1 : Bytes.size();
}

char *TAnsiCodePage::WriteCharacter(char32_t Code, char *Out) const
{
    if (FBytesOf.empty()) {
        // Every character of the tables, by the bytes that give it; a single byte before a pair.
        auto Code16 = [](const TUtf8 &C) -> char32_t {
            const auto *B = reinterpret_cast<const uchar *>(C.Bytes);
            return C.Size == 1 ? B[0]
                : C.Size == 2  ? char32_t(B[0] & 0x1F) << 6 | (B[1] & 0x3F)
                               : char32_t(B[0] & 0x0F) << 12 | (B[1] & 0x3F) << 6 | (B[2] & 0x3F);
        };
        // emplace() keeps the entry already there, so the order of the two loops decides which
        // bytes win when several give one character. The "?" of pairs that the code page lacks
        // thus does not displace the single byte 0x3F.
        for (int Byte = 0; Byte < 256; ++Byte)
            if (!FLeadRow[Byte])
                FBytesOf.emplace(Code16(FSingle[Byte]), quint16(Byte));
        // A byte below 0x40 makes no pair, but gives the default character with a lead byte.
        for (int Byte = 0; Byte < 256; ++Byte)
            if (const quint8 Row = FLeadRow[Byte])
                for (int Trail = 0x40; Trail < 256; ++Trail)
                    FBytesOf.emplace(Code16(FPairs[(Row - 1) * 256 + Trail]),
                                     quint16(Byte << 8 | Trail));
        // U+FFFD stands for bytes without a character; with its entry gone, writing it gives "?"
        // and not one of those bytes.
        FBytesOf.erase(0xFFFD);
    }
    const auto Found = FBytesOf.find(Code);
    const quint16 Bytes = Found == FBytesOf.end() ? quint16('?') : Found->second;
    // A pair is stored with its lead byte in the high half, so it is above 0xFF and is written
    // lead first.
    if (Bytes > 0xFF)
        *Out++ = char(Bytes >> 8);
    *Out++ = char(Bytes & 0xFF);
    return Out;
}

bool IsDoubleByteCodePage(uint CodePage)
{
    const TCodePageInfo *Info = FindCodePage(CodePage);
    return Info && Info->Script == tsDoubleByte;
}

qsizetype FindInvalidUtf8(QByteArrayView Bytes)
{
    const auto *Data = reinterpret_cast<const uchar *>(Bytes.data());
    const qsizetype Size = Bytes.size();
    for (qsizetype I = 0; I < Size;) {
        // Only the bytes left are offered, so a character cut by the end counts as invalid: for
        // "ab" followed by a lone C3 the result is 2.
        const qsizetype Length = CharacterLength(Data + I, Size - I);
        if (Length == 0)
            return I;
        I += Length;
    }
    return -1;
}

bool IsValidUtf8(QByteArrayView Bytes)
{
    const auto *Data = reinterpret_cast<const uchar *>(Bytes.data());
    const qsizetype Size = Bytes.size();
    qsizetype I = 0;
#ifdef __SSE2__
    // Latin text is ASCII and two-byte characters: 16 bytes are valid at once when their bytes of
    // 0x80 and above are leads C2-DF each followed by a continuation 80-BF. Anything else, and
    // the lead of a character cut by the end of the 16, goes to the loop below.
    auto InRange = [](__m128i Bytes, uchar Low, uchar Count) {
        // SSE2 has no unsigned comparison of bytes. The subtraction wraps bytes below Low round to
        // large offsets, and an offset is under Count exactly when its minimum with Count - 1 is
        // itself. For leads, 0x41 - 0xC2 gives 0x7F, above 0x1D, so it is out.
        const __m128i Offsets = _mm_sub_epi8(Bytes, _mm_set1_epi8(char(Low)));
        return unsigned(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_min_epu8(Offsets, _mm_set1_epi8(char(Count - 1))), Offsets)));
    };
    unsigned Carry = 0; // the last 16 ended with a lead
    while (Size - I >= 16) {
        const __m128i Chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(Data + I));
        const unsigned High = unsigned(_mm_movemask_epi8(Chunk));
        // In the test below, the first XOR leaves bytes that are neither lead nor continuation,
        // the second any lead and continuation that do not pair up. With C3 A9 at the start and
        // ASCII after, High is 3, Leads 1 and Continuations 2: both XORs give 0.
        const unsigned Leads = InRange(Chunk, 0xC2, 0x1E),
                       Continuations = InRange(Chunk, 0x80, 0x40);
        // Without a branch on the bytes: which chunks hold accents is not predictable.
        if ((((Leads | Continuations) ^ High) | (Continuations ^ (((Leads << 1) | Carry) & 0xFFFF)))
            == 0) {
            Carry = Leads >> 15;
            I += 16;
            continue;
        }
        // Back to the lead that ended the last 16, as the loop below must start on a whole
        // character; otherwise it would meet a bare continuation and refuse valid text.
        I -= Carry;
        Carry = 0;
        // 17 bytes cover the whole chunk even after the step back. The loop stops between two
        // characters, which is why Carry can be cleared.
        for (const qsizetype Past = I + 17; I < Past && I < Size;) {
            const qsizetype Length = CharacterLength(Data + I, Size - I);
            if (Length == 0)
                return false;
            I += Length;
        }
    }
    // The same step back, for a lead left waiting when fewer than 16 bytes remain.
    I -= Carry;
#endif
    return FindInvalidUtf8(Bytes.sliced(I)) < 0;
}

qsizetype CompleteUtf8Length(QByteArrayView Bytes)
{
    const qsizetype Size = Bytes.size();
    // Three bytes are enough: a cut character lacks at least one of its four at most. For a text
    // ending in E2 82, the lead is found at Size - 2, needs 3 bytes, and the cut falls before it.
    // Validity is not judged: three continuations in a row give Size.
    for (qsizetype I = Size - 1; I >= 0 && I >= Size - 3; --I) {
        const uchar Byte = uchar(Bytes[I]);
        if (Byte < 0x80)
            return Size;
        if (Byte >= 0xC0) {
            const qsizetype Length = Byte >= 0xF0 ? 4 : Byte >= 0xE0 ? 3 : 2;
            return I + Length > Size ? I : Size;
        }
    }
    return Size;
}

// UTF-16 goes through Qt's decoder and encoder. They would keep a cut unit or a high surrogate
// for the next call themselves, but at the end of the text nothing asks them for it (Qt 6.4),
// where it must become U+FFFD; so what a block leaves waits in the caller's bytes. UTF-32 is read
// here: Qt's decoder gives two U+FFFD for a value beyond Unicode.
qsizetype AppendUnicodeAsUtf8(QByteArrayView Bytes, QStringConverter::Encoding Encoding, bool Final,
                              QByteArray &Out)
{
    const bool Utf16
        = Encoding == QStringConverter::Utf16LE || Encoding == QStringConverter::Utf16BE;
    const bool LittleEndian
        = Encoding == QStringConverter::Utf16LE || Encoding == QStringConverter::Utf32LE;
    const qsizetype UnitSize = Utf16 ? 2 : 4;
    qsizetype Units = Bytes.size() / UnitSize;
    const auto *Data = reinterpret_cast<const uchar *>(Bytes.data());
    if (Utf16) {
        if (!Final && Units > 0) {
            const uchar *Last = Data + 2 * (Units - 1);
            // The last unit is put together by hand in the text's byte order: 3D D8 in little
            // endian is 0xD83D, a high surrogate.
            if (QChar::isHighSurrogate(LittleEndian ? Last[0] | Last[1] << 8
                                                    : Last[0] << 8 | Last[1]))
                --Units; // it waits for its pair
        }
        // No byte-order mark is taken from a block's start: the text's own was read before it.
        constexpr auto Flags
            = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
        QStringDecoder Decoder(Encoding, Flags);
        QStringEncoder Encoder(QStringConverter::Utf8, Flags);
        Out += Encoder.encode(Decoder.decode(Bytes.first(2 * Units)));
    } else {
        const qsizetype Start = Out.size();
        // Four bytes of UTF-32 never take more than four in UTF-8; the excess is cut off below.
        Out.resize(Start + 4 * Units);
        char *At = Out.data() + Start;
        for (const uchar *Unit = Data; Unit < Data + 4 * Units; Unit += 4) {
            // The top byte is widened to char32_t before its shift, as 0x80 or more shifted by 24
            // would not fit in an int.
            const char32_t Code = LittleEndian
                ? char32_t(Unit[0]) | Unit[1] << 8 | Unit[2] << 16 | char32_t(Unit[3]) << 24
                : char32_t(Unit[3]) | Unit[2] << 8 | Unit[1] << 16 | char32_t(Unit[0]) << 24;
            At = WriteUtf8(Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF) ? 0xFFFD : Code,
                           At);
        }
        Out.resize(At - Out.constData());
    }
    // One U+FFFD for the whole remainder, be it one byte or three.
    if (Final && Bytes.size() % UnitSize != 0) { // a cut unit
        Out += "\xEF\xBF\xBD";
        return Bytes.size();
    }
    // Less than the size given when something waits. Five bytes of UTF-16, not final, whose second
    // unit is a high surrogate: Units goes from 2 to 1, 2 is returned, and 3 bytes are to be given
    // again.
    return UnitSize * Units;
}
