#pragma once

#include "uPodArray.h"
#include <QByteArray>
#include <QString>

// The system's reason for a failed file operation (an errno value), in French.
QString SystemErrorText(int ErrorCode);

// True when FileName names a regular file, a link being followed to its target.
bool FileExists(const QString &FileName);

// Reads a whole file; raises EFOpenError with the system's reason.
TPodArray<char> ReadFileBytes(const QString &FileName);
// Reads an open stream to its end; raises EFOpenError naming DisplayName.
TPodArray<char> ReadStreamBytes(int Fd, const QString &DisplayName);

// Writes a whole stream; raises EFCreateError with the system's reason.
void WriteStreamBytes(int Fd, const char *Data, qsizetype Size);

// A file that appears under its name only when it is complete, and never in place of another
// file: until Commit() it has no name (or a hidden temporary one), and Commit() links it under
// FileName only if nothing has that name by then. Dropped uncommitted, it leaves nothing behind.
// Every failure raises EFCreateError naming FileName.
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
    [[noreturn]] void Fail(int ErrorCode) const;

    QString FFileName;
    QByteArray FNativeName;
    QByteArray FTemporaryName; // empty when the file is anonymous until linked
    int FFd = -1;
};
