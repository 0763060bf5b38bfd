#include "uFileSystem.h"
#include "uErrors.h"
#include "uMessages.h"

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
        const DWORD Length = ::GetFullPathNameW(Given.c_str(), DWORD(Full.size()), Full.data(),
                                                nullptr);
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

// Writes all of Data, however many calls it takes; 0, or the error code of the failure.
DWORD WriteFully(HANDLE File, const char *Data, qsizetype Size)
{
    while (Size > 0) {
        DWORD Put = 0;
        if (!::WriteFile(File, Data, DWORD(qMin(Size, qsizetype(1) << 30)), &Put, nullptr))
            return ::GetLastError();
        Data += Put;
        Size -= Put;
    }
    return 0;
}

// Copies what From holds from where it stands to its end into To; 0, or the error code of the
// failure. A pipe whose writer has gone has ended.
DWORD CopyToEnd(HANDLE From, HANDLE To)
{
    QByteArray Block(1 << 20, Qt::Uninitialized);
    for (;;) {
        DWORD Got = 0;
        if (!::ReadFile(From, Block.data(), DWORD(Block.size()), &Got, nullptr)) {
            const DWORD ErrorCode = ::GetLastError();
            return ErrorCode == ERROR_BROKEN_PIPE || ErrorCode == ERROR_HANDLE_EOF ? 0 : ErrorCode;
        }
        if (Got == 0)
            return 0;
        if (const DWORD ErrorCode = WriteFully(To, Block.constData(), Got))
            return ErrorCode;
    }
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
        const HANDLE File = ::CreateFileW(Name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                          FILE_SHARE_DELETE, nullptr, CREATE_NEW, Attributes,
                                          nullptr);
        if (File != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS)
            return File;
    }
    return INVALID_HANDLE_VALUE;
}

