#include "uDestText.h"
#include "uEncoding.h"
#include "uFileSystem.h"

namespace {

constexpr qsizetype Capacity = 1 << 20;

} // namespace

void TDestText::Begin(TNewFile &File, bool Utf8Mark, bool AnsiToUtf8)
{
    FFile = &File;
    FBuffer.resize(0);
    FBuffer.reserve(Capacity + Capacity / 2);
    FAnsiToUtf8 = AnsiToUtf8;
    FCount = 0;
    FLastIsEmpty = false;
    if (Utf8Mark)
        FBuffer.append("\xEF\xBB\xBF");
}

void TDestText::Add(QByteArrayView Line)
{
    Put(Line);
    FBuffer.append("\r\n");
    ++FCount;
    FLastIsEmpty = Line.isEmpty();
}

// In pieces, so that a huge line never takes more than a block of memory here.
void TDestText::Put(QByteArrayView Bytes)
{
    while (!Bytes.isEmpty()) {
        const QByteArrayView Piece = Bytes.first(qMin(Bytes.size(), Capacity / 4));
        if (FAnsiToUtf8)
            AppendAnsiAsUtf8(Piece, FBuffer);
        else
            FBuffer.append(Piece);
        Bytes = Bytes.sliced(Piece.size());
        if (FBuffer.size() >= Capacity)
            Flush();
    }
}

void TDestText::Flush()
{
    if (!FBuffer.isEmpty())
        FFile->Write(FBuffer.constData(), FBuffer.size());
    FBuffer.resize(0); // keeping the block
}
