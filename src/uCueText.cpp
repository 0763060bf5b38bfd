#include "uCueText.h"
#include "uHtmlReferences.h"

#include <QList>
#include <algorithm>
#include <charconv>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Writes a line's translation into room made for it beforehand: it is never more than eight
// times as long as the line, and writing it byte by byte into a QByteArray cost more than the
// rest of the conversion of a line.
struct TCueWriter
{
    char *At;
    TCueWriter &operator+=(char C)
    {
        *At++ = C;
        return *this;
    }
    TCueWriter &operator+=(QByteArrayView Bytes)
    {
        std::memcpy(At, Bytes.data(), size_t(Bytes.size()));
        At += Bytes.size();
        return *this;
    }
};

namespace {

bool IsStyle(char Name)
{
    return Name == 'i' || Name == 'b' || Name == 'u';
}

// The elements WebVTT readers make, each as a letter: c, i, b, u, v, l for lang, r for ruby,
// t for rt; 0 for any other tag, which they drop.
char WebVttElement(QByteArrayView Name)
{
    if (Name.size() == 1 && QByteArrayView("cibuv").contains(Name[0]))
        return Name[0];
    return Name == "lang" ? 'l' : Name == "ruby" ? 'r' : Name == "rt" ? 't' : 0;
}

bool IsAsciiAlnum(char C)
{
    return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
}

char LowerAscii(char C)
{
    return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C;
}

// The reference named Name, with its semicolon or a legacy one without, or null.
const THtmlReference *FindHtmlReference(QByteArrayView Name)
{
    const THtmlReference *End = HtmlReferences + HtmlReferenceCount;
    const THtmlReference *Found = std::lower_bound(HtmlReferences, End, Name,
                                                   [](const THtmlReference &R, QByteArrayView N) {
                                                       return QByteArrayView(R.Name).compare(N) < 0;
                                                   });
    return Found != End && QByteArrayView(Found->Name) == Name ? Found : nullptr;
}

// The cue settings of each {\anN}, as on a keypad: 1, 2, 3 at the bottom, 4, 5, 6 in the middle,
// 7, 8, 9 at the top.
QByteArrayView PlacementSettings(char Digit)
{
    static const QByteArrayView Settings[]
        = {" align:start position:0%",          "",          " align:end position:100%",
           " line:50% align:start position:0%", " line:50%", " line:50% align:end position:100%",
           " line:0 align:start position:0%",   " line:0",   " line:0 align:end position:100%"};
    return Settings[Digit - '1'];
}

// The digit of an override tag "anN", or 0.
char PlacementOf(QByteArrayView Tag)
{
    return Tag.size() == 3 && Tag.startsWith("an") && Tag[2] >= '1' && Tag[2] <= '9' ? Tag[2] : 0;
}

// Calls Visit with the offset of each "<", "&" and "{" of Text, in order, until it returns
// false; false then. Most lines hold none: they are looked at 16 bytes in one step, the last
// step overlapping the one before, and a line of 8 to 15 bytes in one step of two halves.
template<typename F> bool EachMarkup(QByteArrayView Text, F Visit)
{
    const char *Data = Text.data();
    const qsizetype Size = Text.size();
    qsizetype At = 0;
#ifdef __SSE2__
    const __m128i Less = _mm_set1_epi8('<'), And = _mm_set1_epi8('&'), Brace = _mm_set1_epi8('{');
    auto Marks = [&](__m128i Bytes) {
        return unsigned(_mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(Bytes, Less), _mm_cmpeq_epi8(Bytes, And)),
                         _mm_cmpeq_epi8(Bytes, Brace))));
    };
    // Each mark of the 16 bytes from Base, but those before Skip.
    auto VisitAll = [&](unsigned Found, qsizetype Base, qsizetype Skip) {
        for (Found &= ~0u << Skip; Found; Found &= Found - 1)
            if (!Visit(Base + qCountTrailingZeroBits(Found)))
                return false;
        return true;
    };
    auto Load = [Data](qsizetype From) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(Data + From));
    };
    if (Size >= 16) {
        for (; Size - At >= 16; At += 16)
            if (!VisitAll(Marks(Load(At)), At, 0))
                return false;
        return At == Size || VisitAll(Marks(Load(Size - 16)), Size - 16, 16 - (Size - At));
    }
    if (Size >= 8) {
        // The first eight bytes, then the last eight, which may repeat some of them.
        auto Half = [Data](qsizetype From) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(Data + From));
        };
        const unsigned Found = Marks(_mm_unpacklo_epi64(Half(0), Half(Size - 8)));
        return VisitAll(Found & 0xFF, 0, 0) && VisitAll(Found >> 8, Size - 8, 8 - (Size - 8));
    }
