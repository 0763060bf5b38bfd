/*
 * Gathers the output lines in one buffer and hands it to the file in whole blocks, turning code
 * page text into UTF-8 on the way. While a cue's timing line is held, its bytes stay in the buffer
 * so that settings learnt from later text can still be inserted there. Begin comes before any
 * line, and Flush after the last, or the tail is lost.
 */
#include "uDestText.h"
#include "uEncoding.h"
#include "uFileSystem.h"

#include <cstring>
#include <utility>

void TDestText::Begin(TNewFile &File, bool Utf8Mark, const TAnsiCodePage *FromCodePage,
                      bool PlacedByTimingLine)
{
    FFile = &File;
    // The extra SettingsRoom lets AddToTimingLine shift the text even when Room is full.
    FBuffer.resize(Room + SettingsRoom);
    FBlock = FBuffer.data();
    FSize = 0;
    FAnsi = FromCodePage;
    FCount = 0;
    FLastIsEmpty = false;
    FCueStart = FTimingEnd = -1;
    FPlacedByTimingLine = PlacedByTimingLine;
    FPlace = {};
    if (Utf8Mark)
        Put("\xEF\xBB\xBF");
}

void TDestText::AddInPieces(QByteArrayView Line)
{
    ++FCount;
    FLastIsEmpty = Line.isEmpty();
    // An empty line leaves the place waiting for the first line with text.
    if (!Line.isEmpty() && !FPlace.isEmpty())
        Put(std::exchange(FPlace, {}));
    if (FAnsi) {
        // Turned into UTF-8 in the block itself, a huge line in pieces.
        for (qsizetype At = 0, Piece; At < Line.size(); At += Piece) {
            const QByteArrayView Rest = Line.sliced(At);
            Piece = Rest.size() <= Block / 16 ? Rest.size()
                                              : FAnsi->CompleteLength(Rest.first(Block / 16));
            // A byte of the code page takes at most three in UTF-8.
            if (3 * Piece + 1 > Block - FSize)
                MakeRoom(3 * Piece + 1);
            FSize = FAnsi->WriteAsUtf8(Line.sliced(At, Piece), FBlock + FSize) - FBlock;
        }
    } else {
        Put(Line);
    }
    Put("\r\n");
}

void TDestText::Put(QByteArrayView Bytes)
{
    while (!Bytes.isEmpty()) {
        if (FSize >= Block)
            MakeRoom(1);
        const qsizetype Piece = qMin(Bytes.size(), Room - FSize);
        std::memcpy(FBlock + FSize, Bytes.data(), size_t(Piece));
        FSize += Piece;
        Bytes = Bytes.sliced(Piece);
    }
}

void TDestText::AddToTimingLine(QByteArrayView Settings)
{
    if (FTimingEnd < 0 || Settings.size() > SettingsRoom)
        return;
    // Source and target overlap, hence memmove.
    std::memmove(FBlock + FTimingEnd + Settings.size(), FBlock + FTimingEnd,
                 size_t(FSize - FTimingEnd));
    std::memcpy(FBlock + FTimingEnd, Settings.data(), size_t(Settings.size()));
    FSize += Settings.size();
    FTimingEnd = -1; // placed once
}

void TDestText::MakeRoom(qsizetype Needed)
{
    // Whole blocks only, none past the held cue's start: with it at 1.2 blocks and FSize at 1.5,
    // one block is written and half a block moves to the front.
    const qsizetype Written = (FTimingEnd >= 0 ? FCueStart : FSize) / Block * Block;
    if (Written > 0 && Room - (FSize - Written) >= Needed) {
        FFile->Write(FBuffer.constData(), Written);
        std::memmove(FBlock, FBlock + Written, size_t(FSize - Written));
        FSize -= Written;
        if (FTimingEnd >= 0) {
            FTimingEnd -= Written;
            FCueStart -= Written;
        }
        return;
    }
    if (Room - FSize >= Needed)
        return; // the cue held starts in the first block: gathered on
    // The held cue outgrew the buffer: its timing line goes out as it is, and later settings are
    // dropped.
    Flush();
}

void TDestText::Flush()
{
    if (FSize > 0)
        FFile->Write(FBuffer.constData(), FSize);
    FSize = 0;
    FCueStart = FTimingEnd = -1;
}
