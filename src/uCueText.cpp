#include "uCueText.h"

#include <QString>
#include <cstring>
#include <utility>

namespace {

bool IsStyle(QByteArrayView Name)
{
    return Name == "i" || Name == "b" || Name == "u";
}

bool IsAsciiAlnum(char C)
{
    return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
}

QByteArray Lower(QByteArrayView Text)
{
    QByteArray Result = Text.toByteArray();
    for (char &C : Result)
        if (C >= 'A' && C <= 'Z')
            C = char(C - 'A' + 'a');
    return Result;
}

// The character reference at the start of Text, as WebVTT readers decode it (HTML's: the names
// subtitles use, with the legacy ones also without their semicolon; decimal and hexadecimal);
// its length, 0 when there is none.
qsizetype CharacterReference(QByteArrayView Text, QByteArray &Out)
{
    struct TName
    {
        const char *Name;
        char32_t Code;
        bool Legacy; // read without its semicolon too
    };
    static const TName Names[] = {{"amp", u'&', true},     {"lt", u'<', true},
                                  {"gt", u'>', true},      {"quot", u'"', true},
                                  {"nbsp", 0xA0, true},    {"apos", u'\'', false},
                                  {"lrm", 0x200E, false},  {"rlm", 0x200F, false},
                                  {"hellip", 0x2026, false}, {"mdash", 0x2014, false},
                                  {"ndash", 0x2013, false}};
    auto Put = [&Out](char32_t Code) { Out += QString::fromUcs4(&Code, 1).toUtf8(); };
    if (Text.size() > 2 && Text[1] == '#') {
        const bool Hex = Text[2] == 'x' || Text[2] == 'X';
        const int Base = Hex ? 16 : 10;
        const qsizetype Digits = Hex ? 3 : 2;
        qsizetype End = Digits;
        char32_t Code = 0;
        for (; End < Text.size() && End < Digits + 8; ++End) {
            const char C = char(Text[End] | 0x20);
            const int Digit = C >= '0' && C <= '9' ? C - '0' : C >= 'a' && C <= 'f' ? C - 'a' + 10
                                                                                   : Base;
            if (Digit >= Base)
                break;
            Code = Code * char32_t(Base) + char32_t(Digit);
        }
        if (End == Digits)
            return 0;
        if (Code == 0 || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF))
            Code = 0xFFFD;
        Put(Code);
        return End < Text.size() && Text[End] == ';' ? End + 1 : End;
    }
    for (const TName &Name : Names) {
        const qsizetype Length = qsizetype(std::strlen(Name.Name));
        if (Text.size() <= Length || Text.sliced(1, Length) != Name.Name)
            continue;
        if (Text.size() > Length + 1 && Text[Length + 1] == ';') {
            Put(Name.Code);
            return Length + 2;
        }
        if (Name.Legacy) {
            Put(Name.Code);
            return Length + 1;
        }
    }
    return 0;
}

} // namespace

void TCueText::BeginCue()
{
    FStyles.clear();
    FPending.clear();
    FNodes.clear();
}

bool TCueText::IsPlain(QByteArrayView Line) const
{
    if (!Line.isEmpty() && (Line[0] == ' ' || Line[0] == '\t') && !FFromSubRip)
        return false;
    for (char C : Line)
        if (C == '<' || C == '&' || C == '{')
            return false;
    return true;
}

bool TCueText::Translate(QByteArrayView Line, QByteArray &Out)
{
    Out.resize(0);
    if (FFromSubRip) {
        TranslateFromSubRip(Line, Out);
    } else {
        // A line of only spaces or tabs ends a SubRip cue for its readers.
        bool Blank = true;
        for (char C : Line)
            Blank = Blank && (C == ' ' || C == '\t');
        if (Blank)
            return false;
        TranslateFromWebVtt(Line, Out);
    }
    // A line left empty would end the cue.
    return !Out.isEmpty() || Line.isEmpty();
}

// A style is written open with the first text it holds, so that no tag pair stays empty.
void TCueText::Open(char Style)
{
    if (!FStyles.contains(Style) && !FPending.contains(Style))
        FPending += Style;
}

// Closed where it stands: the styles opened inside it are closed with it and opened again
// before the text that follows.
void TCueText::Close(char Style, QByteArray &Out)
{
    if (const qsizetype Waiting = FPending.indexOf(Style); Waiting >= 0) {
        FPending.remove(Waiting, 1);
        return;
    }
    const qsizetype At = FStyles.indexOf(Style);
    if (At < 0)
        return;
    FPending.prepend(FStyles.mid(At + 1));
    while (FStyles.size() > At) {
        Out += "</";
        Out += FStyles.back();
        Out += '>';
        FStyles.chop(1);
    }
}

QByteArray &TCueText::Text(QByteArray &Out)
{
    for (char Style : std::as_const(FPending)) {
        Out += '<';
        Out += Style;
        Out += '>';
    }
    FStyles += FPending;
    FPending.clear();
    return Out;
}

