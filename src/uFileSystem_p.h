#pragma once

#include "uFileSystem.h"

#include <atomic>
#include <thread>

// What the file layer's policy (uFileSystem.cpp) and one platform's system calls
// (uFileSystemPosix.cpp or uFileSystemWindows.cpp, chosen by the build) share.

// A failure as the system's own code (an errno value, a Win32 error code); 0 for none.
using TErrorCode = qint64;
// An open file as the system knows it, as a number: a descriptor, or a Windows HANDLE.
using TNativeHandle = qintptr;
constexpr TNativeHandle NoHandle = -1; // -1 and INVALID_HANDLE_VALUE alike

// Why a call failed, whatever the system: each platform reads its own codes as one of these.
enum TFileError {
    feOther, // a code without a reason of its own
    feNotFound,
    fePathNotFound,
    feAccessDenied,
    feInUse,
    feIsFolder,
    feIsPipe,
    feIsDevice,
    feIsSocket,
    feDiskFull,
    feFileTooLarge,
    feFileExists,
    feInvalidName,
    feNameTooLong,
    feReadOnly,
    feTooManyLinks,
    feIo,
    feQuota,
    feNoMemory,
    feBrokenPipe,
    feTooManyOpenFiles,
    feNoDevice,
    feBadDescriptor,
    feBusy,
    feTryAgain,
    feInterrupted,
    feNotSupported,
    feOtherDevice,
    feTooManyLinksToFile,
    feNetwork,
};

// The reason in French.
QString FileErrorText(TFileError Error);
// Raises EFOpenError for FileName with Reason.
[[noreturn]] void RaiseOpenError(const QString &FileName, const QString &Reason);
// Writes all of Data to File, however many calls it takes; the failure.
TErrorCode WriteFully(TNativeHandle File, const char *Data, qsizetype Size);
// Copies what From holds from where it stands to its end into To; the failure.
TErrorCode CopyToEnd(TNativeHandle From, TNativeHandle To);

// The system calls, each platform's own. Those giving a TErrorCode give 0 when they succeed.

TFileError FileErrorOf(TErrorCode Code);
// The system's symbol for a code without a reason of its own ("ENOTUNIQ"), if it has one.
QByteArray ErrorSymbol(TErrorCode Code);
// Whether the disk is flushed behind the writing of a new file (see FlushBehind()).
extern const bool FlushesBehind;

TNativeHandle StandardInputHandle();
TNativeHandle StandardHandle(TStandardStream Stream);
// A file of the temporary folder that is gone once closed, however the program ends.
TNativeHandle OpenScratchFile(TErrorCode &Error);
void CloseFile(TNativeHandle File);
// One read of up to Size bytes: at Offset, or, for ReadOn, from where the file or pipe stands;
// Got is 0 at the end (of a pipe: its writer gone).
TErrorCode ReadFileAt(TNativeHandle File, qint64 Offset, char *Data, qsizetype Size,
                      qsizetype &Got);
TErrorCode ReadOn(TNativeHandle File, char *Data, qsizetype Size, qsizetype &Got);
// One write of up to Size bytes.
TErrorCode WriteOn(TNativeHandle File, const char *Data, qsizetype Size, qsizetype &Put);
TErrorCode Rewind(TNativeHandle File);
// Empties the file and goes back to its start.
TErrorCode Truncate(TNativeHandle File);
// Flushes what is written of the file's data to the disk.
TErrorCode SyncData(TNativeHandle File);
// Removes the hidden temporary file being written, if any.
void RemovePendingFile();

struct TSourceFile::TPrivate
{
    TPrivate(TNativeHandle File, const QString &Name) : File(File), Name(Name) { }
    TPrivate(const TPrivate &) = delete;
    ~TPrivate();

    TNativeHandle File;
    QString Name;
};

struct TNewFile::TPrivate
{
    TPrivate() = default;
    TPrivate(const TPrivate &) = delete;
    ~TPrivate();

    // The platform's: makes the file in the folder of Path, without a name where the system
    // allows it, else under a hidden temporary one; the failure.
    TErrorCode Create(const QString &Path);
    // The platform's: why FileName can be no file's name, known before anything is tried.
    static TErrorCode NameError(const QString &FileName);
    // The platform's: puts the file on the disk, gives it FileName unless something has that
    // name, then makes the name itself durable; the file is closed after it.
    TErrorCode Publish(const QString &FileName);

    [[noreturn]] void Fail(TErrorCode Code) const;
    void FlushBehind();
    void WaitForFlush();

    QString FileName;
    TNativeHandle File = NoHandle;
    bool Hidden = false; // under the hidden temporary name that RemovePendingFile() removes
    TErrorCode Error = 0; // the first failure
    bool Staged = false; // only ever for standard output
    qint64 Written = 0;
    qint64 FlushedAt = 0; // what was written when the last flush behind began
    std::thread Flusher;
    std::atomic<bool> Flushing {false};
    std::atomic<TErrorCode> FlushError {0};
};
