#include "uCodePageGuess.h"
#include "uEncoding.h"
#include "uLetterFrequencies.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

TScript ScriptOf(uint CodePage)
{
    const TCodePageInfo *Info = FindCodePage(CodePage);
    return Info ? Info->Script : tsLatin;
}

// The Windows code page of what uchardet names, where one holds it; 0 for any other.
uint CodePageOf(const char *Charset)
{
    const QByteArray Name = ' ' + QByteArray(Charset) + ' ';
    for (const TCodePageInfo &Info : CodePages)
        if (QByteArrayView(Info.DetectorNames).contains(Name))
            return Info.Number;
    return 0;
}

// What the text looks like, read in one code page.
struct TReading
{
    bool Lacks = false; // bytes the code page gives no character, or C1 controls
    bool SymbolInWord = false; // "ma³y", "mo¿e": a symbol between two letters
    bool LongForeignWord = false; // "Ïðèâåò": four letters or more, none of them ASCII
    int MixedWords = 0; // "cafй": letters of two scripts in one word
    int ForeignWords = 0; // words with letters beyond ASCII
    int CaseMixedWords = 0; // "єЙАј": a capital after a small letter, one of them beyond ASCII
    int InLatinWords = 0; // "N腎TEKS": characters of two bytes between ASCII letters
    int Letters = 0;
    int OtherLetters = 0; // letters beyond ASCII
    int DoubleByteCharacters = 0;
};

bool IsAsciiLetter(QChar C)
{
    return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z');
}

TReading Read(QByteArrayView Sample, uint CodePage)
{
    const TAnsiCodePage &Table = CodePageTables(CodePage);
    TReading Reading;
    if (Table.IsDoubleByte()) {
        // A pair the code page lacks is its default character, which a real one may also be.
        char Default[8], Genuine[8];
        const QByteArrayView DefaultBytes = CodePage == 932 ? "\x81\x45" : "?";
        const qsizetype DefaultSize
            = Table.WriteAsUtf8(DefaultBytes, Default) - static_cast<char *>(Default);
        for (qsizetype At = 0; At < Sample.size();) {
            const bool Pair = Table.IsLeadByte(uchar(Sample[At]));
            if (Pair && At + 1 == Sample.size())
                break; // cut by the end of the sample
            const QByteArrayView Character = Sample.sliced(At, Pair ? 2 : 1);
            const qsizetype Size
                = Table.WriteAsUtf8(Character, Genuine) - static_cast<char *>(Genuine);
            if (Pair) {
                ++Reading.DoubleByteCharacters;
                if (QByteArrayView(Genuine, Size) == QByteArrayView(Default, DefaultSize)
                    && Character != DefaultBytes)
                    Reading.Lacks = true;
            }
            At += Character.size();
        }
    }
    const QString Text = Table.ToString(Sample);
    bool Ascii = false, Foreign = false, Mixed = false, CaseMixed = false;
    QChar::Script WordScript = QChar::Script_Unknown;
    int Letters = 0;
    auto EndWord = [&] {
        Reading.LongForeignWord = Reading.LongForeignWord || (!Ascii && Letters >= 4);
        Reading.ForeignWords += Foreign;
        Reading.MixedWords += Mixed;
        Reading.CaseMixedWords += CaseMixed;
        Ascii = Foreign = Mixed = CaseMixed = false;
        WordScript = QChar::Script_Unknown;
        Letters = 0;
    };
    // Inside a word, as letters: Hebrew's geresh, gershayim and maqaf, Arabic's tatweel and
    // comma, the zero-width joiners (in most Persian words) and the marks of direction.
    const QStringView InWord = u"\u05F3\u05F4\u05BE\u0640\u060C\u200C\u200D\u200E\u200F";
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const QChar C = Text[I];
        if (C == QChar::ReplacementCharacter || (C.unicode() >= 0x80 && C.unicode() <= 0x9F))
            Reading.Lacks = true;
        if (C.isLetter() || C.isMark() || (C.unicode() >= 0x5BE && InWord.contains(C))) {
            if (C.isLetter()) {
                ++Letters;
                ++Reading.Letters;
                Ascii = Ascii || IsAsciiLetter(C);
                Foreign = Foreign || !IsAsciiLetter(C);
                Reading.OtherLetters += !IsAsciiLetter(C);
                if (WordScript != QChar::Script_Unknown && C.script() != WordScript)
                    Mixed = true;
                if (I > 0 && (C.unicode() >= 0x80 || Text[I - 1].unicode() >= 0x80) && C.isUpper()
                    && Text[I - 1].isLower())
                    CaseMixed = true;
                if (C.unicode() >= 0x2E80 && I > 0 && I + 1 < Text.size()
                    && IsAsciiLetter(Text[I - 1]) && IsAsciiLetter(Text[I + 1]))
                    ++Reading.InLatinWords;
                WordScript = C.script();
            }
            continue;
        }
        EndWord();
        // Beyond ASCII, only apostrophes, dashes, the ellipsis and Catalan's middle dot stand
        // between two letters: any other symbol or punctuation there ("ma³y", "mo¿e", "ñ‚É")
        // is a character of another code page.
        const bool Symbol = C.unicode() >= 0x80 && !C.isDigit()
            && !QStringView(u"\u2019\u2018\u00B4\u02BC\u2010\u2013\u2014\u2026\u00B7").contains(C);
        if (Symbol && I > 0 && I + 1 < Text.size() && Text[I - 1].isLetter()
            && Text[I + 1].isLetter())
            Reading.SymbolInWord = true;
    }
    EndWord();
    return Reading;
}

