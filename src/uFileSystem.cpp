#include "uFileSystem.h"
#include "uErrors.h"
#include "uMessages.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray NativeName(const QString &FileName)
{
    return QFile::encodeName(FileName);
}

QByteArray FolderOf(const QByteArray &NativeFileName)
{
    qsizetype Slash = NativeFileName.lastIndexOf('/');
    if (Slash < 0)
        return QByteArrayLiteral(".");
    return Slash == 0 ? QByteArrayLiteral("/") : NativeFileName.left(Slash);
}

void ReadToEnd(int Fd, TPodArray<char> &Bytes, const QString &DisplayName)
{
    for (;;) {
        if (Bytes.Size() == Bytes.Capacity())
            Bytes.Reserve(Bytes.Capacity() + qMax(Bytes.Capacity() / 2, qsizetype(64 * 1024)));
        qsizetype Old = Bytes.Size();
        ssize_t Got = ::read(Fd, Bytes.Data() + Old, size_t(Bytes.Capacity() - Old));
        if (Got == 0)
            return;
        if (Got < 0) {
            if (errno == EINTR)
                continue;
            throw EFOpenError(SCannotOpen.arg(DisplayName, SystemErrorText(errno)));
        }
        Bytes.Resize(Old + Got);
    }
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

} // namespace

QString SystemErrorText(int ErrorCode)
{
    switch (ErrorCode) {
    case ENOENT:
        return SErrorNotFound;
    case ENOTDIR:
        return SErrorPathNotFound;
    case EACCES:
    case EPERM:
        return SErrorAccessDenied;
    case EISDIR:
        return SErrorIsFolder;
    case ENOSPC:
        return SErrorDiskFull;
    case EFBIG:
        return SErrorFileTooLarge;
    case EEXIST:
        return SErrorFileExists;
    case EINVAL:
    case EILSEQ:
        return SErrorInvalidName;
    case ENAMETOOLONG:
        return SErrorNameTooLong;
    case EROFS:
        return SErrorReadOnly;
    case ELOOP:
        return SErrorTooManyLinks;
    case EIO:
        return SErrorIo;
    case EDQUOT:
        return SErrorQuota;
    case ENOMEM:
        return SErrorNoMemory;
    case EPIPE:
        return SErrorBrokenPipe;
    default:
        return SErrorOther.arg(ErrorCode).arg(QString::fromLocal8Bit(std::strerror(ErrorCode)));
    }
}

bool FileExists(const QString &FileName)
{
    QByteArray Name = NativeName(FileName);
    struct stat Info;
    return !Name.contains('\0') && ::stat(Name.constData(), &Info) == 0 && S_ISREG(Info.st_mode);
}

TPodArray<char> ReadFileBytes(const QString &FileName)
{
    auto Fail = [&](int ErrorCode) {
        throw EFOpenError(SCannotOpen.arg(FileName, SystemErrorText(ErrorCode)));
    };
    QByteArray Name = NativeName(FileName);
    if (Name.contains('\0'))
        Fail(EINVAL);
    int Fd = ::open(Name.constData(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        Fail(errno);
    struct Closer
    {
        int Fd;
        ~Closer() { ::close(Fd); }
    } Close {Fd};
    struct stat Info;
    if (::fstat(Fd, &Info) != 0)
        Fail(errno);
    if (S_ISDIR(Info.st_mode))
        Fail(EISDIR);
    TPodArray<char> Bytes;
    // One byte more than the size, so that reaching the end takes no second block.
    if (S_ISREG(Info.st_mode))
        Bytes.Reserve(qsizetype(Info.st_size) + 1);
    ReadToEnd(Fd, Bytes, FileName);
    return Bytes;
}

TPodArray<char> ReadStreamBytes(int Fd, const QString &DisplayName)
{
    TPodArray<char> Bytes;
    ReadToEnd(Fd, Bytes, DisplayName);
    return Bytes;
}

void WriteStreamBytes(int Fd, const char *Data, qsizetype Size)
{
    if (const int ErrorCode = WriteFully(Fd, Data, Size))
        throw EFCreateError(SCannotWriteOutput.arg(SystemErrorText(ErrorCode)));
}

TNewFile::TNewFile(const QString &FileName) : FFileName(FileName), FNativeName(NativeName(FileName))
{
    if (FNativeName.contains('\0'))
        Fail(EINVAL);
    QByteArray Folder = FolderOf(FNativeName);
#ifdef O_TMPFILE
    FFd = ::open(Folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (FFd >= 0)
        return;
    // Filesystems without anonymous files answer with one of these; anything else is final.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        Fail(errno == ENOENT ? ENOTDIR : errno);
#endif
    FTemporaryName = Folder + "/.sublexa-XXXXXX";
    FFd = ::mkostemp(FTemporaryName.data(), O_CLOEXEC);
    if (FFd < 0) {
        int ErrorCode = errno;
        FTemporaryName.clear();
        Fail(ErrorCode == ENOENT ? ENOTDIR : ErrorCode);
    }
    mode_t Mask = ::umask(0);
    ::umask(Mask);
    ::fchmod(FFd, 0666 & ~Mask);
}

TNewFile::~TNewFile()
{
    if (FFd >= 0)
        ::close(FFd);
    if (!FTemporaryName.isEmpty())
        ::unlink(FTemporaryName.constData());
}

void TNewFile::Write(const char *Data, qsizetype Size)
{
    if (const int ErrorCode = WriteFully(FFd, Data, Size))
        Fail(ErrorCode);
}

void TNewFile::Commit()
{
    int Result;
    if (FTemporaryName.isEmpty()) {
        QByteArray Self = "/proc/self/fd/" + QByteArray::number(FFd);
        Result = ::linkat(AT_FDCWD, Self.constData(), AT_FDCWD, FNativeName.constData(),
                          AT_SYMLINK_FOLLOW);
    } else {
        Result = ::link(FTemporaryName.constData(), FNativeName.constData());
    }
    if (Result != 0)
        Fail(errno);
    // Linked: from here on the file is the output, even if closing reports a late error.
    if (!FTemporaryName.isEmpty())
        ::unlink(FTemporaryName.constData());
    FTemporaryName.clear();
    int Fd = FFd;
    FFd = -1;
    if (::close(Fd) != 0 && errno != EINTR) {
        int ErrorCode = errno;
        ::unlink(FNativeName.constData());
        Fail(ErrorCode);
    }
}

void TNewFile::Fail(int ErrorCode) const
{
    throw EFCreateError(SCannotCreate.arg(FFileName, SystemErrorText(ErrorCode)));
}
