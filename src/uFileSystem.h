#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <thread>

// Everything the conversion asks of the operating system, and the only place that knows it.

// The system's reason for a failed file operation (an errno value), in French.
QString SystemErrorText(int ErrorCode);

// File names as the system has them, to and from text without loss: bytes that are not UTF-8
// (an old Latin-1 archive's "\xE9pisode.srt") become the lone surrogates U+DC80 to U+DCFF and back,
// so a name always leads to the very file it came from. A text that no file name gives (a NUL, any
// other lone surrogate) encodes to a null QByteArray.
QString DecodeFileName(QByteArrayView NativeName);
QByteArray EncodeFileName(const QString &FileName);

// True when something, whatever it is (a dangling link included), already has FileName.
bool NameTaken(const QString &FileName);

// Opens a regular file to read it; raises EFOpenError with the reason, at once for anything else
// (a pipe, a device, a socket), so that nothing waits for a writer or reads without end.
int OpenRegularFile(const QString &FileName);
// Reads up to Size bytes at Offset, however many calls it takes; the count, 0 at the end. Raises
// EFOpenError naming FileName.
qsizetype ReadFileAt(int Fd, qint64 Offset, char *Data, qsizetype Size, const QString &FileName);
// Reads a stream to its end into an anonymous file and returns that file; raises EFOpenError
// naming DisplayName.
int StageStream(int Fd, const QString &DisplayName);
void CloseFile(int Fd);

// A file that appears under its name only when it is complete and on the disk, and never in place
// of another one. Until Commit() it has no name (or a hidden temporary one, removed on a failure
// and on the signals that end a program); Commit() syncs the data, gives it its name only if
// nothing has that name by then, and syncs the folder. A failure to create or write it is kept
// and raised, as EFCreateError naming the file, by Commit() or SendTo().
class TNewFile
{
public:
    // A new file in the folder of Path; Staged when it is only ever sent to a stream.
    explicit TNewFile(const QString &Path, bool Staged = false);
    TNewFile(const TNewFile &) = delete;
    TNewFile &operator=(const TNewFile &) = delete;
    ~TNewFile();

    void Write(const char *Data, qsizetype Size);
    // Empties it, to be written again from its start.
    void Clear();
    // Names it FileName, which is in the folder it was made in.
    void Commit(const QString &FileName);
    // Copies what was written to the stream Fd, for an output staged until it is whole.
    void SendTo(int Fd);

private:
    void OpenAnonymous();
    void OpenNamed();
    int Publish();
    [[noreturn]] void Fail(int ErrorCode) const;
    void FlushBehind();
    void WaitForFlush();

    QString FFileName;
    QByteArray FNativeName;
    QByteArray FFolder;
    bool FNamed = false; // a hidden temporary name instead of none
    int FFd = -1;
    int FError = 0; // the first failure, an errno value
    bool FStaged = false;
    qint64 FWritten = 0;
    qint64 FFlushedAt = 0; // what was written when the last flush behind began
    std::thread FFlusher;
    std::atomic<bool> FFlushing {false};
    std::atomic<int> FFlushError {0};
};
