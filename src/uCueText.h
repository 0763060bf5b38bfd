#pragma once

#include "uSubtitleFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstring>

struct TCueWriter;

// A few letters kept without the heap, as most cues have a tag or two: the styles open, the
// elements open.
template<int Capacity> class TLetters
{
public:
    qsizetype IndexOf(char Letter) const
    {
        for (int I = 0; I < FCount; ++I)
            if (FLetters[I] == Letter)
                return I;
        return -1;
    }
    bool Contains(char Letter) const { return IndexOf(Letter) >= 0; }
    template<int OtherCapacity> bool SameAs(const TLetters<OtherCapacity> &Other) const
    {
        if (FCount != Other.Size())
            return false;
        for (int I = 0; I < FCount; ++I)
            if (FLetters[I] != Other[I])
                return false;
        return true;
    }
    bool EndsWith(char Letter) const { return FCount > 0 && FLetters[FCount - 1] == Letter; }
    bool IsEmpty() const { return FCount == 0; }
    bool IsFull() const { return FCount == Capacity; }
    int Size() const { return FCount; }
    char operator[](int I) const { return FLetters[I]; }
    char Last() const { return FLetters[FCount - 1]; }
    void Append(char Letter) { FLetters[FCount++] = Letter; }
    void Remove(qsizetype At)
    {
        for (qsizetype I = At; I + 1 < FCount; ++I)
            FLetters[I] = FLetters[I + 1];
        --FCount;
    }
    void Truncate(qsizetype Size) { FCount = int(Size); }
    void Clear() { FCount = 0; }

private:
    char FLetters[Capacity];
    int FCount = 0;
};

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
    explicit TCueText(TSubtitleFileFormat Source) : FFromSubRip(Source == sffSrt) { }

    // A new cue, no tag open, placed by what follows the arrow of its timing line (the end time
    // and settings of WebVTT) or by its first line (a leading {\anN} of SubRip); the WebVTT
    // settings that place it, for its timing line.
    QByteArrayView BeginCue(QByteArrayView AfterArrow, QByteArrayView FirstLine)
    {
        FStyles.Clear();
        FPending.Clear();
        FNodes.Clear();
        if (FFromSubRip)
            return FirstLine.startsWith('{') ? WebVttSettings(FirstLine) : QByteArrayView();
        // Placed by a line: setting only, which needs room after the end time: a time of seven
        // characters at least ("0:0.000"), a blank and "line:0". Most timing lines end with a
        // space and a time of twelve.
        FPlacement = AfterArrow.size() >= 14
                && std::memchr(AfterArrow.data(), 'l', size_t(AfterArrow.size()))
            ? SubRipPlacement(AfterArrow)
            : QByteArrayView();
        return {};
    }
    // Whether Line is kept byte for byte, as are most lines of most files: without markup or
    // with well-nested <i>, <b>, <u> in lower case, and nothing waiting to be written before it.
    bool KeepsAsItIs(QByteArrayView Line)
    {
        // A WebVTT line that starts blank may be blank only, which is left out.
        if (!FPending.IsEmpty() || !FPlacement.isEmpty()
            || (!FFromSubRip && (Line.startsWith(' ') || Line.startsWith('\t'))))
            return false;
        return !HasMarkup(Line) || KeepsStyles(Line);
    }
    // The line as the target's readers must read it, after the cue's {\anN} if it is the first
    // line written; false when the line is to be left out (a WebVTT line of only spaces, which
    // would end a SubRip cue, or a line of nothing but markup).
    bool Translate(QByteArrayView Line, QByteArray &Translated);

    // SubRip to WebVTT: the cue settings that place a cue whose first line starts with {\anN}
    // (" line:0 align:start position:0%"...), or nothing.
    static QByteArrayView WebVttSettings(QByteArrayView FirstLine);
    // WebVTT to SubRip: the {\anN} that places a cue with these settings (after its end time, or
    // not) at the top or in the middle, or nothing at the bottom.
    static QByteArrayView SubRipPlacement(QByteArrayView Settings);

private:
    // Whether the line holds a "<", "&" or "{".
    static bool HasMarkup(QByteArrayView Line);
    bool KeepsStyles(QByteArrayView Line);
    void Open(char Style);
    void Close(char Style, TCueWriter &Out);
    // Out, the styles opened since the last text written open first.
    TCueWriter &Text(TCueWriter &Out);
    void TranslateFromSubRip(QByteArrayView Line, TCueWriter &Out);
    void TranslateFromWebVtt(QByteArrayView Line, TCueWriter &Out);

    bool FFromSubRip;
    TLetters<3> FStyles; // i, b, u open in the output, innermost last
    TLetters<3> FPending; // and to be opened before the next text
    TLetters<32> FNodes; // the WebVTT source's open elements, innermost last (WebVttElement)
    QByteArrayView FPlacement; // the {\anN} of a WebVTT cue, until its first line is written
};
