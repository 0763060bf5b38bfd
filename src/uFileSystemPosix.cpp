#include "uFileSystem.h"
#include "uEncoding.h"
#include "uErrors.h"
#include "uMessages.h"

#include <QStringDecoder>
#include <QUrl>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// File names as the system has them, to and from text without loss: bytes that are not UTF-8
// (an old Latin-1 archive's "\xE9pisode.srt") become the lone surrogates U+DC80 to U+DCFF and back,
// so a name always leads to the very file it came from. A text that no file name gives (a NUL, any
// other lone surrogate) encodes to a null QByteArray.
QString DecodeFileName(QByteArrayView NativeName)
{
    QString Name;
    for (;;) {
        const qsizetype Invalid = FindInvalidUtf8(NativeName);
        if (Invalid < 0)
            return Name + QString::fromUtf8(NativeName);
        Name += QString::fromUtf8(NativeName.first(Invalid));
        Name += QChar(0xDC00 + uchar(NativeName[Invalid]));
        NativeName = NativeName.sliced(Invalid + 1);
    }
}

QByteArray EncodeFileName(const QString &FileName)
{
    QByteArray Name;
    qsizetype Start = 0;
    for (qsizetype I = 0; I < FileName.size(); ++I) {
        const QChar C = FileName[I];
        if (C.isNull())
            return {};
        if (C.isHighSurrogate() && I + 1 < FileName.size() && FileName[I + 1].isLowSurrogate()) {
            ++I;
        } else if (C.isSurrogate()) {
            if (C.unicode() < 0xDC80 || C.unicode() > 0xDCFF)
                return {};
            Name += QStringView(FileName).sliced(Start, I - Start).toUtf8();
            Name += char(C.unicode() - 0xDC00);
            Start = I + 1;
        }
    }
    Name += QStringView(FileName).sliced(Start).toUtf8();
    if (Name.isNull())
        Name = QByteArray("", 0);
    return Name;
}

QByteArray FolderOf(const QByteArray &NativeFileName)
{
    qsizetype Slash = NativeFileName.lastIndexOf('/');
    if (Slash < 0)
        return QByteArrayLiteral(".");
    return Slash == 0 ? QByteArrayLiteral("/") : NativeFileName.left(Slash);
}

QString NotARegularFileText(mode_t Mode)
{
    if (S_ISDIR(Mode))
        return SErrorIsFolder;
    if (S_ISFIFO(Mode))
        return SErrorIsPipe;
    if (S_ISSOCK(Mode))
        return SErrorIsSocket;
    return SErrorIsDevice;
}

// Writes all of Data, however many calls it takes; 0, or the errno value of the failure.
int WriteFully(int Fd, const char *Data, qsizetype Size)
{
    while (Size > 0) {
        const ssize_t Put = ::write(Fd, Data, size_t(qMin(Size, qsizetype(1) << 30)));
        if (Put < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        Data += Put;
        Size -= Put;
    }
    return 0;
}

// Copies what From holds from where it stands to its end into To; 0, or the errno value of the
// failure.
int CopyToEnd(int From, int To)
{
    QByteArray Block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t Got = ::read(From, Block.data(), size_t(Block.size()));
        if (Got == 0)
            return 0;
        if (Got < 0 && errno == EINTR)
            continue;
        if (const int ErrorCode = Got < 0 ? errno : WriteFully(To, Block.constData(), Got))
            return ErrorCode;
    }
}

// A file of the temporary folder without a name, gone with the program however it ends: its
// descriptor, or -1 with errno set.
int OpenScratchFile()
{
    FILE *Scratch = std::tmpfile();
    if (!Scratch)
        return -1;
    const int Fd = ::dup(::fileno(Scratch));
    const int ErrorCode = errno;
    std::fclose(Scratch);
    errno = ErrorCode;
    return Fd;
}

// The hidden temporary file being written, if any: the signals that end a program remove it
// first. Only one file is written at a time.
char *volatile PendingName = nullptr;

extern "C" void RemovePendingFileAndEnd(int Signal)
{
    if (char *Name = PendingName)
        ::unlink(Name);
    ::raise(Signal); // delivered once the handler returns, with the default action again
}

void RemovePendingFileOnSignals()
{
    static bool Installed = false;
    if (Installed)
        return;
    Installed = true;
    for (int Signal : {SIGHUP, SIGINT, SIGTERM, SIGXFSZ}) {
        struct sigaction Old;
        // A signal ignored (nohup) or handled by the host stays as it is.
        if (::sigaction(Signal, nullptr, &Old) != 0 || Old.sa_handler != SIG_DFL)
            continue;
        struct sigaction New = {};
        New.sa_handler = RemovePendingFileAndEnd;
        New.sa_flags = SA_RESETHAND;
        sigemptyset(&New.sa_mask);
        ::sigaction(Signal, &New, nullptr);
    }
}