// Whether no text of the code page's script would read so.
bool IsImplausible(const TReading &Reading, TScript Script)
{
    // Chinese and Japanese set their punctuation between characters, without spaces.
    // A Latin letter inside a word of another alphabet is a typo, or an OCR's reading, in one
    // word of many: it tells against the reading only in more than a word in three.
    return Reading.Lacks || (Script != tsDoubleByte && Reading.SymbolInWord)
        || (Script == tsLatin && Reading.LongForeignWord)
        || (Script != tsDoubleByte
            && (Reading.MixedWords + Reading.CaseMixedWords) * 3 > Reading.ForeignWords)
        || (Script == tsDoubleByte && Reading.InLatinWords * 4 > Reading.DoubleByteCharacters);
}

// How rare, in bits, the bytes beyond ASCII of a text are, on average, in the text of CodePage's
// language they fit best; RareBits for a code page without languages of its own.
constexpr double RareBits = 20;
double Rarity(const std::array<int, 128> &Counts, int Total, uint CodePage)
{
    double Best = RareBits;
    for (const TLetterFrequencies &Language : LetterFrequencies) {
        if (Language.CodePage != CodePage)
            continue;
        long Sum = 0;
        for (int Byte = 0; Byte < 128; ++Byte)
            Sum += long(Counts[Byte]) * (Language.Bits[Byte] - 'a');
        Best = std::min(Best, double(Sum) / Total);
    }
    return Best;
}

// The single-byte code page whose languages the bytes beyond ASCII of Sample fit best, where that
// is plain: by a bit or more a byte over every other script's, or by any margin where uchardet
// names it too (Detected); in a text of fewer than 20 such bytes, by a bit and named by both
// (Latin text has its own rule). A
// Latin text is read in 1252 unless another Latin code page fits it plainly better: a few accented
// letters do not tell one Latin language from another, and where they do not, the code pages that
// fit about as well must read the text alike. 0 when in doubt.
uint BestFit(QByteArrayView Sample, uint Detected)
{
    std::array<int, 128> Counts {};
    int Total = 0;
    for (const char C : Sample)
        if (uchar(C) >= 0x80) {
            ++Counts[uchar(C) - 0x80];
            ++Total;
        }
    if (Total == 0)
        return 0;
    std::vector<std::pair<double, uint>> Fits; // bits, code page
    for (const TCodePageInfo &Info : CodePages)
        if (Info.Script != tsDoubleByte)
            Fits.push_back({Rarity(Counts, Total, Info.Number), Info.Number});
    std::sort(Fits.begin(), Fits.end());
    auto BitsOf = [&](uint CodePage) {
        for (const auto &[Bits, Fit] : Fits)
            if (Fit == CodePage)
                return Bits;
        return RareBits;
    };
    auto [Bits, CodePage] = Fits.front();
    const bool Latin = ScriptOf(CodePage) == tsLatin;
    if (Latin) {
        // The Latin code pages that fit about as well (any, for a few accented letters, unless
        // uchardet too takes them for Western), and read the text as plausibly, must read it
        // alike.
        const QString Reading = CodePageTables(CodePage).ToString(Sample);
        bool Western = CodePage == 1252;
        for (const auto &[OtherBits, Other] : Fits)
            if (Other != CodePage && ScriptOf(Other) == tsLatin
                && (OtherBits - Bits < 2 || (Total < 8 && !(Western && Detected == 1252)))
                && !IsImplausible(Read(Sample, Other), tsLatin)) {
                if (CodePageTables(Other).ToString(Sample) != Reading)
                    return 0;
                Western = Western || Other == 1252;
            }
        if (Western) {
            CodePage = 1252;
            Bits = BitsOf(1252);
        }
    }
    double Others = RareBits;
    for (const auto &[OtherBits, Other] : Fits)
        if (Other != CodePage && !(Latin && ScriptOf(Other) == tsLatin))
            Others = std::min(Others, OtherBits);
    // A cue or two is little to go by: there both must name it.
    const double Margin = Others - Bits;
    if (Bits > 9 || Margin < (CodePage == Detected && Total >= 20 ? 0.01 : 1)
        || (Total < 20 && CodePage != Detected && !Latin))
        return 0;
    return CodePage;
}

} // namespace

