#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstring>

class TAnsiCodePage;
class TNewFile;

// The output of a run as it is built: every line followed by CR LF, gathered into large writes to
// the run's new file, and 8-bit text turned into UTF-8 on the way when the output is UTF-8.
class TDestText
{
public:
    // Starts an output into File, after the UTF-8 mark when Utf8Mark.
    void Begin(TNewFile &File, bool Utf8Mark, bool AnsiToUtf8);
    void Add(QByteArrayView Line)
    {
        // Nearly always: a line of UTF-8 that fits in the block, copied in place.
        if (FAnsi || Line.size() > Capacity - 2 - FSize)
            return AddSlowly(Line);
        ++FCount;
        FLastIsEmpty = Line.isEmpty();
        if (!Line.isEmpty()) // an empty view may have no data at all
            std::memcpy(FBlock + FSize, Line.data(), size_t(Line.size()));
        FSize += Line.size();
        FBlock[FSize++] = '\r';
        FBlock[FSize++] = '\n';
    }
    bool IsEmpty() const { return FCount == 0; }
    bool LastIsEmpty() const { return FLastIsEmpty; }
    // Writes what is gathered.
    void Flush();

private:
    static constexpr qsizetype Capacity = 32 << 10; // as the source's blocks, for the same reasons

    void AddSlowly(QByteArrayView Line);
    void Put(QByteArrayView Bytes);

    TNewFile *FFile = nullptr;
    QByteArray FBuffer; // a block, of which FSize bytes are gathered
    char *FBlock = nullptr;
    qsizetype FSize = 0;
    const TAnsiCodePage *FAnsi = nullptr; // of the 8-bit text turned into UTF-8
    qsizetype FCount = 0;
    bool FLastIsEmpty = false;
};
