#include "uSourceText.h"
#include "uEncoding.h"
#include "uErrors.h"
#include "uFileSystem.h"
#include "uMessages.h"

#include <cstring>

namespace {

constexpr qsizetype BlockSize = 1 << 20;

// The first CR or LF of Data from From to Size, or Size: the LF by memchr, then a CR before it.
qsizetype FindLineBreak(const char *Data, qsizetype From, qsizetype Size)
{
    const void *Lf = std::memchr(Data + From, '\n', size_t(Size - From));
    const qsizetype End = Lf ? static_cast<const char *>(Lf) - Data : Size;
    const void *Cr = std::memchr(Data + From, '\r', size_t(End - From));
    return Cr ? static_cast<const char *>(Cr) - Data : End;
}

} // namespace

TSourceText::~TSourceText()
{
    Close();
}

void TSourceText::Close()
{
    if (FFd >= 0)
        CloseFile(FFd);
    FFd = -1;
}

void TSourceText::Open(const QString &FileName)
{
    Close();
    FName = FileName;
    FFd = OpenRegularFile(FileName);
}

void TSourceText::OpenStream(int Fd, const QString &DisplayName)
{
    Close();
    FName = DisplayName;
    FFd = StageStream(Fd, DisplayName);
}

qsizetype TSourceText::ReadAt(qsizetype Offset, char *Data, qsizetype Size) const
{
    return ReadFileAt(FFd, Offset, Data, Size, FName);
}

void TSourceText::Examine(bool CheckUtf8)
{
    char Mark[3];
    const qsizetype Start = ReadAt(0, Mark, 3);
    auto StartsWith = [&](const char *Bytes, qsizetype Length) {
        return Start >= Length && std::memcmp(Mark, Bytes, size_t(Length)) == 0;
    };
    FEncoding = teAnsi;
    FUtf16 = false;
    FTextStart = 0;
    if (StartsWith("\xEF\xBB\xBF", 3)) {
        FEncoding = teUtf8;
        FTextStart = 3;
    } else if (StartsWith("\xFF\xFE", 2) || StartsWith("\xFE\xFF", 2)) {
        FEncoding = teUtf8;
        FUtf16 = true;
        FLittleEndian = Mark[0] == '\xFF';
        FTextStart = 2;
    }
    FInvalidUtf8 = -1;
    if (!FUtf16 && (FEncoding == teUtf8 || CheckUtf8)) {
        // Block by block; a character cut by the end of a block goes with the next one.
        QByteArray Block(BlockSize + 4, Qt::Uninitialized);
        qsizetype Kept = 0;
        for (qsizetype Offset = FTextStart;;) {
            const qsizetype Got = ReadAt(Offset + Kept, Block.data() + Kept, BlockSize);
            const QByteArrayView Bytes(Block.constData(), Kept + Got);
            const qsizetype Whole = Got == 0 ? Bytes.size() : CompleteUtf8Length(Bytes);
            if (!Bytes.first(Whole).isValidUtf8()) {
                FInvalidUtf8 = Offset + FindInvalidUtf8(Bytes.first(Whole));
                break;
            }
            if (Got == 0)
                break;
            Kept = Bytes.size() - Whole;
            std::memmove(Block.data(), Block.constData() + Whole, size_t(Kept));
            Offset += Whole;
        }
    }
    FBuffer.clear();
    FCarry.clear();
    FScan = FSearch = 0;
    FOffset = FTextStart;
    FEnd = false;
    FLine = FNext = {};
    FLineIndex = -1;
}

// Reads the next block onto the end of the buffer, first dropping what no line needs any more;
// false at the end of the file.
bool TSourceText::Fill()
{
    if (FEnd)
        return false;
    const qsizetype Keep = FLine.Valid ? FLine.Start : FScan;
    if (Keep > 0) {
        FBuffer.remove(0, Keep);
        FScan -= Keep;
        FSearch -= Keep;
        FLine.Start -= Keep;
        FLine.End -= Keep;
    }
    const qsizetype Old = FBuffer.size();
    if (!FUtf16) {
        FBuffer.resize(Old + BlockSize);
        const qsizetype Got = ReadAt(FOffset, FBuffer.data() + Old, BlockSize);
        FBuffer.resize(Old + Got);
        FOffset += Got;
        FEnd = Got == 0;
        return !FEnd;
    }
    const qsizetype Kept = FCarry.size();
    FCarry.resize(Kept + BlockSize);
    const qsizetype Got = ReadAt(FOffset, FCarry.data() + Kept, BlockSize);
    FCarry.resize(Kept + Got);
    FOffset += Got;
    FEnd = Got == 0;
    FCarry.remove(0, AppendUtf16AsUtf8(FCarry, FLittleEndian, FEnd, FBuffer));
    return FBuffer.size() > Old || !FEnd;
}

TSourceText::TSpan TSourceText::ReadLine()
{
    for (;;) {
        const char *Data = FBuffer.constData();
        const qsizetype Size = FBuffer.size();
        const qsizetype Break = FindLineBreak(Data, FSearch, Size);
        // A CR at the end of what is read may be the start of a CR LF.
        if (Break < Size && !(Data[Break] == '\r' && Break + 1 == Size && !FEnd)) {
            const TSpan Line {FScan, Break, true};
            FScan = Break + 1 + (Data[Break] == '\r' && Break + 1 < Size && Data[Break + 1] == '\n');
            FSearch = FScan;
            return Line;
        }
        FSearch = Break;
        if (FEnd) {
            if (FScan == Size)
                return {};
            const TSpan Line {FScan, Size, true};
            FScan = FSearch = Size;
            return Line;
        }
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

QString TSourceText::Strings(qsizetype Index) const
{
    const TSpan *Span = Index == FLineIndex && FLine.Valid ? &FLine
        : Index == FLineIndex + 1 && FNext.Valid           ? &FNext
                                                           : nullptr;
    if (!Span)
        throw EListError(SListIndexError.arg(Index));
    const QByteArrayView Bytes = View(*Span);
    return FEncoding == teUtf8 ? QString::fromUtf8(Bytes) : AnsiToString(Bytes);
}
