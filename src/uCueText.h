#pragma once

#include "uEncoding.h"
#include "uSubtitleFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstring>
#include <utility>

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

    // The text is in this 8-bit code page, not UTF-8: a lead byte of a double-byte code page takes
    // the byte after it, whatever it is, and the decoded references are written in it.
    void ReadInCodePage(const TAnsiCodePage &CodePage)
    {
        FCodePage = &CodePage;
        FDoubleByte = CodePage.IsDoubleByte();
    }
    // Whether a reference was decoded into UTF-8 beyond ASCII: right only if the text is UTF-8.
    bool DecodedBeyondAscii() const { return FDecodedBeyondAscii; }

    // A new cue, no tag open, placed by what follows the arrow of its timing line (the end time
    // and settings of WebVTT); a SubRip cue is placed by its first {\anN}, whatever line holds it.
    void BeginCue(QByteArrayView AfterArrow)
    {
        FStyles.Clear();
        FPending.Clear();
        FNodes.Clear();
        FPlaced = false;
        FSettings = {};
        if (FFromSubRip)
            return;
        // Placed by a line: setting only, which needs room after the end time: a time of seven
        // characters at least ("0:0.000"), a blank and "line:0". Most timing lines end with a
        // space and a time of twelve.
        FPlacement = AfterArrow.size() >= 14
                && std::memchr(AfterArrow.data(), 'l', size_t(AfterArrow.size()))
            ? SubRipPlacement(AfterArrow)
            : QByteArrayView();
    }
    // Whether Line is kept byte for byte, as are most lines of most files: without markup or
    // with well-nested <i>, <b>, <u> in lower case, and nothing waiting to be written before it.
    bool KeepsAsItIs(QByteArrayView Line)
    {
        // A WebVTT line that starts blank may be blank only, which is left out; a ruby's reading
        // open is closed with the cue's last line.
        if (!FPending.IsEmpty() || !FPlacement.isEmpty()
            || (!FFromSubRip
                && (Line.startsWith(' ') || Line.startsWith('\t') || FNodes.Contains('t'))))
            return false;
        if (FDoubleByte)
            return NextMarkup(Line, 0) == Line.size();
        return !HasMarkup(Line) || KeepsStyles(Line);
    }
    // The line as the target's readers must read it, after the cue's {\anN} if it is the first
    // line written, and with the cue's last ruby reading closed if LastOfCue; false when the line
    // is to be left out (a WebVTT line that comes to only spaces, which would end a SubRip cue,
    // or a line of nothing but markup).
    bool Translate(QByteArrayView Line, QByteArray &Translated, bool LastOfCue = false);
    // SubRip to WebVTT: the cue settings of the cue's first {\anN} (" line:0 align:start
    // position:0%"...), once it has been read, once.
    QByteArrayView TakeWebVttSettings() { return std::exchange(FSettings, {}); }

    // WebVTT to SubRip: the {\anN} that places a cue with these settings (after its end time, or
    // not) at the top or in the middle, or nothing at the bottom.
    static QByteArrayView SubRipPlacement(QByteArrayView Settings);

private:
    // Whether the line holds a "<", "&" or "{".
    static bool HasMarkup(QByteArrayView Line);
    // Where the first "<", "&" or "{" at or after From is, From being a character's start; the
    // end of Line when there is none.
    qsizetype NextMarkup(QByteArrayView Line, qsizetype From) const;
    // Where the character that starts at At ends.
    qsizetype CharacterEnd(QByteArrayView Line, qsizetype At) const
    {
        return FDoubleByte && FCodePage->IsLeadByte(uchar(Line[At])) && At + 1 < Line.size()
            ? At + 2
            : At + 1;
    }
    bool KeepsStyles(QByteArrayView Line);
    void Open(char Style);
    void Close(char Style, TCueWriter &Out);
    void CloseAll(TCueWriter &Out);
    // Out, the styles opened since the last text written open first.
    TCueWriter &Text(TCueWriter &Out);
    void TranslateFromSubRip(QByteArrayView Line, TCueWriter &Out);
    void TranslateFromWebVtt(QByteArrayView Line, TCueWriter &Out);
    qsizetype CharacterReference(QByteArrayView Text, TCueWriter &Out);

    bool FFromSubRip;
    const TAnsiCodePage *FCodePage = nullptr; // of the text, when it is not UTF-8
    bool FDoubleByte = false; // and it has characters of two bytes
    bool FDecodedBeyondAscii = false;
    TLetters<3> FStyles; // i, b, u open in the output, innermost last
    TLetters<3> FPending; // and to be opened before the next text
    TLetters<32> FNodes; // the WebVTT source's open elements, innermost last (WebVttElement)
    QByteArrayView FPlacement; // the {\anN} of a WebVTT cue, until its first line is written
    bool FPlaced = false; // a SubRip cue's {\anN} read
    QByteArrayView FSettings; // and its settings, until taken
};
