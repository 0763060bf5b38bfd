#include "uSourceText.h"
#include "uEncoding.h"
#include "uErrors.h"
#include "uMessages.h"

#include <QtAlgorithms>
#include <cstring>
#include <limits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Small enough to stay in the cache and, for a small file, to touch few fresh pages of memory,
// which cost more than the reading; large enough that the calls to read cost little.
constexpr qsizetype BlockSize = 32 << 10;

// The first CR or LF of Data from From to Size, or Size; on the way, the start of the first arrow
// "-->" that ends before Size goes into Arrow, unless Arrow holds one already. Lines are short and
// most hold neither a break nor a dash but at their end: 16 bytes are looked at in one step.
qsizetype ScanLine(const char *Data, qsizetype From, qsizetype Size, qsizetype &Arrow)
{
    auto Dash = [&](qsizetype At) {
        if (Arrow < 0 && At + 2 < Size && Data[At + 1] == '-' && Data[At + 2] == '>')
            Arrow = At;
    };
    qsizetype At = From;
#ifdef __SSE2__
    const __m128i Cr = _mm_set1_epi8('\r'), Lf = _mm_set1_epi8('\n'), Minus = _mm_set1_epi8('-');
    for (; Size - At >= 16; At += 16) {
        const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(Data + At));
        const unsigned Breaks = unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(Bytes, Cr), _mm_cmpeq_epi8(Bytes, Lf))));
        unsigned Dashes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(Bytes, Minus)));
        if (Breaks)
            Dashes &= (1u << qCountTrailingZeroBits(Breaks)) - 1;
        for (; Dashes; Dashes &= Dashes - 1)
            Dash(At + qCountTrailingZeroBits(Dashes));
        if (Breaks)
            return At + qCountTrailingZeroBits(Breaks);
    }
#endif
    for (; At < Size; ++At) {
        if (Data[At] == '\r' || Data[At] == '\n')
            return At;
        if (Data[At] == '-')
            Dash(At);
    }
    return Size;
}

} // namespace

void TSourceText::Open(const QString &FileName)
{
    Close();
    FFile = TSourceFile::Open(FileName);
}

void TSourceText::OpenStandardInput(const QString &DisplayName)
{
    Close();
    FFile = TSourceFile::StageStandardInput(DisplayName);
}

TTextMark TSourceText::Examine()
{
    char Start[4];
    const qsizetype Read = FFile.ReadAt(0, Start, 4);
    // In this order: UTF-32 LE's mark starts with UTF-16 LE's.
    static const struct
    {
        TTextMark Mark;
        QByteArrayView Bytes;
    } Marks[] = {{tmUtf8, "\xEF\xBB\xBF"},
                 {tmUtf32LE, QByteArrayView("\xFF\xFE\0\0", 4)},
                 {tmUtf16LE, "\xFF\xFE"},
                 {tmUtf16BE, "\xFE\xFF"},
                 {tmUtf32BE, QByteArrayView("\0\0\xFE\xFF", 4)}};
    FMark = tmNone;
    FTextStart = 0;
    for (const auto &Mark : Marks)
        if (QByteArrayView(Start, Read).startsWith(Mark.Bytes)) {
            FMark = Mark.Mark;
            FTextStart = Mark.Bytes.size();
            break;
        }
    FInvalidUtf8 = -1;
    Rewind();
    // After a mark the whole text is checked first, as a fault in it stops the run at once: the
    // blocks are read and checked, and dropped once checked.
    FCheckUtf8 = FMark == tmUtf8;
    while (FCheckUtf8 && Fill())
        FScan = FSearch = FChecked;
    FCheckUtf8 = FCheckedAsRead = false;
    FCheckedFrom = -1;
    Rewind();
    return FMark;
}

void TSourceText::CheckUtf8FromHere()
{
    if (FCheckedAsRead || FCheckedFrom >= 0 || FMark != tmNone)
        return;
    const qsizetype Start = FLine.Valid ? FLine.Start : FScan;
    FCheckedFrom = FOffset - (FBuffer.size() - Start);
    FChecked = Start;
    FCheckUtf8 = true;
    CheckRead();
}

bool TSourceText::IsUtf8Throughout()
{
    if ((FCheckedAsRead && FEnd) || !IsUtf8())
        return IsUtf8();
    // What came before the checking began, or all of it.
    const qint64 Until = FCheckedFrom >= 0 ? FCheckedFrom : std::numeric_limits<qint64>::max();
    Rewind();
    FCheckUtf8 = true;
    while (FCheckUtf8 && FOffset < Until && Fill())
        FScan = FSearch = FChecked;
    FCheckUtf8 = false;
    FCheckedAsRead = true;
    Rewind();
    return IsUtf8();
}

QByteArray TSourceText::Sample(qsizetype Size) const
{
    QByteArray Bytes(Size, Qt::Uninitialized);
    Bytes.truncate(FFile.ReadAt(FTextStart, Bytes.data(), Size));
    return Bytes;
}

