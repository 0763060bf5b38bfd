#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// Cue text carried from one format to the other so that the target's readers show what the
// source's readers showed: runs of text in italic, bold and underline, and the cue's place on
// the screen. SubRip readers take <i>, <b>, <u>, <font> in any case and {\...} override blocks,
// and draw every other character as it is; WebVTT readers take their own tags (<c>, <v>, <lang>,
// <ruby>, timestamps...), character references, and read every other "<" as the start of a tag.
// Where both read a line alike (plain text, <i>, <b>, <u> in lower case, well nested), it is
// kept byte for byte.
class TCueText
{
public:
    explicit TCueText(bool FromSubRip) : FFromSubRip(FromSubRip) { }

    // A new cue: no tag open.
    void BeginCue();
    // Whether Line needs translating at all: most lines of most files do not.
    bool IsPlain(QByteArrayView Line) const;
    // The line as the target's readers must read it; false when the line is to be left out
    // (a WebVTT line of only spaces, which would end a SubRip cue).
    bool Translate(QByteArrayView Line, QByteArray &Out);

    // SubRip to WebVTT: the cue settings that place a cue whose first line starts with {\anN}
    // (" line:0 align:start position:0%"...), or nothing.
    static QByteArray WebVttSettings(QByteArrayView FirstLine);
    // WebVTT to SubRip: the {\anN} that places a cue with these settings at the top or in the
    // middle, or nothing at the bottom.
    static QByteArray SubRipPlacement(QByteArrayView Settings);

private:
    void Open(char Style);
    void Close(char Style, QByteArray &Out);
    // Out, the styles opened since the last text written open first.
    QByteArray &Text(QByteArray &Out);
    void TranslateFromSubRip(QByteArrayView Line, QByteArray &Out);
    void TranslateFromWebVtt(QByteArrayView Line, QByteArray &Out);

    bool FFromSubRip;
    QByteArray FStyles; // i, b, u open in the output, innermost last
    QByteArray FPending; // and to be opened before the next text
    QList<QByteArray> FNodes; // the WebVTT source's open elements, innermost last
};
