#include "uFileSystem_p.h"
#include "uEncoding.h"

#include <QDir>
#include <QRandomGenerator>
#include <QUrl>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

namespace {

std::wstring Wide(const QString &Text)
{
    return Text.toStdWString();
}

// A path as the wide file calls take it: absolute, and prefixed with \\?\ so that any length
// reaches the file system as it is. A device name (NUL.srt, CON.vtt, COM1.srt, \\.\...), which
// Windows would open as the device, is told apart first.
struct TNativePath
{
    std::wstring Path;
    bool Device = false;
    bool Pipe = false;
};

TNativePath NativePathOf(const QString &Path)
{
    TNativePath Native;
    const std::wstring Given = Wide(QDir::toNativeSeparators(Path));
    if (Given.empty() || Given.find(L'\0') != std::wstring::npos) {
        Native.Path = Given;
        return Native;
    }
    std::wstring Full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD Length
            = ::GetFullPathNameW(Given.c_str(), DWORD(Full.size()), Full.data(), nullptr);
        if (Length == 0) {
            Native.Path = Given;
            return Native;
        }
        if (Length < Full.size()) {
            Full.resize(Length);
            break;
        }
        Full.resize(Length);
    }
    if (Full.rfind(L"\\\\.\\", 0) == 0) {
        Native.Device = true;
        Native.Pipe = _wcsnicmp(Full.c_str() + 4, L"pipe\\", 5) == 0;
        Native.Path = Full;
    } else if (Full.rfind(L"\\\\?\\", 0) == 0) {
        Native.Path = Full;
    } else if (Full.rfind(L"\\\\", 0) == 0) {
        Native.Path = L"\\\\?\\UNC\\" + Full.substr(2);
    } else {
        Native.Path = L"\\\\?\\" + Full;
    }
    return Native;
}

std::wstring FolderOf(const std::wstring &NativeFileName)
{
    return NativeFileName.substr(0, NativeFileName.find_last_of(L'\\'));
}

// A file of the folder that nothing else names yet, with Attributes; INVALID_HANDLE_VALUE
// with the error code set when the folder takes none.
HANDLE CreateUniqueFile(const std::wstring &Folder, DWORD Attributes, std::wstring &Name)
{
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        Name = Folder + L"\\.sublexa-"
            + Wide(QString::number(QRandomGenerator::global()->generate(), 36));
        // Shared for deletion only: the console's stop handler can then remove it while it is
        // open.
        const HANDLE File
            = ::CreateFileW(Name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                            nullptr, CREATE_NEW, Attributes, nullptr);
        if (File != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS)
            return File;
    }
    return INVALID_HANDLE_VALUE;
}

// The hidden temporary file being written, if any: Ctrl+C, Ctrl+Break and closing the console
// remove it before the program ends. Only one file is written at a time.
wchar_t PendingName[32768];
volatile bool Pending = false;

// Ends the program itself, with the code Windows gives an interrupted program: left to the
// default handler, Wine ends it with 0, and a script would take an interrupted batch for success.
BOOL WINAPI RemovePendingFileAndExit(DWORD)
{
    if (Pending)
        ::DeleteFileW(PendingName);
    ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

void InstallInterruptHandler()
{
    static const bool Installed = ::SetConsoleCtrlHandler(RemovePendingFileAndExit, TRUE);
    Q_UNUSED(Installed);
}

void SetPending(const std::wstring &Name)
{
    InstallInterruptHandler();
    Pending = false;
    const size_t Length = qMin(Name.size(), std::size(PendingName) - 1);
    wmemcpy(PendingName, Name.c_str(), Length);
    PendingName[Length] = L'\0';
    Pending = true;
}

HANDLE AsHandle(TNativeHandle File)
{
    return reinterpret_cast<HANDLE>(File);
}

TNativeHandle FromHandle(HANDLE File)
{
    return reinterpret_cast<TNativeHandle>(File);
}

bool IsConsole(TNativeHandle File)
{
    DWORD Mode;
    return ::GetConsoleMode(AsHandle(File), &Mode) != 0;
}

} // namespace

