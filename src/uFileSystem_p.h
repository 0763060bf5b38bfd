#pragma once

#include "uFileSystem.h"

#include <atomic>
#include <thread>

// What the file layer's policy (uFileSystem.cpp) and one platform's system calls
// (uFileSystemPosix.cpp or uFileSystemWindows.cpp, chosen by the build) share.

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

// What a name or an open file designates.
enum TFileKind { fkRegular, fkFolder, fkPipe, fkDevice, fkSocket };

// Writes all of Data to File, however many calls it takes; the failure.
TErrorCode WriteFully(TNativeHandle File, const char *Data, qsizetype Size);
// Copies what From holds from where it stands to its end into To; the failure.
TErrorCode CopyToEnd(TNativeHandle From, TNativeHandle To);

// The system's answers, each platform's own (uFileSystemPosix.cpp, uFileSystemWindows.cpp): none
// raises or forms a message. Those giving a TErrorCode give 0 when they succeed. Each platform
// also defines these of uFileSystem.h, which leave nothing to decide: IsPathSeparator,
// LocalFileName, ProgramArguments, NameTaken, SystemCodePage, LoadCodePage,
// PrepareStandardStreams, IsTerminal, WriteStandard and ReadTerminalLine.

TFileError FileErrorOf_sys(TErrorCode Code);
// The system's symbol for a code without a reason of its own ("ENOTUNIQ"), if it has one.
QByteArray ErrorSymbol_sys(TErrorCode Code);
// Whether the disk is flushed behind the writing of a new file (see FlushBehind()).
extern const bool FlushesBehind_sys;

TNativeHandle StandardHandle_sys(TStandardStream Stream);
// What FileName designates, looked at without opening it.
TErrorCode KindOfName_sys(const QString &FileName, TFileKind &Kind);
// Opens FileName to be read, without waiting, shared for reading only where the system allows.
TErrorCode OpenToRead_sys(const QString &FileName, TNativeHandle &File);
// What an open file is.
TErrorCode KindOfFile_sys(TNativeHandle File, TFileKind &Kind);
// A file of the temporary folder that is gone once closed, however the program ends.
TNativeHandle OpenScratchFile_sys(TErrorCode &Error);
void CloseFile_sys(TNativeHandle File);
// One read of up to Size bytes: at Offset, or, for ReadOn_sys, from where the file or pipe
// stands; Got is 0 at the end (of a pipe: its writer gone).
TErrorCode ReadFileAt_sys(TNativeHandle File, qint64 Offset, char *Data, qsizetype Size,
                          qsizetype &Got);
TErrorCode ReadOn_sys(TNativeHandle File, char *Data, qsizetype Size, qsizetype &Got);
// One write of up to Size bytes.
TErrorCode WriteOn_sys(TNativeHandle File, const char *Data, qsizetype Size, qsizetype &Put);
TErrorCode Rewind_sys(TNativeHandle File);
// Empties the file and goes back to its start.
TErrorCode Truncate_sys(TNativeHandle File);
// Flushes what is written of the file's data to the disk.
TErrorCode SyncData_sys(TNativeHandle File);
// Removes the hidden temporary file being written, if any.
void RemovePendingFile_sys();
// Takes the name FileName back from the file that was given it.
void Unname_sys(const QString &FileName);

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

    // Makes the file in the folder of Path, without a name where the system allows it, else
    // under a hidden temporary one; the failure.
    TErrorCode Create_sys(const QString &Path);
    // Why FileName can be no file's name, known before anything is tried.
    static TErrorCode NameError_sys(const QString &FileName);
    // Gives the file, its data on the disk, the name FileName unless something has that name.
    TErrorCode Name_sys(const QString &FileName);
    // Makes the name given durable where the system needs more for it; the file is closed after.
    TErrorCode SyncName_sys(const QString &FileName);

    [[noreturn]] void Fail(TErrorCode Code) const;
    void FlushBehind();
    void WaitForFlush();

    QString FileName;
    TNativeHandle File = NoHandle;
    bool Hidden = false; // under the hidden temporary name that RemovePendingFile_sys() removes
    TErrorCode Error = 0; // the first failure
    bool Staged = false; // only ever for standard output
    qint64 Written = 0;
    qint64 FlushedAt = 0; // what was written when the last flush behind began
    std::thread Flusher;
    std::atomic<bool> Flushing {false};
    std::atomic<TErrorCode> FlushError {0};
};