void TSourceText::Rewind()
{
    FBuffer.clear();
    FCarry.clear();
    FScan = FSearch = FChecked = 0;
    FOffset = FTextStart;
    FEnd = false;
    FLine = FNext = {};
    FArrow = -1;
    FLineIndex = -1;
}

void TSourceText::StartAgain()
{
    FCheckUtf8 = false;
    FCheckedFrom = -1;
    Rewind();
}

// Whether the bytes read so far are UTF-8; a character cut by the end of what is read is checked
// with the next block.
void TSourceText::CheckRead()
{
    const QByteArrayView Unchecked = QByteArrayView(FBuffer).sliced(FChecked);
    const qsizetype Whole = FEnd ? Unchecked.size() : CompleteUtf8Length(Unchecked);
    if (!IsValidUtf8(Unchecked.first(Whole))) {
        FInvalidUtf8 = FOffset - Unchecked.size() + FindInvalidUtf8(Unchecked.first(Whole));
        FCheckUtf8 = false;
    }
    FChecked += Whole;
}

// Reads the next block onto the end of the buffer, first dropping what no line needs any more;
// false at the end of the file.
bool TSourceText::Fill()
{
    if (FEnd)
        return false;
    const qsizetype Keep = qMin(FLine.Valid ? FLine.Start : FScan, FCheckUtf8 ? FChecked : FScan);
    if (Keep > 0) {
        // Moved by hand: QByteArray::remove() at the front only moves its start, and the next
        // resize() would then take a new block of memory, every time.
        std::memmove(FBuffer.data(), FBuffer.constData() + Keep, size_t(FBuffer.size() - Keep));
        FBuffer.resize(FBuffer.size() - Keep);
        FScan -= Keep;
        FSearch -= Keep;
        FChecked -= Keep;
        FLine.Start -= Keep;
        FLine.End -= Keep;
        if (FArrow >= 0)
            FArrow -= Keep;
    }
    const qsizetype Old = FBuffer.size();
    // UTF-16 and UTF-32 are read aside, then turned into UTF-8.
    const bool Wide = FMark >= tmUtf16LE;
    QByteArray &Read = Wide ? FCarry : FBuffer;
    const qsizetype Kept = Read.size();
    Read.resize(Kept + BlockSize);
    const qsizetype Got = FFile.ReadAt(FOffset, Read.data() + Kept, BlockSize);
    Read.resize(Kept + Got);
    FOffset += Got;
    FEnd = Got < BlockSize; // a short count: the end was seen
    if (Wide)
        FCarry.remove(0,
                      AppendUnicodeAsUtf8(FCarry,
                                          FMark == tmUtf16LE       ? QStringConverter::Utf16LE
                                              : FMark == tmUtf16BE ? QStringConverter::Utf16BE
                                              : FMark == tmUtf32LE ? QStringConverter::Utf32LE
                                                                   : QStringConverter::Utf32BE,
                                          FEnd, FBuffer));
    else if (FCheckUtf8)
        CheckRead();
    return FBuffer.size() > Old || !FEnd;
}

TSourceText::TSpan TSourceText::ReadLine()
{
    for (;;) {
        const char *Data = FBuffer.constData();
        const qsizetype Size = FBuffer.size();
        const qsizetype Break = ScanLine(Data, FSearch, Size, FArrow);
        // A CR at the end of what is read may be the start of a CR LF.
        const bool Whole = Break < Size && !(Data[Break] == '\r' && Break + 1 == Size && !FEnd);
        if (Whole || (FEnd && FScan < Size)) {
            const TSpan Line {FScan, Break, FArrow < 0 ? -1 : FArrow - FScan, true};
            FScan = Break
                + (Whole ? 1 + (Data[Break] == '\r' && Break + 1 < Size && Data[Break + 1] == '\n')
                         : 0);
            FSearch = FScan;
            FArrow = -1;
            return Line;
        }
        if (FEnd)
            return {};
        // An arrow may be cut by the end of what is read: its first bytes are looked at again.
        FSearch = FArrow < 0 ? qMax(FScan, qMax(FSearch, Break - 2)) : Break;
        Fill();
    }
}

bool TSourceText::Advance()
{
    if (FLineIndex < 0)
        FNext = ReadLine();
    FLine = FNext;
    FNext = {};
    if (!FLine.Valid)
        return false;
    ++FLineIndex;
    FNext = ReadLine();
    return true;
}

QByteArrayView TSourceText::LineAt(qsizetype Index) const
{
    const TSpan *Span = Index == FLineIndex && FLine.Valid ? &FLine
        : Index == FLineIndex + 1 && FNext.Valid           ? &FNext
                                                           : nullptr;
    if (!Span)
        throw EListError(SListIndexError.arg(Index));
    return View(*Span);
}
