#include "uCodePageGuess.h"
#include "uEncoding.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <memory>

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
    bool MixedWord = false; // "cafй": letters of two scripts in one word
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
    bool Ascii = false;
    QChar::Script WordScript = QChar::Script_Unknown;
    int Letters = 0;
    auto EndWord = [&] {
        Reading.LongForeignWord = Reading.LongForeignWord || (!Ascii && Letters >= 4);
        Ascii = false;
        WordScript = QChar::Script_Unknown;
        Letters = 0;
    };
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const QChar C = Text[I];
        if (C == QChar::ReplacementCharacter || (C.unicode() >= 0x80 && C.unicode() <= 0x9F))
            Reading.Lacks = true;
        if (C.isLetter() || C.isMark()) {
            if (C.isLetter()) {
                ++Letters;
                ++Reading.Letters;
                Ascii = Ascii || IsAsciiLetter(C);
                Reading.OtherLetters += !IsAsciiLetter(C);
                if (WordScript != QChar::Script_Unknown && C.script() != WordScript)
                    Reading.MixedWord = true;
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
    return Reading.Lacks || (Script != tsDoubleByte && Reading.SymbolInWord)
        || (Script == tsLatin && Reading.LongForeignWord)
        || (Script == tsAlphabet && Reading.MixedWord);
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
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> Detector(
        uchardet_new(), &uchardet_delete);
    if (uchardet_handle_data(Detector.get(), Sample.data(), size_t(Sample.size())) != 0)
        return 0;
    uchardet_data_end(Detector.get());
    const uint Guess = CodePageOf(uchardet_get_charset(Detector.get()));
    if (Guess == 0 || Guess == SystemCodePage)
        return 0;
    // The guess only where it reads plainly right, and the system's reading plainly wrong: a
    // Western text read in 1252 has no long word without ASCII letters, no symbol inside a word
    // and no byte 1252 lacks, whatever language and length it has. A cue of a word or two is too
    // little for the detector to tell one alphabet from another.
    const TReading Reading = Read(Sample, Guess);
    const TScript Script = ScriptOf(Guess);
    const int Evidence = Script == tsLatin ? (Reading.OtherLetters > 0 ? Reading.Letters : 0)
                                           : Reading.OtherLetters + Reading.DoubleByteCharacters;
    if (IsImplausible(Reading, Script) || Evidence < 10)
        return 0;
    if (IsImplausible(Read(Sample, SystemCodePage), ScriptOf(SystemCodePage)))
        return Guess;
    // A system of another alphabet, or of characters of two bytes, reads the bytes of other
    // scripts as letters of its own, plausibly: there the detector's models of the languages
    // decide, given a few sentences.
    return ScriptOf(SystemCodePage) != tsLatin && Evidence >= 30 ? Guess : 0;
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