TFileError FileErrorOf_sys(TErrorCode Code)
{
    // clang-format off
    static const struct
    {
        DWORD Code;
        TFileError Error;
    } Errors[] = {
        {ERROR_FILE_NOT_FOUND, feNotFound}, {ERROR_PATH_NOT_FOUND, fePathNotFound},
        {ERROR_INVALID_DRIVE, fePathNotFound}, {ERROR_BAD_NETPATH, fePathNotFound},
        {ERROR_ACCESS_DENIED, feAccessDenied}, {ERROR_PRIVILEGE_NOT_HELD, feAccessDenied},
        {ERROR_SHARING_VIOLATION, feInUse}, {ERROR_LOCK_VIOLATION, feInUse},
        {ERROR_USER_MAPPED_FILE, feInUse}, {ERROR_WRITE_PROTECT, feReadOnly},
        {ERROR_DISK_FULL, feDiskFull}, {ERROR_HANDLE_DISK_FULL, feDiskFull},
        {ERROR_NOT_ENOUGH_QUOTA, feQuota}, {ERROR_FILE_TOO_LARGE, feFileTooLarge},
        {ERROR_FILE_EXISTS, feFileExists}, {ERROR_ALREADY_EXISTS, feFileExists},
        {ERROR_INVALID_NAME, feInvalidName}, {ERROR_BAD_PATHNAME, feInvalidName},
        {ERROR_DIRECTORY, feInvalidName}, {ERROR_FILENAME_EXCED_RANGE, feNameTooLong},
        {ERROR_CANT_RESOLVE_FILENAME, feTooManyLinks}, {ERROR_CRC, feIo}, {ERROR_READ_FAULT, feIo},
        {ERROR_WRITE_FAULT, feIo}, {ERROR_GEN_FAILURE, feIo}, {ERROR_IO_DEVICE, feIo},
        {ERROR_NOT_ENOUGH_MEMORY, feNoMemory}, {ERROR_OUTOFMEMORY, feNoMemory},
        {ERROR_BROKEN_PIPE, feBrokenPipe}, {ERROR_NO_DATA, feBrokenPipe},
        {ERROR_TOO_MANY_OPEN_FILES, feTooManyOpenFiles}, {ERROR_NOT_READY, feNoDevice},
        {ERROR_DEV_NOT_EXIST, feNoDevice}, {ERROR_INVALID_HANDLE, feBadDescriptor},
        {ERROR_BUSY, feBusy}, {ERROR_PIPE_BUSY, feBusy}, {ERROR_OPERATION_ABORTED, feInterrupted},
        {ERROR_INVALID_FUNCTION, feNotSupported}, {ERROR_NOT_SUPPORTED, feNotSupported},
        {ERROR_CALL_NOT_IMPLEMENTED, feNotSupported}, {ERROR_NOT_SAME_DEVICE, feOtherDevice},
        {ERROR_NETNAME_DELETED, feNetwork}, {ERROR_UNEXP_NET_ERR, feNetwork},
        {ERROR_BAD_NET_NAME, feNetwork}, {ERROR_NETWORK_UNREACHABLE, feNetwork},
        {ERROR_SEM_TIMEOUT, feNetwork},
        {1295, feQuota} // ERROR_DISK_QUOTA_EXCEEDED, which MinGW's headers lack
    };
    // clang-format on
    for (const auto &[ErrorCode, Error] : Errors)
        if (ErrorCode == Code)
            return Error;
    return feOther;
}

// Windows' texts of its codes are in the system's language: only the number is shown.
QByteArray ErrorSymbol_sys(TErrorCode)
{
    return {};
}

uint SystemCodePage()
{
    return ::GetACP();
}

TAnsiCodePage LoadCodePage(uint CodePage)
{
    return TAnsiCodePage(CodePage, [CodePage](QByteArrayView Bytes) {
        wchar_t Text[4];
        const int Length = ::MultiByteToWideChar(CodePage, 0, Bytes.data(), int(Bytes.size()), Text,
                                                 int(std::size(Text)));
        return QString::fromWCharArray(Text, Length);
    });
}

// Windows runs the calls on one file one after the other: a flush in a thread of its own would
// hold up the writing.
const bool FlushesBehind_sys = false;

bool IsPathSeparator(QChar C)
{
    return C == u'\\' || C == u'/' || C == u':';
}

QString LocalFileName(const QUrl &Url)
{
    return Url.isLocalFile() ? QDir::toNativeSeparators(Url.toLocalFile()) : Url.toString();
}

// The command line as the system has it, in UTF-16, not as the C runtime read it into the ANSI
// code page.
QStringList ProgramArguments(int, char *[])
{
    QStringList Arguments;
    int Count = 0;
    if (wchar_t **Words = ::CommandLineToArgvW(::GetCommandLineW(), &Count)) {
        for (int I = 1; I < Count; ++I)
            Arguments << QString::fromWCharArray(Words[I]);
        ::LocalFree(Words);
    }
    return Arguments;
}

