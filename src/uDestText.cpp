#include "uDestText.h"
#include "uEncoding.h"
#include "uFileSystem.h"

#include <cstring>

namespace {

constexpr qsizetype Capacity = 32 << 10; // as the source's blocks, for the same reasons

} // namespace

void TDestText::Begin(TNewFile &File, bool Utf8Mark, bool AnsiToUtf8)
{
    FFile = &File;
    FBuffer.resize(Capacity);
    FBlock = FBuffer.data();
    FSize = 0;
    FAnsi = AnsiToUtf8 ? &AnsiCodePage() : nullptr;
    FCount = 0;
    FLastIsEmpty = false;
    if (Utf8Mark)
        Put("\xEF\xBB\xBF");
}

void TDestText::Add(QByteArrayView Line)
{
    ++FCount;
    FLastIsEmpty = Line.isEmpty();
    if (FAnsi) {
        // Turned into UTF-8 in the block itself, a huge line in pieces.
        for (qsizetype At = 0, Piece; At < Line.size(); At += Piece) {
            const QByteArrayView Rest = Line.sliced(At);
            Piece = Rest.size() <= Capacity / 16 ? Rest.size()
                                                 : FAnsi->CompleteLength(Rest.first(Capacity / 16));
            if (3 * Piece + 1 > Capacity - FSize)
                Flush();
            FSize = FAnsi->WriteAsUtf8(Line.sliced(At, Piece), FBlock + FSize) - FBlock;
        }
    } else if (Line.size() <= Capacity - 2 - FSize) { // nearly always: the line fits in the block
        if (!Line.isEmpty()) // an empty view may have no data at all
            std::memcpy(FBlock + FSize, Line.data(), size_t(Line.size()));
        FSize += Line.size();
        FBlock[FSize++] = '\r';
        FBlock[FSize++] = '\n';
        return;
    } else {
        Put(Line);
    }
    Put("\r\n");
}

void TDestText::Put(QByteArrayView Bytes)
{
    while (!Bytes.isEmpty()) {
        const qsizetype Piece = qMin(Bytes.size(), Capacity - FSize);
        std::memcpy(FBlock + FSize, Bytes.data(), size_t(Piece));
        FSize += Piece;
        Bytes = Bytes.sliced(Piece);
        if (FSize == Capacity)
            Flush();
    }
}

void TDestText::Flush()
{
    if (FSize > 0)
        FFile->Write(FBuffer.constData(), FSize);
    FSize = 0;
}