uint GuessCodePage(QByteArrayView Start, uint SystemCodePage)
{
    if (IsValidUtf8(Start.first(CompleteUtf8Length(Start))))
        return 0;
    // The detector takes a thousand instructions a byte: it is given the lines that are not
    // ASCII, 4 KiB of them.
    QByteArray Sample;
    for (qsizetype At = 0, End; At < Start.size() && Sample.size() < 4 << 10; At = End + 1) {
        End = Start.indexOf('\n', At);
        End = End < 0 ? Start.size() : End;
        const QByteArrayView Line = Start.sliced(At, End - At);
        if (std::any_of(Line.begin(), Line.end(), [](char C) { return uchar(C) >= 0x80; }))
            Sample.append(Line).append('\n');
    }
    const TScript SystemScript = ScriptOf(SystemCodePage);
    // A Western text read in 1252 has no long word without ASCII letters, no symbol inside a word
    // and no byte 1252 lacks, whatever language and length it has: on a Latin system, such a
    // reading is the text's.
    const bool SystemImplausible = IsImplausible(Read(Sample, SystemCodePage), SystemScript);
    if (SystemScript == tsLatin && !SystemImplausible)
        return 0;
    // uchardet tells text of two-byte characters; other text goes by its letters.
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> Detector(
        uchardet_new(), &uchardet_delete);
    if (uchardet_handle_data(Detector.get(), Sample.data(), size_t(Sample.size())) != 0)
        return 0;
    uchardet_data_end(Detector.get());
    const uint Detected = CodePageOf(uchardet_get_charset(Detector.get()));
    const uint Guess
        = IsDoubleByteCodePage(Detected) && !IsImplausible(Read(Sample, Detected), tsDoubleByte)
        ? Detected
        : BestFit(Sample, Detected);
    // Turkish on a Latin system: its letters are Icelandic ones there. Baltic and Vietnamese:
    // no reading of their own is told from their neighbours'.
    if (Guess == 0 || Guess == SystemCodePage || Guess == 1257 || Guess == 1258
        || (Guess == 1254 && SystemScript == tsLatin))
        return 0;
    // The guess only where it reads plainly right. A cue of a word or two is too little to tell
    // one alphabet from another.
    const TReading Reading = Read(Sample, Guess);
    const TScript Script = ScriptOf(Guess);
    const int Evidence = Script == tsLatin ? (Reading.OtherLetters > 0 ? Reading.Letters : 0)
                                           : Reading.OtherLetters + Reading.DoubleByteCharacters;
    if (IsImplausible(Reading, Script) || Evidence < 10)
        return 0;
    // A system of another alphabet, or of characters of two bytes, reads the bytes of other
    // scripts as letters of its own, plausibly: there the letters decide, where they fit its own
    // script worse; given a few sentences where it has characters of two bytes.
    return SystemImplausible || Evidence >= (SystemScript == tsDoubleByte ? 30 : 10) ? Guess : 0;
}

std::optional<uint> CodePageNamed(QStringView Name)
{
    for (const QStringView Prefix : {u"windows-", u"cp"})
        if (Name.startsWith(Prefix, Qt::CaseInsensitive)) {
            Name = Name.sliced(Prefix.size());
            break;
        }
    bool Number = false;
    const uint CodePage = Name.toUInt(&Number);
    if (Number && FindCodePage(CodePage) && !Name.startsWith(u'+'))
        return CodePage;
    return std::nullopt;
}
