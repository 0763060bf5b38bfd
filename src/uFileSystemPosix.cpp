#include "uFileSystem_p.h"
#include "uEncoding.h"

#include <QByteArrayList>
#include <QStringDecoder>
#include <QUrl>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// File names as the system has them, to and from text without loss: bytes that are not UTF-8
// (an old Latin-1 archive's "\xE9pisode.srt") become escaped bytes and back, so a name always
// leads to the very file it came from.
QString BytesToText(QByteArrayView NativeName)
{
    QString Name;
    for (;;) {
        const qsizetype Invalid = FindInvalidUtf8(NativeName);
        if (Invalid < 0)
            return Name + QString::fromUtf8(NativeName);
        Name += QString::fromUtf8(NativeName.first(Invalid));
        Name += EscapedByte(uchar(NativeName[Invalid]));
        NativeName = NativeName.sliced(Invalid + 1);
    }
}

// Text as the system's bytes: a file name, or what is written to a terminal or a pipe. A text
// that no file name gives (a NUL, any other lone surrogate) gives a null QByteArray.
QByteArray TextToBytes(const QString &Text)
{
    QByteArray Bytes;
    qsizetype Start = 0;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const QChar C = Text[I];
        if (C.isNull())
            return {};
        if (C.isHighSurrogate() && I + 1 < Text.size() && Text[I + 1].isLowSurrogate()) {
            ++I;
        } else if (C.isSurrogate()) {
            if (!IsEscapedByte(C))
                return {};
            Bytes += QStringView(Text).sliced(Start, I - Start).toUtf8();
            Bytes += char(ByteOfEscape(C));
            Start = I + 1;
        }
    }
    Bytes += QStringView(Text).sliced(Start).toUtf8();
    if (Bytes.isNull())
        Bytes = QByteArray("", 0);
    return Bytes;
}

QByteArray FolderOf(const QByteArray &NativeFileName)
{
    qsizetype Slash = NativeFileName.lastIndexOf('/');
    if (Slash < 0)
        return QByteArrayLiteral(".");
    return Slash == 0 ? QByteArrayLiteral("/") : NativeFileName.left(Slash);
}

TFileKind KindOf(mode_t Mode)
{
    if (S_ISREG(Mode))
        return fkRegular;
    if (S_ISDIR(Mode))
        return fkFolder;
    if (S_ISFIFO(Mode))
        return fkPipe;
    if (S_ISSOCK(Mode))
        return fkSocket;
    return fkDevice;
}

