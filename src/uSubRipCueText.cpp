#include "uSubRipCueText.h"

#include <QList>

namespace {

char LowerAscii(char C)
{
    return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C;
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

// The place an override tag "an..." gives, as libass reads it: the number its digits start
// with, 1 to 9 on the keypad; any other, "an0" or "an", leaves the cue at the bottom.
QByteArrayView PlacementOf(QByteArrayView Tag)
{
    int Digit = 0;
    for (qsizetype I = 2; I < Tag.size() && Tag[I] >= '0' && Tag[I] <= '9' && Digit <= 9; ++I)
        Digit = Digit * 10 + (Tag[I] - '0');
    return Digit >= 1 && Digit <= 9 ? PlacementSettings(char('0' + Digit)) : QByteArrayView();
}

} // namespace

// ffmpeg's SubRip decoder and libass: the first {\anN} of a cue places it; {\r} resets the
// styles; a tag is "<", a "/" right after it, spaces, the name, and anything after a space.
bool TSubRipCueText::Translate(QByteArrayView Line, QByteArray &Translated, bool)
{
    TCueWriter Out = MakeRoom(Translated, Line);
    const char *TextStart = Out.At;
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
                } else if (Tag.startsWith("an") && !FPlaced) {
                    // The first {\anN} of a cue places it, on whatever line, whatever its
                    // number (libass).
                    FPlaced = true;
                    FPlace = PlacementOf(Tag);
                }
                // The rest ({\pos}, {\c}, {\fad}...) no WebVTT reader draws.
            }
            I = End + 1;
            continue;
        }
        if (C == '<') {
            // A tag ends at the first ">", with no "<" before it.
            qsizetype End = I + 1;
            while (End < Line.size() && Line[End] != '>' && Line[End] != '<')
                ++End;
            if (End < Line.size() && Line[End] == '>') {
                QByteArrayView Inner = Line.sliced(I + 1, End - I - 1);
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
        CopyText(Line, I, Out);
    }
    // A line left empty would end the cue.
    if (Out.At == TextStart && !Line.isEmpty())
        return false;
    Translated.truncate(Out.At - Translated.data());
    return true;
}
