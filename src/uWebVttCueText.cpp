#include "uWebVttCueText.h"
#include "uHtmlReferences.h"

#include <QList>
#include <algorithm>
#include <charconv>

namespace {

// The elements WebVTT readers make, each as a letter: c, i, b, u, v, l for lang, r for ruby,
// t for rt; 0 for any other tag, which they drop.
char WebVttElement(QByteArrayView Name)
{
    if (Name.size() == 1 && QByteArrayView("cibuv").contains(Name[0]))
        return Name[0];
    return Name == "lang" ? 'l' : Name == "ruby" ? 'r' : Name == "rt" ? 't' : 0;
}

// Entry's name against Name, as strcmp orders them; compared in place, as it is asked eleven
// times a reference.
int CompareName(const char *Entry, QByteArrayView Name)
{
    qsizetype I = 0;
    for (; I < Name.size() && Entry[I] != '\0'; ++I)
        if (Entry[I] != Name[I])
            return uchar(Entry[I]) < uchar(Name[I]) ? -1 : 1;
    return Entry[I] != '\0' ? 1 : I < Name.size() ? -1 : 0;
}

// The reference named Name, with its semicolon or a legacy one without, or null.
const THtmlReference *FindHtmlReference(QByteArrayView Name)
{
    const THtmlReference *End = HtmlReferences + HtmlReferenceCount;
    const THtmlReference *Found = std::lower_bound(
        HtmlReferences, End, Name,
        [](const THtmlReference &R, QByteArrayView N) { return CompareName(R.Name, N) < 0; });
    return Found != End && CompareName(Found->Name, Name) == 0 ? Found : nullptr;
}

} // namespace

bool TWebVttCueText::FollowElements(QByteArrayView Line)
{
    if (!FNodes.SameAs(FStyles) || !FollowStyles(Line))
        return false;
    FNodes.Clear();
    for (int I = 0; I < FStyles.Size(); ++I)
        FNodes.Append(FStyles[I]);
    return true;
}

// The elements and end tags as the WebVTT cue text parsing rules make them (W3C WebVTT, "WebVTT
// cue text parsing rules"), the references as HTML decodes them (CharacterReference), and the
// text as a browser lays it out (CSS "white-space: pre-line"): a decoded line feed breaks the
// line, a decoded carriage return is a space.
bool TWebVttCueText::Translate(QByteArrayView Line, QByteArray &Translated, bool LastOfCue)
{
    TCueWriter Out = MakeRoom(Translated, Line);
    const int StylesBefore = FStyles.Size();
    bool Shown = false; // a character other than a blank written
    bool PieceShown = false; // since the last line break
    bool Closed = false; // an end tag written
    char *Break = nullptr; // the last line break written
    auto Show = [&](QByteArrayView Written) {
        if (!std::all_of(Written.begin(), Written.end(), IsBlank))
            Shown = PieceShown = true;
    };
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
                    Shown = PieceShown = true;
                }
                if (!Name || !FNodes.EndsWith(Name))
                    continue; // not the element open: WebVTT readers ignore it
                FNodes.Truncate(FNodes.Size() - 1);
                if (IsStyle(Name) && !FNodes.Contains(Name)) {
                    const char *Before = Out.At;
                    Close(Name, Out);
                    Closed = Closed || Out.At != Before;
                } else if (Name == 't') {
                    Text(Out) += ')';
                    Shown = PieceShown = true;
                }
                continue;
            }
            qsizetype NameEnd = 0;
            while (NameEnd < Inner.size() && !QByteArrayView(". \t\f").contains(Inner[NameEnd]))
                ++NameEnd;
            const char Name = WebVttElement(Inner.first(NameEnd));
            if (!Name || (Name == 't' && !FNodes.EndsWith('r')) || FNodes.IsFull())
                continue; // a timestamp, or a tag WebVTT readers drop
            FNodes.Append(Name);
            if (IsStyle(Name)) {
                Open(Name);
            } else if (Name == 't') {
                Text(Out) += '(';
                Shown = PieceShown = true;
            }
            continue;
        }
        if (C == '&') {
            // Decoded aside first: a line feed opens no style that waits for text.
            char Decoded[MaxReferenceLength];
            TCueWriter Reference {Decoded};
            if (const qsizetype Length = CharacterReference(Line.sliced(I), Reference)) {
                I += Length;
                const QByteArrayView Character(Decoded, Reference.At - Decoded);
                if (Character == "\n") {
                    // A line that would draw nothing is not broken off: it would end the cue.
                    if (PieceShown) {
                        Break = Out.At;
                        Out += "\r\n";
                        PieceShown = false;
                    }
                } else {
                    Text(Out) += Character == "\r" ? QByteArrayView(" ") : Character;
                    Show(Character);
                }
                continue;
            }
        }
        const qsizetype From = I;
        CopyText(Line, I, Out);
        Show(Line.sliced(From, I - From));
    }
    // A ruby's reading left open is closed by the end of the cue, each of them, and text after
    // the cue's empty line is outside them.
    if (const qsizetype Reading = FNodes.IndexOf('t'); LastOfCue && Reading >= 0) {
        for (qsizetype I = Reading; I < FNodes.Size(); ++I)
            if (FNodes[int(I)] == 't')
                Text(Out) += ')';
        FNodes.Truncate(Reading - 1);
        Shown = PieceShown = true;
    }
    // What follows the last line break draws nothing: it stays on the line before.
    if (Break && !PieceShown) {
        std::memmove(Break, Break + 2, size_t(Out.At - Break - 2));
        Out.At -= 2;
    }
    // A line of only spaces or tabs, or none, ends a SubRip cue for its readers: left out, and
    // the styles it opened wait for the next text.
    if (!Line.isEmpty() && !Shown && !Closed) {
        WaitAgain(StylesBefore);
        return false;
    }
    Translated.truncate(Out.At - Translated.data());
    return true;
}