// Makes Call, a read or a write, again while a signal interrupts it before it has done anything;
// its count, or the errno value of its failure.
template<typename TCall> TErrorCode Counted(TCall Call, qsizetype &Count)
{
    for (;;) {
        if (const ssize_t Done = Call(); Done >= 0) {
            Count = Done;
            return 0;
        }
        if (errno != EINTR)
            return errno;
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

// The ANSI code page Windows gives a locale (language[_territory][.codeset][@modifier]): its
// language's, or for Chinese and Serbian its territory's or its script's, as in Windows' own
// locale tables.
uint CodePageOfLocale(QByteArrayView Locale)
{
    auto Before = [](QByteArrayView Text, char End) {
        const qsizetype At = Text.indexOf(End);
        return At < 0 ? Text : Text.first(At);
    };
    const QByteArrayView Name = Before(Before(Locale, '@'), '.'); // language[_territory]
    const QByteArray Language = Before(Name, '_').toByteArray();
    QByteArrayList Keys = {Name.toByteArray(), Language};
    if (const qsizetype At = Locale.indexOf('@'); At >= 0)
        Keys.prepend(Language + Before(Locale.sliced(At), '.').toByteArray());
    for (const QByteArray &Key : Keys)
        for (const TCodePageInfo &Info : CodePages)
            if (QByteArrayView(Info.Locales).contains(' ' + Key + ' '))
                return Info.Number;
    return 1252;
}

} // namespace

TFileError FileErrorOf_sys(TErrorCode Code)
{
    // clang-format off
    static const struct
    {
        int Code;
        TFileError Error;
    } Errors[] = {
        {ENOENT, feNotFound}, {ENOTDIR, fePathNotFound}, {EACCES, feAccessDenied},
        {EPERM, feAccessDenied}, {EISDIR, feIsFolder}, {ENOSPC, feDiskFull},
        {EFBIG, feFileTooLarge}, {EOVERFLOW, feFileTooLarge}, {EEXIST, feFileExists},
        {EINVAL, feInvalidName}, {EILSEQ, feInvalidName}, {ENAMETOOLONG, feNameTooLong},
        {EROFS, feReadOnly}, {ELOOP, feTooManyLinks}, {EIO, feIo}, {EDQUOT, feQuota},
        {ENOMEM, feNoMemory}, {EPIPE, feBrokenPipe}, {EMFILE, feTooManyOpenFiles},
        {ENFILE, feTooManyOpenFiles}, {ENXIO, feNoDevice}, {ENODEV, feNoDevice},
        {EBADF, feBadDescriptor}, {EBUSY, feBusy}, {ETXTBSY, feBusy},
        {EAGAIN, feTryAgain}, {EINTR, feInterrupted}, {EOPNOTSUPP, feNotSupported},
        {ENOSYS, feNotSupported}, {ENOTTY, feNotSupported}, {ESPIPE, feNotSupported},
        {EXDEV, feOtherDevice}, {EMLINK, feTooManyLinksToFile}, {ESTALE, feNetwork},
        {ENOTCONN, feNetwork}, {ECONNRESET, feNetwork}, {ECONNABORTED, feNetwork},
        {ETIMEDOUT, feNetwork}, {EHOSTDOWN, feNetwork}, {EHOSTUNREACH, feNetwork},
        {ENETDOWN, feNetwork}, {ENETUNREACH, feNetwork},
#ifdef Q_OS_LINUX
        {ENOMEDIUM, feNoDevice}, // a drive without its disc or card
#endif
    };
    // clang-format on
    for (const auto &[ErrorCode, Error] : Errors)
        if (ErrorCode == Code)
            return Error;
    return feOther;
}

QByteArray ErrorSymbol_sys(TErrorCode Code)
{
#ifdef __GLIBC__
    return ::strerrorname_np(int(Code));
#else
    return {};
#endif
}

uint SystemCodePage()
{
    for (const char *Variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char *Locale = std::getenv(Variable); Locale && *Locale)
            return CodePageOfLocale(Locale);
    return 1252;
}

// Qt reads Windows' code pages through ICU. Where Windows gives another character for a byte
// (ICU's windows-932 is IBM's table, and ICU leaves a few bytes unassigned that Windows gives a
// character, private or not), Windows' own.
TAnsiCodePage LoadCodePage(uint CodePage)
{
    // clang-format off
    static const struct
    {
        uint CodePage;
        uchar Byte;
        char16_t Code;
    } Windows[] = {
        {932, 0x1A, 0x1A},    {932, 0x1C, 0x1C},    {932, 0x7F, 0x7F},    {932, 0x80, 0x80},
        {932, 0xA0, 0xF8F0},  {932, 0xFD, 0xF8F1},  {932, 0xFE, 0xF8F2},  {932, 0xFF, 0xF8F3},
        {1253, 0xAA, 0xF8F9}, {1253, 0xD2, 0xF8FA}, {1253, 0xFF, 0xF8FB}, {1255, 0xCA, 0x05BA},
        {1255, 0xD9, 0xF88D}, {1255, 0xDA, 0xF88E}, {1255, 0xDB, 0xF88F}, {1255, 0xDC, 0xF890},
        {1255, 0xDD, 0xF891}, {1255, 0xDE, 0xF892}, {1255, 0xDF, 0xF893}, {1255, 0xFB, 0xF894},
        {1255, 0xFC, 0xF895}, {1255, 0xFF, 0xF896}, {1257, 0xA1, 0xF8FC}, {1257, 0xA5, 0xF8FD}
    };
    // clang-format on
    const TCodePageInfo *Info = FindCodePage(CodePage);
    QStringDecoder Decoder(Info ? Info->WindowsName : "", QStringConverter::Flag::Stateless);
    return TAnsiCodePage(CodePage, [&](QByteArrayView Bytes) -> QString {
        if (Bytes.size() == 1)
            for (const auto &Character : Windows)
                if (Character.CodePage == CodePage && Character.Byte == uchar(Bytes[0]))
                    return QString(QChar(Character.Code));
        return Decoder.isValid() ? QString(Decoder.decode(Bytes)) : QString::fromLatin1(Bytes);
    });
}

// The data of a file reaches the disk behind the writing, in a thread of its own.
const bool FlushesBehind_sys = true;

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
    return BytesToText(QByteArray::fromPercentEncoding(Url.path(QUrl::FullyEncoded).toLatin1()));
}