#endif
    for (; At < Size; ++At)
        if ((Data[At] == '<' || Data[At] == '&' || Data[At] == '{') && !Visit(At))
            return false;
    return true;
}

// Where the next "<", "&" or "{" is, from From; the end of Text when there is none.
qsizetype NextMarkupByte(QByteArrayView Text, qsizetype From)
{
    qsizetype Found = Text.size();
    EachMarkup(Text.sliced(From), [&](qsizetype At) {
        Found = From + At;
        return false;
    });
    return Found;
}

} // namespace

bool TCueText::HasMarkup(QByteArrayView Line)
{
    return !EachMarkup(Line, [](qsizetype) { return false; });
}

qsizetype TCueText::NextMarkup(QByteArrayView Line, qsizetype From) const
{
    if (!FDoubleByte)
        return NextMarkupByte(Line, From);
    for (qsizetype At = From; At < Line.size(); At = CharacterEnd(Line, At))
        if (Line[At] == '<' || Line[At] == '&' || Line[At] == '{')
            return At;
    return Line.size();
}

// The character reference at the start of Text, as WebVTT readers decode it: by HTML's rules
// for character references in text (WHATWG HTML, "Character reference state" and after), every
// named one of HTML, the longest name that the text starts with, legacy ones without their
// semicolon too; decimal and hexadecimal ones, 0x80 to 0x9F read as Windows-1252 and values out
// of Unicode as U+FFFD. Its length, 0 when there is none.
qsizetype TCueText::CharacterReference(QByteArrayView Text, TCueWriter &Out)
{
    auto Put = [this, &Out](char32_t Code) {
        FDecodedBeyondAscii = FDecodedBeyondAscii || (!FCodePage && Code >= 0x80);
        Out.At = FCodePage ? FCodePage->WriteCharacter(Code, Out.At) : WriteUtf8(Code, Out.At);
    };
    if (Text.size() > 2 && Text[1] == '#') {
        const bool Hex = Text[2] == 'x' || Text[2] == 'X';
        const char32_t Base = Hex ? 16 : 10;
        const qsizetype Digits = Hex ? 3 : 2;
        qsizetype End = Digits;
        char32_t Code = 0;
        for (; End < Text.size(); ++End) {
            const char C = char(Text[End] | 0x20);
            const char32_t Digit = C >= '0' && C <= '9' ? C - '0'
                : C >= 'a' && C <= 'f'                  ? C - 'a' + 10
                                                        : Base;
            if (Digit >= Base)
                break;
            if (Code <= 0x10FFFF) // beyond it, it stays beyond
                Code = Code * Base + Digit;
        }
        if (End == Digits)
            return 0;
        static const char16_t Windows1252[32] = {
            0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
            0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
        if (Code == 0 || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF))
            Code = 0xFFFD;
        else if (Code >= 0x80 && Code <= 0x9F)
            Code = Windows1252[Code - 0x80];
        Put(Code);
        return End < Text.size() && Text[End] == ';' ? End + 1 : End;
    }
    qsizetype Run = 1; // the letters and digits after "&"
    while (Run < Text.size() && Run <= HtmlReferenceLongestName && IsAsciiAlnum(Text[Run]))
        ++Run;
    const THtmlReference *Found = nullptr;
    qsizetype Length = 0;
    if (Run < Text.size() && Text[Run] == ';' && (Found = FindHtmlReference(Text.sliced(1, Run))))
        Length = Run + 1;
    for (qsizetype Name = Run - 1; !Found && Name > 0; --Name)
        if ((Found = FindHtmlReference(Text.sliced(1, Name))))
            Length = Name + 1;
    if (!Found)
        return 0;
    if (!FCodePage) {
        Out += QByteArrayView(Found->Utf8);
        FDecodedBeyondAscii = FDecodedBeyondAscii || uchar(Found->Utf8[0]) >= 0x80;
        return Length;
    }
    for (const char32_t Code : QString::fromUtf8(Found->Utf8).toUcs4())
        Put(Code);
    return Length;
}