// A file in the temporary folder, gone when it is closed, however the program ends.
HANDLE CreateScratchFile(DWORD &ErrorCode)
{
    wchar_t Folder[MAX_PATH + 1];
    const DWORD Length = ::GetTempPathW(MAX_PATH + 1, Folder);
    if (Length == 0 || Length > MAX_PATH) {
        ErrorCode = ::GetLastError();
        return INVALID_HANDLE_VALUE;
    }
    std::wstring Name;
    const HANDLE File
        = CreateUniqueFile(std::wstring(Folder, Length - 1), FILE_ATTRIBUTE_TEMPORARY
                               | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                           Name);
    ErrorCode = File == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
    return File;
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

HANDLE StandardHandle(TStandardStream Stream)
{
    return ::GetStdHandle(Stream == ssOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool IsConsole(HANDLE Handle)
{
    DWORD Mode;
    return ::GetConsoleMode(Handle, &Mode) != 0;
}

} // namespace

TSystemError TSystemError::Last()
{
    return TSystemError(::GetLastError());
}

QString TSystemError::Text() const
{
    static const struct
    {
        DWORD Code;
        const QString &Text;
    } Texts[] = {
        {ERROR_FILE_NOT_FOUND, SErrorNotFound},
        {ERROR_PATH_NOT_FOUND, SErrorPathNotFound},
        {ERROR_INVALID_DRIVE, SErrorPathNotFound},
        {ERROR_BAD_NETPATH, SErrorPathNotFound},
        {ERROR_ACCESS_DENIED, SErrorAccessDenied},
        {ERROR_PRIVILEGE_NOT_HELD, SErrorAccessDenied},
        {ERROR_SHARING_VIOLATION, SErrorInUse},
        {ERROR_LOCK_VIOLATION, SErrorInUse},
        {ERROR_USER_MAPPED_FILE, SErrorInUse},
        {ERROR_WRITE_PROTECT, SErrorReadOnly},
        {ERROR_DISK_FULL, SErrorDiskFull},
        {ERROR_HANDLE_DISK_FULL, SErrorDiskFull},
        {1295, SErrorQuota}, // ERROR_DISK_QUOTA_EXCEEDED, which MinGW's headers lack
        {ERROR_NOT_ENOUGH_QUOTA, SErrorQuota},
        {ERROR_FILE_TOO_LARGE, SErrorFileTooLarge},
        {ERROR_FILE_EXISTS, SErrorFileExists},
        {ERROR_ALREADY_EXISTS, SErrorFileExists},
        {ERROR_INVALID_NAME, SErrorInvalidName},
        {ERROR_BAD_PATHNAME, SErrorInvalidName},
        {ERROR_DIRECTORY, SErrorInvalidName},
        {ERROR_FILENAME_EXCED_RANGE, SErrorNameTooLong},
        {ERROR_CANT_RESOLVE_FILENAME, SErrorTooManyLinks},
        {ERROR_CRC, SErrorIo},
        {ERROR_READ_FAULT, SErrorIo},
        {ERROR_WRITE_FAULT, SErrorIo},
        {ERROR_GEN_FAILURE, SErrorIo},
        {ERROR_IO_DEVICE, SErrorIo},
        {ERROR_NOT_ENOUGH_MEMORY, SErrorNoMemory},
        {ERROR_OUTOFMEMORY, SErrorNoMemory},
        {ERROR_BROKEN_PIPE, SErrorBrokenPipe},
        {ERROR_NO_DATA, SErrorBrokenPipe},
        {ERROR_TOO_MANY_OPEN_FILES, SErrorTooManyOpenFiles},
        {ERROR_NOT_READY, SErrorNoDevice},
        {ERROR_DEV_NOT_EXIST, SErrorNoDevice},
        {ERROR_INVALID_HANDLE, SErrorBadDescriptor},
        {ERROR_BUSY, SErrorBusy},
        {ERROR_PIPE_BUSY, SErrorBusy},
        {ERROR_OPERATION_ABORTED, SErrorInterrupted},
        {ERROR_INVALID_FUNCTION, SErrorNotSupported},
        {ERROR_NOT_SUPPORTED, SErrorNotSupported},
        {ERROR_CALL_NOT_IMPLEMENTED, SErrorNotSupported},
        {ERROR_NOT_SAME_DEVICE, SErrorOtherDevice},
        {ERROR_NETNAME_DELETED, SErrorNetwork},
        {ERROR_UNEXP_NET_ERR, SErrorNetwork},
        {ERROR_BAD_NET_NAME, SErrorNetwork},
        {ERROR_NETWORK_UNREACHABLE, SErrorNetwork},
        {ERROR_SEM_TIMEOUT, SErrorNetwork},
    };
    for (const auto &[Code, Text] : Texts)
        if (Code == FCode)
            return Text;
    // The system's own texts are in the system's language, which need not be French.
    return SErrorOtherNumber.arg(FCode);
}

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

const TAnsiCodePage &AnsiCodePage()
{
    static const TAnsiCodePage CodePage = LoadCodePage(::GetACP());
    return CodePage;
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

// Source files

struct TSourceFile::TPrivate
{
    TPrivate(HANDLE File, const QString &Name) : File(File), Name(Name) { }
    TPrivate(const TPrivate &) = delete;
    ~TPrivate() { ::CloseHandle(File); }
    HANDLE File;
    QString Name;
};

TSourceFile::TSourceFile() = default;
TSourceFile::TSourceFile(TSourceFile &&) noexcept = default;
TSourceFile &TSourceFile::operator=(TSourceFile &&) noexcept = default;
TSourceFile::~TSourceFile() = default;

TSourceFile TSourceFile::Open(const QString &FileName)
{
    auto Fail = [&](const QString &Reason) {
        throw EFOpenError(SCannotOpen.arg(FileName, Reason));
    };
    const TNativePath Native = NativePathOf(FileName);
    // Looked at before opening: a device may act on being opened, a pipe may wait.
    if (Native.Device)
        Fail(Native.Pipe ? SErrorIsPipe : SErrorIsDevice);
    const DWORD Attributes = ::GetFileAttributesW(Native.Path.c_str());
    if (Attributes == INVALID_FILE_ATTRIBUTES)
        Fail(TSystemError::Last().Text());
    if (Attributes & FILE_ATTRIBUTE_DIRECTORY)
        Fail(SErrorIsFolder);
    const HANDLE File
        = ::CreateFileW(Native.Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (File == INVALID_HANDLE_VALUE)
        Fail(TSystemError::Last().Text());
    TSourceFile Source;
    Source.FPrivate = std::make_unique<TPrivate>(File, FileName);
    if (const DWORD Type = ::GetFileType(File); Type != FILE_TYPE_DISK)
        Fail(Type == FILE_TYPE_PIPE ? SErrorIsPipe : SErrorIsDevice);
    return Source;
}

TSourceFile TSourceFile::StageStandardInput(const QString &DisplayName)
{
    auto Fail = [&](DWORD ErrorCode) {
        throw EFOpenError(SCannotOpen.arg(DisplayName, TSystemError(ErrorCode).Text()));
    };
    DWORD ErrorCode = 0;
    const HANDLE File = CreateScratchFile(ErrorCode);
    if (File == INVALID_HANDLE_VALUE)
        Fail(ErrorCode);
    TSourceFile Source;
    Source.FPrivate = std::make_unique<TPrivate>(File, DisplayName);
    if (const DWORD ErrorCode = CopyToEnd(::GetStdHandle(STD_INPUT_HANDLE), File))
        Fail(ErrorCode);
    return Source;
}

qsizetype TSourceFile::ReadAt(qint64 Offset, char *Data, qsizetype Size) const
{
    qsizetype Total = 0;
    while (Total < Size) {
        OVERLAPPED At = {};
        At.Offset = DWORD(quint64(Offset + Total));
        At.OffsetHigh = DWORD(quint64(Offset + Total) >> 32);
        DWORD Got = 0;
        if (!::ReadFile(FPrivate->File, Data + Total, DWORD(qMin(Size - Total, qsizetype(1) << 30)),
                        &Got, &At)) {
            if (::GetLastError() == ERROR_HANDLE_EOF)
                break;
            throw EFOpenError(SCannotOpen.arg(FPrivate->Name, TSystemError::Last().Text()));
        }
        if (Got == 0)
            break;
        Total += Got;
    }
    return Total;
}

// New files

struct TNewFile::TPrivate
{
    TPrivate() = default;
    TPrivate(const TPrivate &) = delete;
    ~TPrivate();
    [[noreturn]] void Fail(DWORD ErrorCode) const;

    QString FileName;
    std::wstring TemporaryName; // while it is only that
    HANDLE File = INVALID_HANDLE_VALUE;
    DWORD Error = 0; // the first failure
};

TNewFile::TNewFile(std::unique_ptr<TPrivate> Private) : FPrivate(std::move(Private)) { }
TNewFile::TNewFile(TNewFile &&) noexcept = default;
TNewFile &TNewFile::operator=(TNewFile &&) noexcept = default;
TNewFile::~TNewFile() = default;

TNewFile::TPrivate::~TPrivate()
{
    if (File != INVALID_HANDLE_VALUE)
        ::CloseHandle(File);
    if (!TemporaryName.empty()) {
        ::DeleteFileW(TemporaryName.c_str());
        Pending = false;
    }
}

// A hidden temporary file beside the output: Windows has no file without a name.
TNewFile TNewFile::Beside(const QString &Path)
{
    auto Private = std::make_unique<TPrivate>();
    Private->FileName = Path;
    const TNativePath Native = NativePathOf(Path);
    std::wstring Name;
    Private->File = CreateUniqueFile(FolderOf(Native.Path), FILE_ATTRIBUTE_HIDDEN, Name);
    if (Private->File == INVALID_HANDLE_VALUE) {
        const DWORD ErrorCode = ::GetLastError();
        Private->Error = ErrorCode == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : ErrorCode;
    } else {
        Private->TemporaryName = Name;
        SetPending(Name);
    }
    return TNewFile(std::move(Private));
}

TNewFile TNewFile::ForStandardOutput()
{
    auto Private = std::make_unique<TPrivate>();
    Private->File = CreateScratchFile(Private->Error);
    return TNewFile(std::move(Private));
}

void TNewFile::Write(const char *Data, qsizetype Size)
{
    if (FPrivate->Error == 0)
        FPrivate->Error = WriteFully(FPrivate->File, Data, Size);
}

void TNewFile::Clear()
{
    TPrivate &D = *FPrivate;
    if (D.Error == 0
        && (!::SetFilePointerEx(D.File, LARGE_INTEGER {}, nullptr, FILE_BEGIN)
            || !::SetEndOfFile(D.File)))
        D.Error = ::GetLastError();
}

void TNewFile::SendToStandardOutput()
{
    TPrivate &D = *FPrivate;
    if (D.Error == 0 && !::SetFilePointerEx(D.File, LARGE_INTEGER {}, nullptr, FILE_BEGIN))
        D.Error = ::GetLastError();
    if (D.Error == 0)
        D.Error = CopyToEnd(D.File, ::GetStdHandle(STD_OUTPUT_HANDLE));
    if (D.Error != 0)
        throw EFCreateError(SCannotWriteOutput.arg(TSystemError(D.Error).Text()));
}

void TNewFile::Commit(const QString &FileName)
{
    TPrivate &D = *FPrivate;
    D.FileName = FileName;
    const TNativePath Native = NativePathOf(FileName);
    if (Native.Device)
        D.Fail(ERROR_FILE_EXISTS);
    if (D.Error != 0)
        D.Fail(D.Error);
    // The data reaches the disk before the name does: after a power cut the output is either
    // whole or absent, never empty. Its attributes are the output's, not hidden.
    // A name longer than the file system takes is told as such, not as whatever the move says.
    DWORD LongestName = 0;
    const std::wstring::size_type Slash = Native.Path.find_last_of(L'\\');
    if (::GetVolumeInformationByHandleW(D.File, nullptr, 0, nullptr, &LongestName, nullptr,
                                        nullptr, 0)
        && Native.Path.size() - Slash - 1 > LongestName)
        D.Fail(ERROR_FILENAME_EXCED_RANGE);
    FILE_BASIC_INFO Basic = {};
    Basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!::FlushFileBuffers(D.File)
        || !::SetFileInformationByHandle(D.File, FileBasicInfo, &Basic, sizeof Basic))
        D.Fail(::GetLastError());
    const HANDLE File = std::exchange(D.File, INVALID_HANDLE_VALUE);
    if (!::CloseHandle(File))
        D.Fail(::GetLastError());
    // Without MOVEFILE_REPLACE_EXISTING a taken name is refused; MOVEFILE_WRITE_THROUGH returns
    // once the new name is on the disk.
    if (!::MoveFileExW(D.TemporaryName.c_str(), Native.Path.c_str(), MOVEFILE_WRITE_THROUGH))
        D.Fail(::GetLastError());
    D.TemporaryName.clear();
    Pending = false;
}

void TNewFile::TPrivate::Fail(DWORD ErrorCode) const
{
    throw EFCreateError(SCannotCreate.arg(FileName, TSystemError(ErrorCode).Text()));
}

// Standard streams

// Nothing to do: the streams are written with WriteFile and WriteConsoleW, which translate
// nothing, and a closed pipe is a failed write.
void PrepareStandardStreams()
{
    InstallInterruptHandler();
}

bool IsTerminal(TStandardStream Stream)
{
    return IsConsole(StandardHandle(Stream));
}

bool StandardInputIsTerminal()
{
    return IsConsole(::GetStdHandle(STD_INPUT_HANDLE));
}

std::optional<TSystemError> WriteStandard(TStandardStream Stream, const QString &Text)
{
    const HANDLE Handle = StandardHandle(Stream);
    if (!IsConsole(Handle)) {
        // Text files and pipes on Windows end their lines with CR LF.
        const QByteArray Bytes = QString(Text).replace(u'\n', QStringLiteral("\r\n")).toUtf8();
        if (const DWORD ErrorCode = WriteFully(Handle, Bytes.constData(), Bytes.size()))
            return TSystemError(ErrorCode);
        return std::nullopt;
    }
    // A console shows UTF-16 whatever its code page.
    const auto *Data = reinterpret_cast<const wchar_t *>(Text.utf16());
    for (qsizetype Left = Text.size(); Left > 0;) {
        DWORD Put = 0;
        if (!::WriteConsoleW(Handle, Data, DWORD(qMin(Left, qsizetype(8192))), &Put, nullptr))
            return TSystemError::Last();
        Data += Put;
        Left -= Put;
    }
    return std::nullopt;
}

bool ReadTerminalLine(QString &Line)
{
    const HANDLE Input = ::GetStdHandle(STD_INPUT_HANDLE);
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