// The ANSI code page Windows gives a locale's language (and, for Chinese and Serbian, its
// territory or script), as in Windows' own locale tables.
uint CodePageOfLocale(QByteArrayView Locale)
{
    qsizetype End = 0;
    while (End < Locale.size() && Locale[End] != '_' && Locale[End] != '.' && Locale[End] != '@')
        ++End;
    const QByteArrayView Language = Locale.first(End);
    const QByteArrayView Rest = Locale.sliced(End);
    if (Language == "zh")
        return Rest.startsWith("_TW") || Rest.startsWith("_HK") || Rest.startsWith("_MO") ? 950
                                                                                          : 936;
    if (Language == "sr")
        return Rest.contains("@latin") ? 1250 : 1251;
    static const struct
    {
        uint CodePage;
        const char *Languages; // each between spaces
    } CodePages[] = {
        {874, " th "},
        {932, " ja "},
        {949, " ko "},
        {1250, " bs cs hr hu pl ro sk sl sq tk "},
        {1251, " ba be bg kk ky mk mn ru sah tg tt uk "},
        {1253, " el "},
        {1254, " az tr uz "},
        {1255, " he "},
        {1256, " ar fa ug ur "},
        {1257, " et lt lv "},
        {1258, " vi "},
    };
    const QByteArray Word = ' ' + Language.toByteArray() + ' ';
    for (const auto &[CodePage, Languages] : CodePages)
        if (QByteArrayView(Languages).contains(Word))
            return CodePage;
    return 1252;
}

} // namespace

TSystemError TSystemError::Last()
{
    return TSystemError(errno);
}

QString TSystemError::Text() const
{
    static const struct
    {
        int Code;
        const QString &Text;
    } Texts[] = {
        {ENOENT, SErrorNotFound}, {ENOTDIR, SErrorPathNotFound}, {EACCES, SErrorAccessDenied},
        {EPERM, SErrorAccessDenied}, {EISDIR, SErrorIsFolder}, {ENOSPC, SErrorDiskFull},
        {EFBIG, SErrorFileTooLarge}, {EOVERFLOW, SErrorFileTooLarge}, {EEXIST, SErrorFileExists},
        {EINVAL, SErrorInvalidName}, {EILSEQ, SErrorInvalidName}, {ENAMETOOLONG, SErrorNameTooLong},
        {EROFS, SErrorReadOnly}, {ELOOP, SErrorTooManyLinks}, {EIO, SErrorIo},
        {EDQUOT, SErrorQuota}, {ENOMEM, SErrorNoMemory}, {EPIPE, SErrorBrokenPipe},
        {EMFILE, SErrorTooManyOpenFiles}, {ENFILE, SErrorTooManyOpenFiles}, {ENXIO, SErrorNoDevice},
        {ENODEV, SErrorNoDevice}, {ENOMEDIUM, SErrorNoDevice}, {EBADF, SErrorBadDescriptor},
        {EBUSY, SErrorBusy}, {ETXTBSY, SErrorBusy}, {EAGAIN, SErrorTryAgain},
        {EINTR, SErrorInterrupted}, {EOPNOTSUPP, SErrorNotSupported}, {ENOSYS, SErrorNotSupported},
        {ENOTTY, SErrorNotSupported}, {ESPIPE, SErrorNotSupported}, {EXDEV, SErrorOtherDevice},
        {EMLINK, SErrorTooManyLinksToFile}, {ESTALE, SErrorNetwork}, {ENOTCONN, SErrorNetwork},
        {ECONNRESET, SErrorNetwork}, {ECONNABORTED, SErrorNetwork}, {ETIMEDOUT, SErrorNetwork},
        {EHOSTDOWN, SErrorNetwork}, {EHOSTUNREACH, SErrorNetwork}, {ENETDOWN, SErrorNetwork},
        {ENETUNREACH, SErrorNetwork}
    };
    for (const auto &[Code, Text] : Texts)
        if (Code == FCode)
            return Text;
    // The system's own texts are English: only the symbol of the error is shown.
#ifdef __GLIBC__
    if (const char *Name = ::strerrorname_np(int(FCode)))
        return SErrorOther.arg(FCode).arg(QLatin1StringView(Name));
#endif
    return SErrorOtherNumber.arg(FCode);
}

