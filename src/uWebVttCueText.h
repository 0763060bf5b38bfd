#pragma once

#include "uCueText.h"

// WebVTT cue text carried into SubRip, line by line. WebVTT readers (browsers, by the WebVTT cue
// text parsing rules) make elements of <c>, <i>, <b>, <u>, <v>, <lang>, <ruby>, <rt>, drop inline
// timestamps and any other tag, take an end tag only for the element it closes, and decode
// character references; SubRip readers draw all of those as text but <i>, <b>, <u>.
class TWebVttCueText : public TCueText
{
public:
    // A new cue, no element open, placed by what follows the arrow of its timing line (the end
    // time and the settings): its {\anN}, written before its first line.
    void BeginCue(QByteArrayView AfterArrow)
    {
        ClearStyles();
        FNodes.Clear();
        // Placed by a line: setting only, which needs room after the end time: a time of seven
        // characters at least ("0:0.000") and "line:0". Most timing lines end with a space and a
        // time of twelve.
        FPlace = AfterArrow.size() >= 13
                && std::memchr(AfterArrow.data(), 'l', size_t(AfterArrow.size()))
            ? SubRipPlacement(AfterArrow)
            : QByteArrayView();
    }
    // Takes Line as it is, when SubRip readers read it as WebVTT readers do (no markup, or only
    // well-nested <i>, <b>, <u> in lower case, their styles then followed) and nothing waits to be
    // written before it: true then, as for most lines of most files.
    bool TakeAsItIs(QByteArrayView Line)
    {
        // A line that starts blank may be blank only, which is left out; a ruby's reading open is
        // closed with the cue's last line.
        if (!FPending.IsEmpty() || Line.startsWith(' ') || Line.startsWith('\t')
            || FNodes.Contains('t'))
            return false;
        if (FDoubleByte)
            return NextMarkup(Line, 0) == Line.size();
        return !HasMarkup(Line) || FollowElements(Line);
    }
    // Translates Line as SubRip readers must read it, with the cue's ruby reading closed if
    // LastOfCue; false when it is to be left out (a line that comes to only spaces, which would end
    // a SubRip cue).
    bool Translate(QByteArrayView Line, QByteArray &Translated, bool LastOfCue = false);
    // The {\anN} that places a cue with these settings (after its end time, or not, and glued to
    // it or not) at the top or in the middle, or nothing at the bottom.
    static QByteArrayView SubRipPlacement(QByteArrayView Settings);

private:
    // FollowStyles, where the elements open are the styles open.
    bool FollowElements(QByteArrayView Line);
    qsizetype CharacterReference(QByteArrayView Text, TCueWriter &Out);

    // The most a character reference is written in: two characters of HTML's named ones, in UTF-8
    // or in a code page.
    static constexpr qsizetype MaxReferenceLength = 8;

    TLetters<32> FNodes; // the elements open, innermost last (WebVttElement)
};
