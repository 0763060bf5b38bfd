#include "uFileSystem.h"
#include "uEncoding.h"
#include "uErrors.h"
#include "uMessages.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

} // namespace

QString SystemErrorText(int ErrorCode)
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
        if (Code == ErrorCode)
            return Text;
    // The system's own texts are English: only the symbol of the error is shown.
#ifdef __GLIBC__
    if (const char *Name = ::strerrorname_np(ErrorCode))
        return SErrorOther.arg(ErrorCode).arg(QLatin1StringView(Name));
#endif
    return SErrorOtherNumber.arg(ErrorCode);
}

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

bool NameTaken(const QString &FileName)
{
    const QByteArray Name = EncodeFileName(FileName);
    struct stat Info;
    return !Name.isNull() && ::lstat(Name.constData(), &Info) == 0;
}

int OpenRegularFile(const QString &FileName)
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
        Fail(SystemErrorText(errno));
    if (!S_ISREG(Info.st_mode))
        Fail(NotARegularFileText(Info.st_mode));
    // Without waiting, in case it was replaced by something else in the meantime.
    const int Fd = ::open(Name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Fd < 0)
        Fail(SystemErrorText(errno));
    if (::fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode)) {
        const QString Reason
            = S_ISREG(Info.st_mode) ? SystemErrorText(errno) : NotARegularFileText(Info.st_mode);
        ::close(Fd);
        Fail(Reason);
    }
    return Fd;
}

qsizetype ReadFileAt(int Fd, qint64 Offset, char *Data, qsizetype Size, const QString &FileName)
{
    qsizetype Total = 0;
    while (Total < Size) {
        const ssize_t Got = ::pread(Fd, Data + Total, size_t(Size - Total), off_t(Offset + Total));
        if (Got == 0)
            break;
        if (Got < 0) {
            if (errno == EINTR)
                continue;
            throw EFOpenError(SCannotOpen.arg(FileName, SystemErrorText(errno)));
        }
        Total += Got;
    }
    return Total;
}

int StageStream(int Fd, const QString &DisplayName)
{
    auto Fail = [&](int ErrorCode) {
        throw EFOpenError(SCannotOpen.arg(DisplayName, SystemErrorText(ErrorCode)));
    };
    FILE *Staged = std::tmpfile();
    if (!Staged)
        Fail(errno);
    const int StagedFd = ::dup(::fileno(Staged));
    std::fclose(Staged);
    if (StagedFd < 0)
        Fail(errno);
    if (const int ErrorCode = CopyToEnd(Fd, StagedFd)) {
        ::close(StagedFd);
        Fail(ErrorCode);
    }
    return StagedFd;
}

void CloseFile(int Fd)
{
    ::close(Fd);
}

TNewFile::TNewFile(const QString &Path, bool Staged) : FFileName(Path), FStaged(Staged)
{
    const QByteArray NativePath = EncodeFileName(Path);
    if (NativePath.isNull()) {
        FError = EINVAL;
        return;
    }
    FFolder = FolderOf(NativePath);
    OpenAnonymous();
    if (FFd < 0)
        OpenNamed();
}