bool NameTaken(const QString &FileName)
{
    const TNativePath Native = NativePathOf(FileName);
    return Native.Device || ::GetFileAttributesW(Native.Path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Files

TNativeHandle StandardHandle_sys(TStandardStream Stream)
{
    return FromHandle(::GetStdHandle(Stream == ssOutput      ? STD_OUTPUT_HANDLE
                                         : Stream == ssError ? STD_ERROR_HANDLE
                                                             : STD_INPUT_HANDLE));
}

// Removed by the system when it is closed, however the program ends.
TNativeHandle OpenScratchFile_sys(TErrorCode &Error)
{
    wchar_t Folder[MAX_PATH + 1];
    const DWORD Length = ::GetTempPathW(MAX_PATH + 1, Folder);
    if (Length == 0 || Length > MAX_PATH) {
        Error = ::GetLastError();
        return NoHandle;
    }
    std::wstring Name;
    const HANDLE File = CreateUniqueFile(
        std::wstring(Folder, Length - 1),
        FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, Name);
    Error = File == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
    return FromHandle(File);
}

void CloseFile_sys(TNativeHandle File)
{
    ::CloseHandle(AsHandle(File));
}

TErrorCode ReadFileAt_sys(TNativeHandle File, qint64 Offset, char *Data, qsizetype Size,
                          qsizetype &Got)
{
    OVERLAPPED At = {};
    At.Offset = DWORD(quint64(Offset));
    At.OffsetHigh = DWORD(quint64(Offset) >> 32);
    DWORD Read = 0;
    if (!::ReadFile(AsHandle(File), Data, DWORD(Size), &Read, &At)
        && ::GetLastError() != ERROR_HANDLE_EOF)
        return ::GetLastError();
    Got = Read;
    return 0;
}

TErrorCode ReadOn_sys(TNativeHandle File, char *Data, qsizetype Size, qsizetype &Got)
{
    DWORD Read = 0;
    if (!::ReadFile(AsHandle(File), Data, DWORD(Size), &Read, nullptr)) {
        const DWORD ErrorCode = ::GetLastError();
        if (ErrorCode != ERROR_BROKEN_PIPE && ErrorCode != ERROR_HANDLE_EOF)
            return ErrorCode;
        Read = 0; // a pipe whose writer has gone has ended
    }
    Got = Read;
    return 0;
}

TErrorCode WriteOn_sys(TNativeHandle File, const char *Data, qsizetype Size, qsizetype &Put)
{
    DWORD Written = 0;
    if (!::WriteFile(AsHandle(File), Data, DWORD(Size), &Written, nullptr))
        return ::GetLastError();
    Put = Written;
    return 0;
}

TErrorCode Rewind_sys(TNativeHandle File)
{
    return ::SetFilePointerEx(AsHandle(File), LARGE_INTEGER {}, nullptr, FILE_BEGIN)
        ? 0
        : ::GetLastError();
}

TErrorCode Truncate_sys(TNativeHandle File)
{
    if (const TErrorCode Code = Rewind_sys(File))
        return Code;
    return ::SetEndOfFile(AsHandle(File)) ? 0 : ::GetLastError();
}

TErrorCode SyncData_sys(TNativeHandle File)
{
    return ::FlushFileBuffers(AsHandle(File)) ? 0 : ::GetLastError();
}

void RemovePendingFile_sys()
{
    if (Pending)
        ::DeleteFileW(PendingName);
    Pending = false;
}

// The devices' names (NUL.srt, CON.vtt, \\.\...) are told apart by their names alone.
TErrorCode KindOfName_sys(const QString &FileName, TFileKind &Kind)
{
    const TNativePath Native = NativePathOf(FileName);
    if (Native.Device) {
        Kind = Native.Pipe ? fkPipe : fkDevice;
        return 0;
    }
    const DWORD Attributes = ::GetFileAttributesW(Native.Path.c_str());
    if (Attributes == INVALID_FILE_ATTRIBUTES)
        return ::GetLastError();
    Kind = Attributes & FILE_ATTRIBUTE_DIRECTORY ? fkFolder : fkRegular;
    return 0;
}

// Shared for reading only: no other program can write it meanwhile.
TErrorCode OpenToRead_sys(const QString &FileName, TNativeHandle &File)
{
    const HANDLE Opened
        = ::CreateFileW(NativePathOf(FileName).Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (Opened == INVALID_HANDLE_VALUE)
        return ::GetLastError();
    File = FromHandle(Opened);
    return 0;
}

TErrorCode KindOfFile_sys(TNativeHandle File, TFileKind &Kind)
{
    const DWORD Type = ::GetFileType(AsHandle(File));
    Kind = Type == FILE_TYPE_DISK ? fkRegular : Type == FILE_TYPE_PIPE ? fkPipe : fkDevice;
    return 0;
}

// New files

// A hidden temporary file beside the output: Windows has no file without a name.
TErrorCode TNewFile::TPrivate::Create_sys(const QString &Path)
{
    std::wstring Name;
    const HANDLE Created
        = CreateUniqueFile(FolderOf(NativePathOf(Path).Path), FILE_ATTRIBUTE_HIDDEN, Name);
    if (Created == INVALID_HANDLE_VALUE) {
        const DWORD ErrorCode = ::GetLastError();
        return ErrorCode == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : ErrorCode;
    }
    File = FromHandle(Created);
    Hidden = true;
    SetPending(Name);
    return 0;
}

TErrorCode TNewFile::TPrivate::NameError_sys(const QString &FileName)
{
    return NativePathOf(FileName).Device ? ERROR_FILE_EXISTS : 0;
}

// Checked, closed, then moved under its name.
TErrorCode TNewFile::TPrivate::Name_sys(const QString &FileName)
{
    const TNativePath Target = NativePathOf(FileName);
    // A name longer than the file system takes is told as such, not as whatever the move says.
    DWORD LongestName = 0;
    const std::wstring::size_type Slash = Target.Path.find_last_of(L'\\');
    if (::GetVolumeInformationByHandleW(AsHandle(File), nullptr, 0, nullptr, &LongestName, nullptr,
                                        nullptr, 0)
        && Target.Path.size() - Slash - 1 > LongestName)
        return ERROR_FILENAME_EXCED_RANGE;
    // Its attributes are the output's, not hidden.
    FILE_BASIC_INFO Basic = {};
    Basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!::SetFileInformationByHandle(AsHandle(File), FileBasicInfo, &Basic, sizeof Basic))
        return ::GetLastError();
    if (!::CloseHandle(AsHandle(std::exchange(File, NoHandle))))
        return ::GetLastError();
    // Without MOVEFILE_REPLACE_EXISTING a taken name is refused; MOVEFILE_WRITE_THROUGH returns
    // once the new name is on the disk.
    if (!::MoveFileExW(PendingName, Target.Path.c_str(), MOVEFILE_WRITE_THROUGH))
        return ::GetLastError();
    Pending = Hidden = false;
    return 0;
}

// The move wrote the name through.
TErrorCode TNewFile::TPrivate::SyncName_sys(const QString &)
{
    return 0;
}

void Unname_sys(const QString &FileName)
{
    ::DeleteFileW(NativePathOf(FileName).Path.c_str());
}

// Standard streams

// The streams are written with WriteFile and WriteConsoleW, which translate nothing, and a closed
// pipe is a failed write; a stop from the console removes the pending file.
void PrepareStandardStreams()
{
    InstallInterruptHandler();
}

bool IsTerminal(TStandardStream Stream)
{
    return IsConsole(StandardHandle_sys(Stream));
}

TErrorCode WriteStandard(TStandardStream Stream, const QString &Text)
{
    const TNativeHandle Handle = StandardHandle_sys(Stream);
    if (!IsConsole(Handle)) {
        // Text files and pipes on Windows end their lines with CR LF.
        const QByteArray Bytes = QString(Text).replace(u'\n', QStringLiteral("\r\n")).toUtf8();
        return WriteFully(Handle, Bytes.constData(), Bytes.size());
    }
    // A console shows UTF-16 whatever its code page.
    const auto *Data = reinterpret_cast<const wchar_t *>(Text.utf16());
    for (qsizetype Left = Text.size(); Left > 0;) {
        DWORD Put = 0;
        if (!::WriteConsoleW(AsHandle(Handle), Data, DWORD(qMin(Left, qsizetype(8192))), &Put,
                             nullptr))
            return ::GetLastError();
        Data += Put;
        Left -= Put;
    }
    return 0;
}

bool ReadTerminalLine(QString &Line)
{
    const HANDLE Input = AsHandle(StandardHandle_sys(ssInput));
    Line.clear();
    for (;;) {
        wchar_t Buffer[256];
        DWORD Got = 0;
        if (!::ReadConsoleW(Input, Buffer, DWORD(std::size(Buffer)), &Got, nullptr) || Got == 0)
            return false;
        Line += QString::fromWCharArray(Buffer, Got);
        if (Line.startsWith(u'\x1A')) // Ctrl+Z, the console's end of input
            return false;
        if (Line.endsWith(u'\n')) {
            Line.chop(Line.endsWith(QStringLiteral("\r\n")) ? 2 : 1);
            return true;
        }
    }
}