// The translation of a line whose only markup is <i>, <b>, <u> and their end tags in lower case,
// each style opened before text and closed innermost first, with the styles open in step with
// what is written, is the line itself: the styles are followed here without writing anything.
bool TCueText::KeepsStyles(QByteArrayView Line)
{
    if (!FFromSubRip && !FNodes.SameAs(FStyles))
        return false;
    const char *Data = Line.data();
    const qsizetype Size = Line.size();
    TLetters<3> Styles = FStyles;
    qsizetype TextFrom = 0; // after the last tag
    bool Waiting = false; // a style opened, and no text after it yet
    const bool Kept = EachMarkup(Line, [&](qsizetype At) {
        if (Data[At] != '<')
            return false;
        Waiting = Waiting && At == TextFrom;
        const bool Closing = Size - At > 1 && Data[At + 1] == '/';
        const qsizetype Name = At + (Closing ? 2 : 1);
        if (Size - Name < 2 || !IsStyle(Data[Name]) || Data[Name + 1] != '>')
            return false;
        if (Closing) {
            if (Waiting || !Styles.EndsWith(Data[Name]))
                return false;
            Styles.Truncate(Styles.Size() - 1);
        } else {
            if (Styles.Contains(Data[Name]))
                return false;
            Styles.Append(Data[Name]);
            Waiting = true;
        }
        TextFrom = Name + 2;
        return true;
    });
    if (!Kept || (Waiting && TextFrom == Size))
        return false;
    FStyles = Styles;
    if (!FFromSubRip) {
        FNodes.Clear();
        for (int I = 0; I < Styles.Size(); ++I)
            FNodes.Append(Styles[I]);
    }
    return true;
}

bool TCueText::Translate(QByteArrayView Line, QByteArray &Translated, bool LastOfCue)
{
    Translated.resize(FPlacement.size() + 8 * Line.size() + 32);
    TCueWriter Out {Translated.data()};
    if (!FPlacement.isEmpty())
        Out += FPlacement;
    const char *TextStart = Out.At;
    if (FFromSubRip) {
        TranslateFromSubRip(Line, Out);
        // A line left empty would end the cue.
        if (Out.At == TextStart && !Line.isEmpty())
            return false;
    } else {
        TranslateFromWebVtt(Line, Out);
        // A ruby's reading left open is closed by the end of the cue.
        if (LastOfCue && FNodes.Contains('t'))
            Text(Out) += ')';
        // A line of only spaces or tabs, or none, ends a SubRip cue for its readers.
        if (!Line.isEmpty()
            && std::all_of(TextStart, static_cast<const char *>(Out.At),
                           [](char C) { return C == ' ' || C == '\t'; }))
            return false;
    }
    Translated.truncate(Out.At - Translated.data());
    FPlacement = {};
    return true;
}

// A style is written open with the first text it holds, so that no tag pair stays empty.
void TCueText::Open(char Style)
{
    if (!FStyles.Contains(Style) && !FPending.Contains(Style))
        FPending.Append(Style);
}

// Closed where it stands: the styles opened inside it are closed with it and opened again
// before the text that follows.
void TCueText::Close(char Style, TCueWriter &Out)
{
    if (const qsizetype Waiting = FPending.IndexOf(Style); Waiting >= 0) {
        FPending.Remove(Waiting);
        return;
    }
    const qsizetype At = FStyles.IndexOf(Style);
    if (At < 0)
        return;
    TLetters<3> Again; // those inside it, before those waiting already
    for (int I = int(At) + 1; I < FStyles.Size(); ++I)
        Again.Append(FStyles[I]);
    for (int I = 0; I < FPending.Size(); ++I)
        Again.Append(FPending[I]);
    FPending = Again;
    while (FStyles.Size() > At) {
        Out += "</";
        Out += FStyles.Last();
        Out += '>';
        FStyles.Truncate(FStyles.Size() - 1);
    }
}

void TCueText::CloseAll(TCueWriter &Out)
{
    FPending.Clear();
    while (!FStyles.IsEmpty())
        Close(FStyles.Last(), Out);
}

TCueWriter &TCueText::Text(TCueWriter &Out)
{
    for (int I = 0; I < FPending.Size(); ++I) {
        Out += '<';
        Out += FPending[I];
        Out += '>';
        FStyles.Append(FPending[I]);
    }
    FPending.Clear();
    return Out;
}

