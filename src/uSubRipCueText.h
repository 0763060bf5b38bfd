#pragma once

#include "uCueText.h"

// SubRip cue text carried into WebVTT, line by line. SubRip readers (ffmpeg's decoder drawing
// with libass, python3-srt) take <i>, <b>, <u>, <font>, <s> in any case as switches, and {\...}
// override blocks, and draw every other character as it is; WebVTT readers read every "<" as the
// start of a tag and every "&" as the start of a character reference.
class TSubRipCueText : public TCueText
{
public:
    // A new cue, no tag open; what follows its arrow (coordinates) places nothing a WebVTT reader
    // follows: the cue is placed by its first {\anN}, whatever line holds it.
    void BeginCue(QByteArrayView /*AfterArrow*/)
    {
        ClearStyles();
        FPlaced = false;
        FPlace = {};
    }
    // Takes Line as it is, when WebVTT readers read it as SubRip readers do (no markup, or only
    // well-nested <i>, <b>, <u> in lower case, their styles then followed) and no style waits to
    // be written before it: true then, as for most lines of most files.
    bool TakeAsItIs(QByteArrayView Line)
    {
        if (!FPending.IsEmpty())
            return false;
        if (FDoubleByte)
            return NextMarkup(Line, 0) == Line.size();
        return !HasMarkup(Line) || FollowStyles(Line);
    }
    // Translates Line as WebVTT readers must read it; false when it is to be left out (a line of
    // nothing but markup, which would end the WebVTT cue). A SubRip cue has nothing to close at
    // its end.
    bool Translate(QByteArrayView Line, QByteArray &Translated, bool LastOfCue = false);

private:
    // The cue's first {\anN} read: it alone places the cue, as settings of its timing line
    // (" line:0 align:start position:0%"...).
    bool FPlaced = false;
};