// A file without a name, which nothing can see and which vanishes with the program however it
// ends. It gets its name through /proc, so it is used only where /proc shows it.
void TNewFile::OpenAnonymous()
{
#ifdef O_TMPFILE
    FFd = ::open(FFolder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (FFd < 0)
        return; // not supported here (FAT, a network share...): the named way says why not
    const QByteArray Self = "/proc/self/fd/" + QByteArray::number(FFd);
    if (::access(Self.constData(), F_OK) != 0) {
        ::close(FFd);
        FFd = -1;
    }
#endif
}

// A hidden temporary file beside the output, for file systems without anonymous files.
void TNewFile::OpenNamed()
{
    FNamed = true;
    RemovePendingFileOnSignals();
    static QByteArray Temporary;
    Temporary = FFolder + "/.sublexa-XXXXXX";
    PendingName = Temporary.data(); // before it exists, so that it never goes unwatched
    FFd = ::mkostemp(Temporary.data(), O_CLOEXEC);
    if (FFd < 0) {
        FError = errno == ENOENT ? ENOTDIR : errno;
        PendingName = nullptr;
        FNamed = false;
        return;
    }
    mode_t Mask = ::umask(0);
    ::umask(Mask);
    ::fchmod(FFd, 0666 & ~Mask);
}

TNewFile::~TNewFile()
{
    WaitForFlush();
    if (FFd >= 0)
        ::close(FFd);
    if (FNamed && PendingName) {
        ::unlink(PendingName);
        PendingName = nullptr;
    }
}

void TNewFile::Write(const char *Data, qsizetype Size)
{
    if (FError == 0)
        FError = WriteFully(FFd, Data, Size);
    FWritten += Size;
    if (FError == 0 && !FStaged)
        FlushBehind();
}

// The disk is flushed while the writing goes on, some mebibytes behind it, so that the sync of
// Commit() waits for little: where flushing is slow, it would otherwise wait for all of the file.
void TNewFile::FlushBehind()
{
    constexpr qint64 Step = 8 << 20;
    if (FWritten - FFlushedAt < Step || FFlushing)
        return;
    WaitForFlush();
    FFlushedAt = FWritten;
    FFlushing = true;
    try {
        FFlusher = std::thread([this, Fd = FFd] {
            if (::fdatasync(Fd) != 0 && errno != EINTR)
                FFlushError = errno;
            FFlushing = false;
        });
    } catch (const std::system_error &) {
        FFlushing = false; // no thread: the sync of Commit() does it all
    }
}

void TNewFile::WaitForFlush()
{
    if (FFlusher.joinable())
        FFlusher.join();
    if (FError == 0)
        FError = FFlushError;
}

void TNewFile::Clear()
{
    WaitForFlush();
    if (FError == 0 && (::ftruncate(FFd, 0) != 0 || ::lseek(FFd, 0, SEEK_SET) != 0))
        FError = errno;
    FWritten = FFlushedAt = 0;
}

void TNewFile::SendTo(int Fd)
{
    if (FError == 0 && ::lseek(FFd, 0, SEEK_SET) != 0)
        FError = errno;
    if (FError == 0)
        FError = CopyToEnd(FFd, Fd);
    if (FError != 0)
        throw EFCreateError(SCannotWriteOutput.arg(SystemErrorText(FError)));
}

void TNewFile::Commit(const QString &FileName)
{
    FFileName = FileName;
    FNativeName = EncodeFileName(FileName);
    if (FNativeName.isNull())
        Fail(EINVAL);
    WaitForFlush();
    if (FError != 0)
        Fail(FError);
    // The data reaches the disk before the name does: after a power cut the output is either
    // whole or absent, never empty.
    while (::fdatasync(FFd) != 0)
        if (errno != EINTR)
            Fail(errno);
    if (const int ErrorCode = Publish())
        Fail(ErrorCode);
    // Named: from here on the file is the output, and a late failure takes the name back.
    auto Withdraw = [this](int ErrorCode) {
        ::unlink(FNativeName.constData());
        Fail(ErrorCode);
    };
    const int Fd = FFd;
    FFd = -1;
    if (::close(Fd) != 0 && errno != EINTR)
        Withdraw(errno);
    const int Folder = ::open(FFolder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
int TNewFile::Publish()
{
    if (!FNamed) {
        const QByteArray Self = "/proc/self/fd/" + QByteArray::number(FFd);
        return ::linkat(AT_FDCWD, Self.constData(), AT_FDCWD, FNativeName.constData(),
                        AT_SYMLINK_FOLLOW)
                == 0
            ? 0
            : errno;
    }
    if (::renameat2(AT_FDCWD, PendingName, AT_FDCWD, FNativeName.constData(), RENAME_NOREPLACE)
        == 0) {
        PendingName = nullptr;
        return 0;
    }
    // A file system without the no-replace rename: a link refuses a taken name just as well.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    if (::link(PendingName, FNativeName.constData()) != 0)
        return errno;
    ::unlink(PendingName);
    PendingName = nullptr;
    return 0;
}

void TNewFile::Fail(int ErrorCode) const
{
    throw EFCreateError(SCannotCreate.arg(FFileName, SystemErrorText(ErrorCode)));
}