// SubRip readers take <i> <b> <u> <font> <s> in any case, as switches, and {\...} override blocks
// (ffmpeg's SubRip decoder, libass drawing them); for WebVTT every other "<" and every "&" that
// could start a reference are escaped.
void TCueText::TranslateFromSubRip(QByteArrayView Line, TCueWriter &Out)
{
    for (qsizetype I = 0; I < Line.size();) {
        const char C = Line[I];
        if (C == '{' && I + 1 < Line.size() && Line[I + 1] == '\\') {
            const qsizetype End = Line.indexOf('}', I);
            if (End < 0) {
                Text(Out) += C;
                ++I;
                continue;
            }
            for (QByteArrayView Tag : Line.sliced(I + 2, End - I - 2).toByteArray().split('\\')) {
                if (Tag.size() == 2 && QByteArrayView("ibu").contains(Tag[0])
                    && (Tag[1] == '0' || Tag[1] == '1')) {
                    if (Tag[1] == '1')
                        Open(Tag[0]);
                    else
                        Close(Tag[0], Out);
                } else if (Tag.startsWith('r')) { // {\r}, {\rStyle}: the styles reset
                    CloseAll(Out);
                } else if (const char Digit = PlacementOf(Tag); Digit && !FPlaced) {
                    // The first {\anN} of a cue places it, on whatever line (libass).
                    FPlaced = true;
                    FSettings = PlacementSettings(Digit);
                }
                // The rest ({\pos}, {\c}, {\fad}...) no WebVTT reader draws.
            }
            I = End + 1;
            continue;
        }
        if (C == '<') {
            const qsizetype End = Line.indexOf('>', I);
            QByteArrayView Inner = Line.sliced(I + 1, qMax(End - I - 1, qsizetype(0)));
            if (End > I && !Inner.contains('<')) {
                // As SubRip readers read a tag: "/" right after "<", then spaces, the name, and
                // after a space anything ("<i >", "< b>", "<font color=...>").
                const bool Closing = Inner.startsWith('/');
                Inner = Inner.sliced(Closing ? 1 : 0);
                while (Inner.startsWith(' '))
                    Inner = Inner.sliced(1);
                const qsizetype Space = Inner.indexOf(' ');
                const QByteArrayView Name = Space < 0 ? Inner : Inner.first(Space);
                const char Letter = Name.size() == 1 ? LowerAscii(Name[0]) : 0;
                if (IsStyle(Letter)) {
                    if (Closing)
                        Close(Letter, Out);
                    else
                        Open(Letter);
                    I = End + 1;
                    continue;
                }
                if (Letter == 's'
                    || (Name.size() == 4 && qstrnicmp(Name.data(), 4, "font", 4) == 0)) {
                    I = End + 1; // no WebVTT counterpart: its text is kept
                    continue;
                }
            }
            Text(Out) += "&lt;";
            ++I;
            continue;
        }
        const bool Reference
            = I + 1 < Line.size() && (IsAsciiAlnum(Line[I + 1]) || Line[I + 1] == '#');
        if (C == '&' && Reference) {
            Text(Out) += "&amp;";
            ++I;
            continue;
        }
        const qsizetype Next = NextMarkup(Line, CharacterEnd(Line, I));
        Text(Out) += Line.sliced(I, Next - I);
        I = Next;
    }
}

