#pragma once

#include "uEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstring>
#include <utility>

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

// What the cue text of both formats shares, as each source format's reader (uSubRipCueText,
// uWebVttCueText) carries it so that the target's readers show what the source's readers showed:
// the styles open in the output, i, b and u, each written open with the first text it holds; the
// code page of the text; the search for markup. Where both families of readers read a line alike
// (plain text, <i>, <b>, <u> in lower case, well nested), it is kept byte for byte. The cue pass
// drives both readers alike: BeginCue at each timing line; for each line of text TakeAsItIs, or
// else Translate; and TakePlace, the cue's place in the target's form once the reader knows it,
// which the pass writes.
class TCueText
{
public:
    // The text is in this 8-bit code page, not UTF-8: a lead byte of a double-byte code page takes
    // the byte after it, whatever it is, and the decoded references are written in it.
    void ReadInCodePage(const TAnsiCodePage &CodePage)
    {
        FCodePage = &CodePage;
        FDoubleByte = CodePage.IsDoubleByte();
    }
    // Whether a reference was decoded into UTF-8 beyond ASCII: right only if the text is UTF-8.
    bool DecodedBeyondAscii() const { return FDecodedBeyondAscii; }
    // The cue's place in the target's form, once the reader knows it, once.
    QByteArrayView TakePlace() { return std::exchange(FPlace, {}); }

protected:
    void ClearStyles()
    {
        FStyles.Clear();
        FPending.Clear();
    }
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
    // Follows the styles of a line whose only markup is <i>, <b>, <u> and their end tags in lower
    // case, each style opened before text and closed innermost first: its translation is the
    // line itself. False, and nothing followed, for any other line.
    bool FollowStyles(QByteArrayView Line);
    // Room for the translation of Line in Translated: never more than eight times as long as the
    // line.
    static TCueWriter MakeRoom(QByteArray &Translated, QByteArrayView Line);
    void Open(char Style);
    void Close(char Style, TCueWriter &Out);
    void CloseAll(TCueWriter &Out);
    // The styles written open since the first StylesBefore, on a line left out, wait again for
    // the next text.
    void WaitAgain(int StylesBefore);
    // Out, the styles opened since the last text written open first.
    TCueWriter &Text(TCueWriter &Out);
    // Out with the text of Line from At to its next markup written, At then there.
    void CopyText(QByteArrayView Line, qsizetype &At, TCueWriter &Out)
    {
        const qsizetype Next = NextMarkup(Line, CharacterEnd(Line, At));
        Text(Out) += Line.sliced(At, Next - At);
        At = Next;
    }

    static bool IsBlank(char C) { return C == ' ' || C == '\t'; }
    static bool IsStyle(char Name) { return Name == 'i' || Name == 'b' || Name == 'u'; }
    static bool IsAsciiAlnum(char C)
    {
        return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
    }

    const TAnsiCodePage *FCodePage = nullptr; // of the text, when it is not UTF-8
    bool FDoubleByte = false; // and it has characters of two bytes
    bool FDecodedBeyondAscii = false;
    TLetters<3> FStyles; // i, b, u open in the output, innermost last
    TLetters<3> FPending; // and to be opened before the next text
    QByteArrayView FPlace; // the cue's place, until taken
};