// SubRip readers take <i> <b> <u> <font> <s> in any case, as switches, and {\...} override blocks;
// for WebVTT every other "<" and every "&" that could start a reference are escaped.
void TCueText::TranslateFromSubRip(QByteArrayView Line, QByteArray &Out)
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
                }
                // The rest ({\anN}, carried as cue settings; {\pos}, {\c}, {\fad}...) no WebVTT
                // reader draws.
            }
            I = End + 1;
            continue;
        }
        if (C == '<') {
            const qsizetype End = Line.indexOf('>', I);
            if (End > I) {
                const QByteArrayView Inner = Line.sliced(I + 1, End - I - 1);
                const bool Closing = Inner.startsWith('/');
                const QByteArray Name = Lower(Inner.sliced(Closing ? 1 : 0));
                if (IsStyle(Name)) {
                    if (Closing)
                        Close(Name[0], Out);
                    else
                        Open(Name[0]);
                    I = End + 1;
                    continue;
                }
                if (Name == "font" || Name == "s" || (!Closing && Name.startsWith("font "))) {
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
        if (C == '&' && Reference)
            Text(Out) += "&amp;";
        else
            Text(Out) += C;
        ++I;
    }
}

// WebVTT readers make elements of <c>, <i>, <b>, <u>, <v>, <lang>, <ruby>, <rt>, drop inline
// timestamps and any other tag, and take an end tag only for the element it closes; their
// character references are decoded for SubRip, which has none.
void TCueText::TranslateFromWebVtt(QByteArrayView Line, QByteArray &Out)
{
    for (qsizetype I = 0; I < Line.size();) {
        const char C = Line[I];
        if (C == '<') {
            const qsizetype End = Line.indexOf('>', I);
            const QByteArrayView Inner = Line.sliced(I + 1, (End < 0 ? Line.size() : End) - I - 1);
            I = End < 0 ? Line.size() : End + 1;
            if (Inner.startsWith('/')) {
                const QByteArray Name = Inner.sliced(1).trimmed().toByteArray();
                if (Name == "ruby" && !FNodes.isEmpty() && FNodes.last() == "rt") {
                    FNodes.removeLast();
                    Text(Out) += ')';
                }
                if (FNodes.isEmpty() || FNodes.last() != Name)
                    continue; // not the element open: WebVTT readers ignore it
                FNodes.removeLast();
                if (IsStyle(Name) && !FNodes.contains(Name))
                    Close(Name[0], Out);
                else if (Name == "rt")
                    Text(Out) += ')';
                continue;
            }
            qsizetype NameEnd = 0;
            while (NameEnd < Inner.size() && !QByteArrayView(". \t\f").contains(Inner[NameEnd]))
                ++NameEnd;
            const QByteArray Name = Inner.first(NameEnd).toByteArray();
            const bool Known = IsStyle(Name) || Name == "c" || Name == "v" || Name == "lang"
                || Name == "ruby" || (Name == "rt" && !FNodes.isEmpty() && FNodes.last() == "ruby");
            if (!Known)
                continue; // a timestamp, or a tag WebVTT readers drop
            FNodes.append(Name);
            if (IsStyle(Name))
                Open(Name[0]);
            else if (Name == "rt")
                Text(Out) += '(';
            continue;
        }
        if (C == '&') {
            if (const qsizetype Length = CharacterReference(Line.sliced(I), Text(Out))) {
                I += Length;
                continue;
            }
        }
        Text(Out) += C;
        ++I;
    }
}

QByteArray TCueText::WebVttSettings(QByteArrayView FirstLine)
{
    if (FirstLine.size() < 6 || !FirstLine.startsWith("{\\an") || FirstLine[4] < '1'
        || FirstLine[4] > '9' || (FirstLine[5] != '}' && FirstLine[5] != '\\'))
        return {};
    const int Position = FirstLine[4] - '0';
    QByteArray Settings;
    if (Position >= 7)
        Settings += " line:0";
    else if (Position >= 4)
        Settings += " line:50%";
    if (Position % 3 == 1)
        Settings += " align:start position:0%";
    else if (Position % 3 == 0)
        Settings += " align:end position:100%";
    return Settings;
}

QByteArray TCueText::SubRipPlacement(QByteArrayView Settings)
{
    enum { vpBottom, vpMiddle, vpTop } Vertical = vpBottom;
    char Horizontal = '8';
    for (QByteArrayView Setting : Settings.toByteArray().simplified().split(' ')) {
        if (Setting.startsWith("line:")) {
            QByteArrayView Value = Setting.sliced(5);
            if (const qsizetype Comma = Value.indexOf(','); Comma >= 0)
                Value = Value.first(Comma);
            bool Number = false;
            if (Value.endsWith('%')) {
                const double Percent = Value.chopped(1).toDouble(&Number);
                if (Number)
                    Vertical = Percent < 100.0 / 3 ? vpTop : Percent < 200.0 / 3 ? vpMiddle
                                                                                 : vpBottom;
            } else {
                const double Line = Value.toDouble(&Number);
                if (Number)
                    Vertical = Line >= 0 ? vpTop : vpBottom; // counted from the top, or the bottom
            }
        } else if (Setting == "align:start" || Setting == "align:left") {
            Horizontal = '7';
        } else if (Setting == "align:end" || Setting == "align:right") {
            Horizontal = '9';
        }
    }
    if (Vertical == vpBottom)
        return {};
    return QByteArray("{\\an") + (Vertical == vpTop ? Horizontal : '5') + '}';
}