// WebVTT readers make elements of <c>, <i>, <b>, <u>, <v>, <lang>, <ruby>, <rt>, drop inline
// timestamps and any other tag, and take an end tag only for the element it closes; their
// character references are decoded for SubRip, which has none.
void TCueText::TranslateFromWebVtt(QByteArrayView Line, TCueWriter &Out)
{
    for (qsizetype I = 0; I < Line.size();) {
        const char C = Line[I];
        if (C == '<') {
            const qsizetype End = Line.indexOf('>', I);
            const QByteArrayView Inner = Line.sliced(I + 1, (End < 0 ? Line.size() : End) - I - 1);
            I = End < 0 ? Line.size() : End + 1;
            if (Inner.startsWith('/')) {
                // The whole name up to ">": "</i >" closes nothing.
                const char Name = WebVttElement(Inner.sliced(1));
                if (Name == 'r' && FNodes.EndsWith('t')) {
                    FNodes.Truncate(FNodes.Size() - 1);
                    Text(Out) += ')';
                }
                if (!Name || !FNodes.EndsWith(Name))
                    continue; // not the element open: WebVTT readers ignore it
                FNodes.Truncate(FNodes.Size() - 1);
                if (IsStyle(Name) && !FNodes.Contains(Name))
                    Close(Name, Out);
                else if (Name == 't')
                    Text(Out) += ')';
                continue;
            }
            qsizetype NameEnd = 0;
            while (NameEnd < Inner.size() && !QByteArrayView(". \t\f").contains(Inner[NameEnd]))
                ++NameEnd;
            const char Name = WebVttElement(Inner.first(NameEnd));
            if (!Name || (Name == 't' && !FNodes.EndsWith('r')) || FNodes.IsFull())
                continue; // a timestamp, or a tag WebVTT readers drop
            FNodes.Append(Name);
            if (IsStyle(Name))
                Open(Name);
            else if (Name == 't')
                Text(Out) += '(';
            continue;
        }
        if (C == '&') {
            if (const qsizetype Length = CharacterReference(Line.sliced(I), Text(Out))) {
                I += Length;
                continue;
            }
        }
        const qsizetype Next = NextMarkup(Line, CharacterEnd(Line, I));
        Text(Out) += Line.sliced(I, Next - I);
        I = Next;
    }
}

// The settings are read as WebVTT readers parse them (W3C WebVTT, "Parse the WebVTT cue
// settings"): split at blanks, each a name, a colon and a value; a line setting that is not
// valid, a percentage of ASCII digits or a number of them with at most a leading "-" and one "."
// between digits, with an alignment after a comma, is ignored; the last valid one counts.
QByteArrayView TCueText::SubRipPlacement(QByteArrayView Settings)
{
    if (!Settings.contains("line:"))
        return {};
    enum { vpBottom, vpMiddle, vpTop } Vertical = vpBottom;
    enum { hpStart, hpCentre, hpEnd } Horizontal = hpCentre;
    auto IsDigit = [](char C) { return C >= '0' && C <= '9'; };
    // ASCII digits, then a "." and ASCII digits or nothing.
    auto IsDecimal = [&](QByteArrayView Text) {
        const qsizetype Dot = Text.indexOf('.');
        const QByteArrayView Whole = Dot < 0 ? Text : Text.first(Dot);
        const QByteArrayView Fraction = Dot < 0 ? QByteArrayView("0") : Text.sliced(Dot + 1);
        return !Whole.isEmpty() && !Fraction.isEmpty()
            && std::all_of(Whole.begin(), Whole.end(), IsDigit)
            && std::all_of(Fraction.begin(), Fraction.end(), IsDigit);
    };
    for (QByteArrayView Setting : Settings.toByteArray().simplified().split(' ')) {
        if (Setting.startsWith("line:")) {
            QByteArrayView Position = Setting.sliced(5);
            if (const qsizetype Comma = Position.indexOf(','); Comma >= 0) {
                const QByteArrayView Alignment = Position.sliced(Comma + 1);
                if (Alignment != "start" && Alignment != "center" && Alignment != "end")
                    continue;
                Position = Position.first(Comma);
            }
            const bool Percentage = Position.endsWith('%');
            const bool Negative = !Percentage && Position.startsWith('-');
            const QByteArrayView Number = Position.sliced(Negative ? 1 : 0).chopped(Percentage);
            double Value = 0;
            if (!IsDecimal(Number))
                continue;
            // Beyond a double, or not a number; a value too small for one is 0.
            if (std::from_chars(Number.begin(), Number.end(), Value).ec != std::errc()
                && Number.front() != '0')
                continue;
            if (Percentage && Value > 100)
                continue;
            if (Percentage)
                Vertical = Value < 100.0 / 3 ? vpTop : Value < 200.0 / 3 ? vpMiddle : vpBottom;
            else // counted from the top, or from the bottom when negative
                Vertical = Negative && Value > 0 ? vpBottom : vpTop;
        } else if (Setting == "align:start" || Setting == "align:left") {
            Horizontal = hpStart;
        } else if (Setting == "align:end" || Setting == "align:right") {
            Horizontal = hpEnd;
        } else if (Setting == "align:center") {
            Horizontal = hpCentre;
        }
    }
    if (Vertical == vpBottom)
        return {};
    if (Vertical == vpMiddle)
        return "{\\an5}";
    return Horizontal == hpStart ? "{\\an7}" : Horizontal == hpEnd ? "{\\an9}" : "{\\an8}";
}
