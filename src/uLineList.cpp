/*
 * Keeps a text as one block of bytes and a table of offsets: where the lines start, then where the
 * last one ends. Loading settles the encoding from the byte-order mark and cuts the lines; Add()
 * builds the same structure a line at a time. Saving sends the block through a buffer that can
 * turn it into UTF-8, line by line unless the breaks are known to be CR LF. The table holds one
 * offset more than there are lines, so an empty list still has one.
 */
#include "uLineList.h"
#include "uByteScan.h"
#include "uEncoding.h"
#include "uErrors.h"
#include "uFileSystem.h"
#include "uMessages.h"

#include <cstring>

namespace {

constexpr char CrLf[] = "\r\n";
constexpr char Utf8Mark[] = "\xEF\xBB\xBF";

bool StartsWith(const TPodArray<char> &Bytes, const char *Mark, qsizetype Length)
{
    return Bytes.Size() >= Length && std::memcmp(Bytes.Data(), Mark, size_t(Length)) == 0;
}

// Gathers small pieces into large writes; with Transcode, turns 8-bit text into UTF-8 on the way.
template<typename TSink> class TWriteBuffer
{
public:
    // The sink is held by reference and must outlive the buffer.
    TWriteBuffer(TSink &Sink, bool Transcode) : FSink(Sink), FTranscode(Transcode)
    {
        FBuffer.Reserve(Capacity);
    }
    void Put(const char *Data, qsizetype Size)
    {
        // What was put earlier must reach the sink before this block, hence the Flush() first.
        if (!FTranscode && Size >= Capacity) { // large, and already in its final form
            Flush();
            FSink(Data, Size);
            return;
        }
        while (Size > 0) {
            // Capacity is 786432 bytes, so a piece has at most 262144 and, even tripled, fits the
            // emptied buffer.
            qsizetype Piece = qMin(Size, Capacity / 3); // transcoding at most triples the size
            if (FBuffer.Size() + 3 * Piece > Capacity)
                Flush();
            if (FTranscode)
                AppendAnsiAsUtf8(QByteArrayView(Data, Piece), FBuffer);
            else
                FBuffer.Append(Data, Piece);
            Data += Piece;
            Size -= Piece;
        }
    }
    // Not called on destruction: the last bytes reach the sink only if the user of the buffer ends
    // with this call.
    void Flush()
    {
        if (FBuffer.Size() > 0)
            FSink(FBuffer.Data(), FBuffer.Size());
        FBuffer.Resize(0);
    }

private:
    static constexpr qsizetype Capacity = 3 << 18;
    TSink &FSink;
    bool FTranscode;
    TPodArray<char> FBuffer;
};

} // namespace

TLineList::TLineList()
{
    FStarts.Append(0);
}

void TLineList::Clear()
{
    // The encoding is left as it was; the single offset 0 makes Count() zero.
    FText.Clear();
    FStarts.Clear();
    FStarts.Append(0);
    FBreaksAreCrLf = true;
}

void TLineList::Add(QByteArrayView Line)
{
    // Line must not be a view into this list, as Resize() may move the block. Adding "ab" to an
    // empty list gives four bytes and the offsets 0 and 4.
    const qsizetype Start = FText.Size();
    FText.Resize(Start + Line.size() + 2);
    char *Out = FText.Data() + Start;
    if (!Line.isEmpty()) // an empty view may have no data at all
        std::memcpy(Out, Line.data(), size_t(Line.size()));
    Out[Line.size()] = '\r';
    Out[Line.size() + 1] = '\n';
    FStarts.Append(FText.Size());
}

QByteArrayView TLineList::Line(qsizetype Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(SListIndexError.arg(Index));
    qsizetype Start = FStarts[Index];
    qsizetype End = FStarts[Index + 1];
    if (End > Start && FText[End - 1] == '\n')
        --End;
    // A CR is always a line break, alone or before LF, never part of a line.
    if (End > Start && FText[End - 1] == '\r')
        --End;
    // The view points into FText and lasts until the text is changed. "ab" CR LF at offsets 0 to 4
    // gives a length of 2.
    return QByteArrayView(FText.Data() + Start, End - Start);
}

QString TLineList::Strings(qsizetype Index) const
{
    QByteArrayView Bytes = Line(Index);
    return FEncoding == teUtf8 ? QString::fromUtf8(Bytes) : AnsiToString(Bytes);
}