bool IsPathSeparator(QChar C)
{
    return C == u'/';
}

// A URL holds the name's bytes percent-encoded, and toLocalFile() would read them as UTF-8,
// turning a Latin-1 name into another one.
QString LocalFileName(const QUrl &Url)
{
    if (!Url.isLocalFile())
        return Url.toString();
    return DecodeFileName(
        QByteArray::fromPercentEncoding(Url.path(QUrl::FullyEncoded).toLatin1()));
}

QStringList ProgramArguments(int argc, char *argv[])
{
    QStringList Arguments;
    for (int I = 1; I < argc; ++I)
        Arguments << DecodeFileName(argv[I]);
    return Arguments;
}

bool NameTaken(const QString &FileName)
{
    const QByteArray Name = EncodeFileName(FileName);
    struct stat Info;
    return !Name.isNull() && ::lstat(Name.constData(), &Info) == 0;
}

const TAnsiCodePage &AnsiCodePage()
{
    static const TAnsiCodePage CodePage = LoadCodePage([] {
        for (const char *Variable : {"LC_ALL", "LC_CTYPE", "LANG"})
            if (const char *Locale = std::getenv(Variable); Locale && *Locale)
                return CodePageOfLocale(Locale);
        return 1252u;
    }());
    return CodePage;
}

// Qt reads Windows' code pages through ICU, whose windows-932 is IBM's table: for the bytes where
// that differs, Windows' own.
TAnsiCodePage LoadCodePage(uint CodePage)
{
    static const struct
    {
        uchar Byte;
        char16_t Code;
    } Windows932[] = {{0x1A, 0x1A},   {0x1C, 0x1C},   {0x7F, 0x7F},   {0x80, 0x80},
                      {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}};
    QStringDecoder Decoder(("windows-" + QByteArray::number(CodePage)).constData(),
                           QStringConverter::Flag::Stateless);
    return TAnsiCodePage(CodePage, [&](QByteArrayView Bytes) -> QString {
        if (CodePage == 932 && Bytes.size() == 1)
            for (const auto &[Byte, Code] : Windows932)
                if (uchar(Bytes[0]) == Byte)
                    return QString(QChar(Code));
        return Decoder.isValid() ? QString(Decoder.decode(Bytes)) : QString::fromLatin1(Bytes);
    });
}

// Source files

struct TSourceFile::TPrivate
{
    TPrivate(int Fd, const QString &Name) : Fd(Fd), Name(Name) { }
    TPrivate(const TPrivate &) = delete;
    ~TPrivate()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    int Fd;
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
    const QByteArray Name = EncodeFileName(FileName);
    if (Name.isNull())
        Fail(SErrorInvalidName);
    // Looked at before opening: opening a pipe waits for a writer, a device may act on it.
    struct stat Info;
    if (::stat(Name.constData(), &Info) != 0)
        Fail(TSystemError::Last().Text());
    if (!S_ISREG(Info.st_mode))
        Fail(NotARegularFileText(Info.st_mode));
    // Without waiting, in case it was replaced by something else in the meantime.
    const int Fd = ::open(Name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Fd < 0)
        Fail(TSystemError::Last().Text());
    if (::fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode)) {
        const QString Reason = S_ISREG(Info.st_mode) ? TSystemError::Last().Text()
                                                     : NotARegularFileText(Info.st_mode);
        ::close(Fd);
        Fail(Reason);
    }
    TSourceFile File;
    File.FPrivate = std::make_unique<TPrivate>(Fd, FileName);
    return File;
}

TSourceFile TSourceFile::StageStandardInput(const QString &DisplayName)
{
    auto Fail = [&](int ErrorCode) {
        throw EFOpenError(SCannotOpen.arg(DisplayName, TSystemError(ErrorCode).Text()));
    };
    auto Private = std::make_unique<TPrivate>(OpenScratchFile(), DisplayName);
    if (Private->Fd < 0)
        Fail(errno);
    if (const int ErrorCode = CopyToEnd(STDIN_FILENO, Private->Fd))
        Fail(ErrorCode);
    TSourceFile File;
    File.FPrivate = std::move(Private);
    return File;
}

qsizetype TSourceFile::ReadAt(qint64 Offset, char *Data, qsizetype Size) const
{
    qsizetype Total = 0;
    while (Total < Size) {
        const ssize_t Got
            = ::pread(FPrivate->Fd, Data + Total, size_t(Size - Total), off_t(Offset + Total));
        if (Got == 0)
            break;
        if (Got < 0) {
            if (errno == EINTR)
                continue;
            throw EFOpenError(SCannotOpen.arg(FPrivate->Name, TSystemError::Last().Text()));
        }
        Total += Got;
    }
    return Total;
}

