#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstring>

class TAnsiCodePage;
class TNewFile;

// The output of a run as it is built: every line followed by CR LF, gathered into writes of whole
// blocks to the run's new file, and 8-bit text turned into UTF-8 on the way when the output is
// UTF-8.
class TDestText
{
public:
    // Starts an output into File, after the UTF-8 mark when Utf8Mark, turning 8-bit text of
    // FromCodePage into UTF-8 if there is one; cues placed by their timing lines' settings when
    // PlacedByTimingLine, else by what their first line starts with.
    void Begin(TNewFile &File, bool Utf8Mark, const TAnsiCodePage *FromCodePage,
               bool PlacedByTimingLine);
    void Add(QByteArrayView Line)
    {
        // Nearly always: a line of UTF-8 that fits in the block, copied in place.
        if (FAnsi || Line.size() > Block - 2 - FSize || !FPlace.isEmpty())
            return AddInPieces(Line);
        ++FCount;
        FLastIsEmpty = Line.isEmpty();
        if (!Line.isEmpty()) // an empty view may have no data at all
            std::memcpy(FBlock + FSize, Line.data(), size_t(Line.size()));
        FSize += Line.size();
        FBlock[FSize++] = '\r';
        FBlock[FSize++] = '\n';
    }
    // Starts a cue: its number, then its timing line, which stays unwritten, with the cue after
    // it, until the cue is placed or is too long to be held.
    void AddCueStart(QByteArrayView Number, QByteArrayView TimingLine)
    {
        FCueStart = FTimingEnd = -1; // the cue before is done
        FPlace = {};
        Add(Number);
        if (Block - FSize < TimingLine.size() + 2)
            MakeRoom(TimingLine.size() + 2);
        Add(TimingLine);
        FCueStart = FSize - TimingLine.size() - 2;
        FTimingEnd = FSize - 2;
    }
    // Places the cue being written: Place (static text) appended to its timing line, if that is
    // still held, as a SubRip cue is placed by its first {\anN}, on whatever line of it; or
    // written before its first line of text.
    void PlaceCue(QByteArrayView Place)
    {
        if (Place.isEmpty())
            return;
        if (FPlacedByTimingLine)
            AddToTimingLine(Place);
        else
            FPlace = Place;
    }
    bool IsEmpty() const { return FCount == 0; }
    bool LastIsEmpty() const { return FLastIsEmpty; }
    // Writes what is gathered.
    void Flush();

private:
    // Written a block at a time, as the source is read, for the same reasons; and a write that
    // ends inside a page makes the next one wait for that page. The room of a second block holds
    // what follows a block that a cue held leaves unwritten.
    static constexpr qsizetype Block = 32 << 10;
    static constexpr qsizetype Room = 2 * Block;
    static constexpr qsizetype SettingsRoom = 64; // beyond Room, for a timing line's settings

    // A line turned from 8-bit text into UTF-8, longer than the room left in the block, or after
    // the place of its cue.
    void AddInPieces(QByteArrayView Line);
    void AddToTimingLine(QByteArrayView Settings);
    void Put(QByteArrayView Bytes);
    // Writes the whole blocks gathered before the cue held, keeping the rest; writes all that is
    // gathered if that leaves less than Needed bytes free.
    void MakeRoom(qsizetype Needed);

    TNewFile *FFile = nullptr;
    QByteArray FBuffer; // the room, of which FSize bytes are gathered
    char *FBlock = nullptr;
    qsizetype FSize = 0;
    const TAnsiCodePage *FAnsi = nullptr; // of the 8-bit text turned into UTF-8
    qsizetype FCount = 0;
    bool FLastIsEmpty = false;
    qsizetype FCueStart = -1, FTimingEnd = -1; // in the room, of the cue held, or -1
    bool FPlacedByTimingLine = false;
    QByteArrayView FPlace; // to be written before the cue's first line of text
};