QStringList ProgramArguments(int argc, char *argv[])
{
    QStringList Arguments;
    for (int I = 1; I < argc; ++I)
        Arguments << BytesToText(argv[I]);
    return Arguments;
}

bool NameTaken(const QString &FileName)
{
    const QByteArray Name = TextToBytes(FileName);
    struct stat Info;
    return !Name.isNull() && ::lstat(Name.constData(), &Info) == 0;
}

// Files

TNativeHandle StandardHandle_sys(TStandardStream Stream)
{
    return Stream == ssOutput ? STDOUT_FILENO : Stream == ssError ? STDERR_FILENO : STDIN_FILENO;
}

// Without a name, gone with the program however it ends.
TNativeHandle OpenScratchFile_sys(TErrorCode &Error)
{
    FILE *Scratch = std::tmpfile();
    if (!Scratch) {
        Error = errno;
        return NoHandle;
    }
    const int Fd = ::dup(::fileno(Scratch));
    Error = Fd < 0 ? errno : 0;
    std::fclose(Scratch);
    return Fd < 0 ? NoHandle : Fd;
}

void CloseFile_sys(TNativeHandle File)
{
    ::close(int(File));
}

TErrorCode ReadFileAt_sys(TNativeHandle File, qint64 Offset, char *Data, qsizetype Size,
                          qsizetype &Got)
{
    return Counted([&] { return ::pread(int(File), Data, size_t(Size), off_t(Offset)); }, Got);
}

TErrorCode ReadOn_sys(TNativeHandle File, char *Data, qsizetype Size, qsizetype &Got)
{
    return Counted([&] { return ::read(int(File), Data, size_t(Size)); }, Got);
}

TErrorCode WriteOn_sys(TNativeHandle File, const char *Data, qsizetype Size, qsizetype &Put)
{
    return Counted([&] { return ::write(int(File), Data, size_t(Size)); }, Put);
}

TErrorCode Rewind_sys(TNativeHandle File)
{
    return ::lseek(int(File), 0, SEEK_SET) == 0 ? 0 : errno;
}

TErrorCode Truncate_sys(TNativeHandle File)
{
    return ::ftruncate(int(File), 0) == 0 ? Rewind_sys(File) : errno;
}