// New files

struct TNewFile::TPrivate
{
    void OpenAnonymous();
    void OpenNamed();
    int Publish();
    [[noreturn]] void Fail(int ErrorCode) const;
    void FlushBehind();
    void WaitForFlush();
    ~TPrivate();

    QString FileName;
    QByteArray NativeName;
    QByteArray Folder;
    bool Named = false; // a hidden temporary name instead of none
    int Fd = -1;
    int Error = 0; // the first failure, an errno value
    bool Staged = false;
    qint64 Written = 0;
    qint64 FlushedAt = 0; // what was written when the last flush behind began
    std::thread Flusher;
    std::atomic<bool> Flushing {false};
    std::atomic<int> FlushError {0};
};

TNewFile::TNewFile(std::unique_ptr<TPrivate> Private) : FPrivate(std::move(Private)) { }
TNewFile::TNewFile(TNewFile &&) noexcept = default;
TNewFile &TNewFile::operator=(TNewFile &&) noexcept = default;
TNewFile::~TNewFile() = default;

TNewFile TNewFile::Beside(const QString &Path)
{
    auto Private = std::make_unique<TPrivate>();
    Private->FileName = Path;
    const QByteArray NativePath = EncodeFileName(Path);
    if (NativePath.isNull()) {
        Private->Error = EINVAL;
    } else {
        Private->Folder = FolderOf(NativePath);
        Private->OpenAnonymous();
        if (Private->Fd < 0)
            Private->OpenNamed();
    }
    return TNewFile(std::move(Private));
}

TNewFile TNewFile::ForStandardOutput()
{
    auto Private = std::make_unique<TPrivate>();
    Private->Staged = true;
    Private->Fd = OpenScratchFile();
    if (Private->Fd < 0)
        Private->Error = errno;
    return TNewFile(std::move(Private));
}