bool TLineList::IsValidUtf8() const
{
    // Starts at the first line, not at byte 0, to leave out a UTF-8 mark kept in the block.
    return FindInvalidUtf8(QByteArrayView(FText.Data() + FStarts[0], FStarts[Count()] - FStarts[0]))
        < 0;
}

TLoadResult TLineList::LoadFromFile(const QString &FileName)
{
    return LoadFromBytes(ReadFileBytes(FileName));
}

TLoadResult TLineList::LoadFromStream(int Fd, const QString &DisplayName)
{
    return LoadFromBytes(ReadStreamBytes(Fd, DisplayName));
}

TLoadResult TLineList::LoadFromBytes(TPodArray<char> &&Bytes)
{
    Clear();
    // A source may mix its breaks, so saving must go line by line and write CR LF itself.
    FBreaksAreCrLf = false;
    // The marks in this order: UTF-8, UTF-16 little-endian, UTF-16 big-endian.
    if (StartsWith(Bytes, Utf8Mark, 3)) {
        FEncoding = teUtf8;
        qsizetype Invalid = FindInvalidUtf8(QByteArrayView(Bytes.Data() + 3, Bytes.Size() - 3));
        // FText has not taken the bytes yet, so the list stays empty. The 3 counts the mark: a
        // fault right after it is at file offset 3.
        if (Invalid >= 0)
            return TLoadResult {3 + Invalid};
        FText = std::move(Bytes);
        // The mark stays in the block and the first line starts after it, which saves moving the
        // whole text.
        SplitLines(3);
    } else if (StartsWith(Bytes, "\xFF\xFE", 2) || StartsWith(Bytes, "\xFE\xFF", 2)) {
        FEncoding = teUtf8;
        AppendUtf16AsUtf8(QByteArrayView(Bytes.Data() + 2, Bytes.Size() - 2), Bytes[0] == '\xFF',
                          FText);
        Bytes.Clear();
        SplitLines(0);
    } else {
        FEncoding = teAnsi;
        FText = std::move(Bytes);
        SplitLines(0);
    }
    return {};
}

void TLineList::SplitLines(qsizetype Begin)
{
    // The last line gets a break too, so that every line is followed by one.
    if (FText.Size() > Begin && FText.Last() != '\n' && FText.Last() != '\r')
        FText.Append('\n');
    // Taken after the append above, which may have moved the block.
    const char *Base = FText.Data();
    const char *End = Base + FText.Size();
    FStarts.Clear();
    if (Begin < FText.Size())
        FStarts.Append(Begin);
    for (const char *Break = FindLineBreak(Base + Begin, End); Break < End;) {
        // CR LF counts as one break. "a" CR LF "b" gets a final LF, five bytes in all, and gives
        // the offsets 0, 3 and 5.
        const char *After
            = Break + (Break[0] == '\r' && Break + 1 < End && Break[1] == '\n' ? 2 : 1);
        // A break that ends the text opens no further line; the offset appended after the loop
        // closes the last one.
        if (After == End)
            break;
        FStarts.Append(After - Base);
        Break = FindLineBreak(After, End);
    }
    FStarts.Append(FText.Size());
}

template<typename TSink> void TLineList::WriteTo(TSink &&Sink, TSaveEncoding Encoding) const
{
    if (Encoding == seUtf8WithMark)
        Sink(Utf8Mark, 3);
    // Only 8-bit text saved as UTF-8 needs converting; other bytes pass unchanged.
    TWriteBuffer Buffer(Sink, Encoding == seUtf8WithMark && FEncoding == teAnsi);
    if (FBreaksAreCrLf) {
        Buffer.Put(FText.Data() + FStarts[0], FStarts[Count()] - FStarts[0]);
    } else {
        for (qsizetype I = 0; I < Count(); ++I) {
            QByteArrayView Bytes = Line(I);
            Buffer.Put(Bytes.data(), Bytes.size());
            Buffer.Put(CrLf, 2);
        }
    }
    Buffer.Flush();
}

void TLineList::SaveToFile(const QString &FileName, TSaveEncoding Encoding) const
{
    TNewFile File(FileName);
    WriteTo([&File](const char *Data, qsizetype Size) { File.Write(Data, Size); }, Encoding);
    // Comes after the last write, so a write that throws leaves the file uncommitted.
    File.Commit();
}

void TLineList::SaveToStream(int Fd, TSaveEncoding Encoding) const
{
    WriteTo([Fd](const char *Data, qsizetype Size) { WriteStreamBytes(Fd, Data, Size); }, Encoding);
}