TErrorCode SyncData_sys(TNativeHandle File)
{
    while (::fdatasync(int(File)) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

void RemovePendingFile_sys()
{
    if (PendingName) {
        ::unlink(PendingName);
        PendingName = nullptr;
    }
}

TErrorCode KindOfName_sys(const QString &FileName, TFileKind &Kind)
{
    const QByteArray Name = TextToBytes(FileName);
    if (Name.isNull())
        return EINVAL;
    struct stat Info;
    if (::stat(Name.constData(), &Info) != 0)
        return errno;
    Kind = KindOf(Info.st_mode);
    return 0;
}

// Without waiting, should it be a pipe or a device by now.
TErrorCode OpenToRead_sys(const QString &FileName, TNativeHandle &File)
{
    const int Fd
        = ::open(TextToBytes(FileName).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Fd < 0)
        return errno;
    File = Fd;
    return 0;
}

TErrorCode KindOfFile_sys(TNativeHandle File, TFileKind &Kind)
{
    struct stat Info;
    if (::fstat(int(File), &Info) != 0)
        return errno;
    Kind = KindOf(Info.st_mode);
    return 0;
}

// New files

TErrorCode TNewFile::TPrivate::Create_sys(const QString &Path)
{
    const QByteArray NativePath = TextToBytes(Path);
    if (NativePath.isNull())
        return EINVAL;
    const QByteArray Folder = FolderOf(NativePath);
    // Without a name, which nothing can see and which vanishes with the program however it
    // ends. It gets its name through /proc, so it is used only where /proc shows it.
#ifdef Q_OS_LINUX
    const int Anonymous = ::open(Folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (Anonymous >= 0) {
        if (::access(("/proc/self/fd/" + QByteArray::number(Anonymous)).constData(), F_OK) == 0) {
            File = Anonymous;
            return 0;
        }
        ::close(Anonymous);
    } // else not supported here (FAT, a network share...): the named way says why not
#endif
    // A hidden temporary file beside the output, for file systems without anonymous files.
    RemovePendingFileOnSignals();
    static QByteArray Temporary;
    Temporary = Folder + "/.sublexa-XXXXXX";
    PendingName = Temporary.data(); // before it exists, so that it never goes unwatched
    const int Fd = ::mkostemp(Temporary.data(), O_CLOEXEC);
    if (Fd < 0) {
        PendingName = nullptr;
        return errno == ENOENT ? ENOTDIR : errno;
    }
    File = Fd;
    Hidden = true;
    mode_t Mask = ::umask(0);
    ::umask(Mask);
    ::fchmod(Fd, 0666 & ~Mask);
    return 0;
}

TErrorCode TNewFile::TPrivate::NameError_sys(const QString &FileName)
{
    return TextToBytes(FileName).isNull() ? EINVAL : 0;
}

// A link to the anonymous file, or a no-replace rename of the hidden one, or else a link to it:
// none takes a name that something has.
TErrorCode TNewFile::TPrivate::Name_sys(const QString &FileName)
{
    const QByteArray Name = TextToBytes(FileName);
#ifdef Q_OS_LINUX
    if (!Hidden) {
        const QByteArray Self = "/proc/self/fd/" + QByteArray::number(File);
        if (::linkat(AT_FDCWD, Self.constData(), AT_FDCWD, Name.constData(), AT_SYMLINK_FOLLOW)
            != 0)
            return errno;
        return 0;
    }
    if (::renameat2(AT_FDCWD, PendingName, AT_FDCWD, Name.constData(), RENAME_NOREPLACE) == 0) {
        PendingName = nullptr;
        Hidden = false;
        return 0;
    }
    // A file system without the no-replace rename: the link refuses a taken name just as well.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
#endif
    if (::link(PendingName, Name.constData()) != 0)
        return errno;
    RemovePendingFile_sys();
    Hidden = false;
    return 0;
}

// A name is durable once its folder is synced.
TErrorCode TNewFile::TPrivate::SyncName_sys(const QString &FileName)
{
    if (::close(int(std::exchange(File, NoHandle))) != 0 && errno != EINTR)
        return errno;
    const int Folder
        = ::open(FolderOf(TextToBytes(FileName)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Folder >= 0) {
        const int Synced = ::fsync(Folder);
        const int ErrorCode = errno;
        ::close(Folder);
        // Some file systems cannot sync a folder (EINVAL); the name is then as safe as they allow.
        if (Synced != 0 && ErrorCode != EINVAL)
            return ErrorCode;
    }
    return 0;
}

void Unname_sys(const QString &FileName)
{
    ::unlink(TextToBytes(FileName).constData());
}

// Standard streams

void PrepareStandardStreams()
{
    std::signal(SIGPIPE, SIG_IGN); // a closed output is reported as a write error
}

bool IsTerminal(TStandardStream Stream)
{
    return ::isatty(int(StandardHandle_sys(Stream)));
}

TErrorCode WriteStandard(TStandardStream Stream, const QString &Text)
{
    QByteArray Bytes = TextToBytes(Text);
    if (Bytes.isNull())
        Bytes = Text.toUtf8();
    return WriteFully(StandardHandle_sys(Stream), Bytes.constData(), Bytes.size());
}

bool ReadTerminalLine(QString &Line)
{
    // C's streams rather than std::cin, whose set-up every start of the program would pay for.
    char *Buffer = nullptr;
    size_t Capacity = 0;
    const ssize_t Read = ::getline(&Buffer, &Capacity, stdin);
    const std::unique_ptr<char, decltype(&std::free)> Answer(Buffer, &std::free);
    if (Read < 0)
        return false;
    const qsizetype Size = Read > 0 && Buffer[Read - 1] == '\n' ? Read - 1 : Read;
    Line = BytesToText(QByteArrayView(Buffer, Size));
    return true;
}