// A file without a name, which nothing can see and which vanishes with the program however it
// ends. It gets its name through /proc, so it is used only where /proc shows it.
void TNewFile::TPrivate::OpenAnonymous()
{
#ifdef O_TMPFILE
    Fd = ::open(Folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (Fd < 0)
        return; // not supported here (FAT, a network share...): the named way says why not
    const QByteArray Self = "/proc/self/fd/" + QByteArray::number(Fd);
    if (::access(Self.constData(), F_OK) != 0) {
        ::close(Fd);
        Fd = -1;
    }
#endif
}

// A hidden temporary file beside the output, for file systems without anonymous files.
void TNewFile::TPrivate::OpenNamed()
{
    Named = true;
    RemovePendingFileOnSignals();
    static QByteArray Temporary;
    Temporary = Folder + "/.sublexa-XXXXXX";
    PendingName = Temporary.data(); // before it exists, so that it never goes unwatched
    Fd = ::mkostemp(Temporary.data(), O_CLOEXEC);
    if (Fd < 0) {
        Error = errno == ENOENT ? ENOTDIR : errno;
        PendingName = nullptr;
        Named = false;
        return;
    }
    mode_t Mask = ::umask(0);
    ::umask(Mask);
    ::fchmod(Fd, 0666 & ~Mask);
}

TNewFile::TPrivate::~TPrivate()
{
    WaitForFlush();
    if (Fd >= 0)
        ::close(Fd);
    if (Named && PendingName) {
        ::unlink(PendingName);
        PendingName = nullptr;
    }
}

void TNewFile::Write(const char *Data, qsizetype Size)
{
    TPrivate &D = *FPrivate;
    if (D.Error == 0)
        D.Error = WriteFully(D.Fd, Data, Size);
    D.Written += Size;
    if (D.Error == 0 && !D.Staged)
        D.FlushBehind();
}

// The disk is flushed while the writing goes on, some mebibytes behind it, so that the sync of
// Commit() waits for little: where flushing is slow, it would otherwise wait for all of the file.
void TNewFile::TPrivate::FlushBehind()
{
    constexpr qint64 Step = 8 << 20;
    if (Written - FlushedAt < Step || Flushing)
        return;
    WaitForFlush();
    FlushedAt = Written;
    Flushing = true;
    try {
        Flusher = std::thread([this, Fd = Fd] {
            if (::fdatasync(Fd) != 0 && errno != EINTR)
                FlushError = errno;
            Flushing = false;
        });
    } catch (const std::system_error &) {
        Flushing = false; // no thread: the sync of Commit() does it all
    }
}

void TNewFile::TPrivate::WaitForFlush()
{
    if (Flusher.joinable())
        Flusher.join();
    if (Error == 0)
        Error = FlushError;
}

void TNewFile::Clear()
{
    TPrivate &D = *FPrivate;
    D.WaitForFlush();
    if (D.Error == 0 && (::ftruncate(D.Fd, 0) != 0 || ::lseek(D.Fd, 0, SEEK_SET) != 0))
        D.Error = errno;
    D.Written = D.FlushedAt = 0;
}

void TNewFile::SendToStandardOutput()
{
    TPrivate &D = *FPrivate;
    if (D.Error == 0 && ::lseek(D.Fd, 0, SEEK_SET) != 0)
        D.Error = errno;
    if (D.Error == 0)
        D.Error = CopyToEnd(D.Fd, STDOUT_FILENO);
    if (D.Error != 0)
        throw EFCreateError(SCannotWriteOutput.arg(TSystemError(D.Error).Text()));
}

void TNewFile::Commit(const QString &FileName)
{
    TPrivate &D = *FPrivate;
    D.FileName = FileName;
    D.NativeName = EncodeFileName(FileName);
    if (D.NativeName.isNull())
        D.Fail(EINVAL);
    D.WaitForFlush();
    if (D.Error != 0)
        D.Fail(D.Error);
    // The data reaches the disk before the name does: after a power cut the output is either
    // whole or absent, never empty.
    while (::fdatasync(D.Fd) != 0)
        if (errno != EINTR)
            D.Fail(errno);
    if (const int ErrorCode = D.Publish())
        D.Fail(ErrorCode);
    // Named: from here on the file is the output, and a late failure takes the name back.
    auto Withdraw = [&D](int ErrorCode) {
        ::unlink(D.NativeName.constData());
        D.Fail(ErrorCode);
    };
    const int Fd = D.Fd;
    D.Fd = -1;
    if (::close(Fd) != 0 && errno != EINTR)
        Withdraw(errno);
    const int Folder = ::open(D.Folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Folder >= 0) {
        const int Synced = ::fsync(Folder);
        const int ErrorCode = errno;
        ::close(Folder);
        // Some file systems cannot sync a folder (EINVAL); the name is then as safe as they allow.
        if (Synced != 0 && ErrorCode != EINVAL)
            Withdraw(ErrorCode);
    }
}

// Gives the file its name unless the name is taken; 0, or the errno value of the failure.
int TNewFile::TPrivate::Publish()
{
    if (!Named) {
        const QByteArray Self = "/proc/self/fd/" + QByteArray::number(Fd);
        return ::linkat(AT_FDCWD, Self.constData(), AT_FDCWD, NativeName.constData(),
                        AT_SYMLINK_FOLLOW)
                == 0
            ? 0
            : errno;
    }
    if (::renameat2(AT_FDCWD, PendingName, AT_FDCWD, NativeName.constData(), RENAME_NOREPLACE)
        == 0) {
        PendingName = nullptr;
        return 0;
    }
    // A file system without the no-replace rename: a link refuses a taken name just as well.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    if (::link(PendingName, NativeName.constData()) != 0)
        return errno;
    ::unlink(PendingName);
    PendingName = nullptr;
    return 0;
}

void TNewFile::TPrivate::Fail(int ErrorCode) const
{
    throw EFCreateError(SCannotCreate.arg(FileName, TSystemError(ErrorCode).Text()));
}

// Standard streams

void PrepareStandardStreams()
{
    std::signal(SIGPIPE, SIG_IGN); // a closed output is reported as a write error
}

bool IsTerminal(TStandardStream Stream)
{
    return ::isatty(Stream == ssOutput ? STDOUT_FILENO : STDERR_FILENO);
}

bool StandardInputIsTerminal()
{
    return ::isatty(STDIN_FILENO);
}

std::optional<TSystemError> WriteStandard(TStandardStream Stream, const QString &Text)
{
    QByteArray Bytes = EncodeFileName(Text);
    if (Bytes.isNull())
        Bytes = Text.toUtf8();
    if (const int ErrorCode
        = WriteFully(Stream == ssOutput ? STDOUT_FILENO : STDERR_FILENO, Bytes.constData(),
                     Bytes.size()))
        return TSystemError(ErrorCode);
    return std::nullopt;
}

bool ReadTerminalLine(QString &Line)
{
    std::string Answer;
    if (!std::getline(std::cin, Answer))
        return false;
    Line = DecodeFileName(QByteArrayView(Answer.data(), qsizetype(Answer.size())));
    return true;
}
