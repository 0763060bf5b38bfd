#pragma once

#include "uPodArray.h"
#include <QByteArrayView>
#include <QString>

// What the bytes of a line list are: the 8-bit code page (a source without a byte-order mark) or
// UTF-8 (a source with one; UTF-16 is turned into UTF-8 on loading).
enum TTextEncoding { teAnsi, teUtf8 };

// How a line list is written: its bytes as they are, or UTF-8 after the mark EF BB BF.
enum TSaveEncoding { seAsIs, seUtf8WithMark };

// How a load went: InvalidUtf8Offset is the file offset of the first invalid byte sequence after
// a UTF-8 mark (the list is then empty), or -1.
struct TLoadResult
{
    qsizetype InvalidUtf8Offset = -1;
};

// Where each line of a text starts: the low 32 bits of each offset, four bytes a line, and the
// few places from which the high bits grow (texts of 4 GiB and more).
class TLineStarts
{
public:
    qsizetype Size() const { return FLow.Size(); }
    qsizetype operator[](qsizetype Index) const
    {
        qsizetype High = 0;
        while (High < FCarries.Size() && FCarries[High] <= Index)
            ++High;
        return High << 32 | FLow[Index];
    }
    void Append(qsizetype Offset)
    {
        while ((Offset >> 32) > FCarries.Size())
            FCarries.Append(FLow.Size());
        FLow.Append(quint32(Offset));
    }
    void Clear()
    {
        FLow.Clear();
        FCarries.Clear();
    }

private:
    TPodArray<quint32> FLow;
    TPodArray<qsizetype> FCarries; // index of the first offset of each further 4 GiB
};

// An ordered list of text lines, all in one block of bytes. Each line is kept with the line break
// that ends it, so that a list built with Add() is already the file it saves to.
class TLineList
{
public:
    TLineList();

    void Clear();
    void Add(QByteArrayView Line);
    qsizetype Count() const { return FStarts.Size() - 1; }
    // The line at Index, without its break; raises EListError outside 0 to Count() - 1.
    QByteArrayView Line(qsizetype Index) const;
    // The line at Index as text, decoded from the list's encoding.
    QString Strings(qsizetype Index) const;

    TTextEncoding Encoding() const { return FEncoding; }
    void SetEncoding(TTextEncoding Encoding) { FEncoding = Encoding; }
    bool IsValidUtf8() const;

    // Replaces the lines with those of a file (EFOpenError) or of a stream read to its end. The
    // byte-order mark decides the encoding; lines end at CR LF, lone CR and lone LF.
    TLoadResult LoadFromFile(const QString &FileName);
    TLoadResult LoadFromStream(int Fd, const QString &DisplayName);
    // Writes every line followed by CR LF. A file is created anew and never replaces another
    // (EFCreateError).
    void SaveToFile(const QString &FileName, TSaveEncoding Encoding) const;
    void SaveToStream(int Fd, TSaveEncoding Encoding) const;

private:
    TLoadResult LoadFromBytes(TPodArray<char> &&Bytes);
    void SplitLines(qsizetype Begin);
    template<typename TSink> void WriteTo(TSink &&Sink, TSaveEncoding Encoding) const;

    TPodArray<char> FText;
    TLineStarts FStarts; // where each line starts, then where the last one ends
    TTextEncoding FEncoding = teAnsi;
    bool FBreaksAreCrLf = true; // every line ends with CR LF, as written
};
