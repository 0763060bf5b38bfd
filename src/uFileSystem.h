#pragma once

#include "uPodArray.h"
#include <QByteArray>
#include <QString>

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

// Reads a whole regular file; raises EFOpenError with the reason, at once for anything else (a
// pipe, a device, a socket), so that nothing waits for a writer or reads without end.
TPodArray<char> ReadFileBytes(const QString &FileName);
// Reads an open stream to its end; raises EFOpenError naming DisplayName.
TPodArray<char> ReadStreamBytes(int Fd, const QString &DisplayName);

// Writes a whole stream; raises EFCreateError with the system's reason.
void WriteStreamBytes(int Fd, const char *Data, qsizetype Size);

// A file that appears under its name only when it is complete and on the disk, and never in place
// of another one. Until Commit() it has no name (or a hidden temporary one, removed on a failure
// and on the signals that end a program); Commit() syncs the data, gives it FileName only if
// nothing has that name by then, and syncs the folder. Every failure raises EFCreateError naming
// FileName.
class TNewFile
{
public:
    explicit TNewFile(const QString &FileName);
    TNewFile(const TNewFile &) = delete;
    TNewFile &operator=(const TNewFile &) = delete;
    ~TNewFile();

    void Write(const char *Data, qsizetype Size);
    void Commit();

private:
    void OpenAnonymous();
    void OpenNamed();
    int Publish();
    [[noreturn]] void Fail(int ErrorCode) const;

    QString FFileName;
    QByteArray FNativeName;
    QByteArray FFolder;
    bool FNamed = false; // a hidden temporary name instead of none
    int FFd = -1;
};
