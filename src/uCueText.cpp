#include "uCueText.h"

#include <QtAlgorithms>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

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

bool TCueText::FollowStyles(QByteArrayView Line)
{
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
    return true;
}

TCueWriter TCueText::MakeRoom(QByteArray &Translated, QByteArrayView Line)
{
    Translated.resize(8 * Line.size() + 32);
    return TCueWriter {Translated.data()};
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

void TCueText::WaitAgain(int StylesBefore)
{
    TLetters<3> Waiting;
    for (int I = StylesBefore; I < FStyles.Size(); ++I)
        Waiting.Append(FStyles[I]);
    for (int I = 0; I < FPending.Size(); ++I)
        Waiting.Append(FPending[I]);
    FPending = Waiting;
    FStyles.Truncate(StylesBefore);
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