// The character reference at the start of Text, as WebVTT readers decode it: by HTML's rules
// for character references in text (WHATWG HTML, "Character reference state" and after), every
// named one of HTML, the longest name that the text starts with, legacy ones without their
// semicolon too; decimal and hexadecimal ones, 0x80 to 0x9F read as Windows-1252 and values out
// of Unicode as U+FFFD. Its length, 0 when there is none.
qsizetype TWebVttCueText::CharacterReference(QByteArrayView Text, TCueWriter &Out)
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

// The settings are read as WebVTT readers parse them (W3C WebVTT, "Parse the WebVTT cue
// settings"): after the end time, which ends with the three digits of its milliseconds, glued to
// them or not; split at blanks, each a name, a colon and a value; a line setting that is not
// valid, a percentage of ASCII digits or a number of them with at most a leading "-" and one "."
// between digits, with an alignment after a comma, is ignored; the last valid one counts.
QByteArrayView TWebVttCueText::SubRipPlacement(QByteArrayView Settings)
{
    if (!Settings.contains("line:"))
        return {};
    enum { vpBottom, vpMiddle, vpTop } Vertical = vpBottom;
    enum { hpStart, hpCentre, hpEnd } Horizontal = hpCentre;
    auto IsDigit = [](char C) { return C >= '0' && C <= '9'; };
    qsizetype TimeEnd = 0;
    while (TimeEnd < Settings.size() && IsBlank(Settings[TimeEnd]))
        ++TimeEnd;
    const qsizetype TimeStart = TimeEnd;
    while (TimeEnd < Settings.size() && (IsDigit(Settings[TimeEnd]) || Settings[TimeEnd] == ':'))
        ++TimeEnd;
    if (TimeEnd > TimeStart && TimeEnd < Settings.size() && Settings[TimeEnd] == '.') {
        for (const qsizetype Digits = ++TimeEnd + 3;
             TimeEnd < Digits && TimeEnd < Settings.size() && IsDigit(Settings[TimeEnd]);)
            ++TimeEnd;
        Settings = Settings.sliced(TimeEnd);
    }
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
