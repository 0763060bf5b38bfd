#pragma once

#include <QByteArray>
#include <QByteArrayView>

class TAnsiCodePage;
class TNewFile;

// The output of a run as it is built: every line followed by CR LF, gathered into large writes to
// the run's new file, and 8-bit text turned into UTF-8 on the way when the output is UTF-8.
class TDestText
{
public:
    // Starts an output into File, after the UTF-8 mark when Utf8Mark.
    void Begin(TNewFile &File, bool Utf8Mark, bool AnsiToUtf8);
    void Add(QByteArrayView Line);
    bool IsEmpty() const { return FCount == 0; }
    bool LastIsEmpty() const { return FLastIsEmpty; }
    // Writes what is gathered.
    void Flush();

private:
    void Put(QByteArrayView Bytes);

    TNewFile *FFile = nullptr;
    QByteArray FBuffer; // a block, of which FSize bytes are gathered
    char *FBlock = nullptr;
    qsizetype FSize = 0;
    const TAnsiCodePage *FAnsi = nullptr; // of the 8-bit text turned into UTF-8
    qsizetype FCount = 0;
    bool FLastIsEmpty = false;
};
