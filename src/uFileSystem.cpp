#include "uFileSystem_p.h"
#include "uErrors.h"
#include "uMessages.h"

namespace {

// The reason in French.
QString FileErrorText(TFileError Error)
{
    // clang-format off
    static const struct
    {
        TFileError Error;
        const QString &Text;
    } Texts[] = {
        {feNotFound, SErrorNotFound}, {fePathNotFound, SErrorPathNotFound},
        {feAccessDenied, SErrorAccessDenied}, {feInUse, SErrorInUse}, {feIsFolder, SErrorIsFolder},
        {feIsPipe, SErrorIsPipe}, {feIsDevice, SErrorIsDevice}, {feIsSocket, SErrorIsSocket},
        {feDiskFull, SErrorDiskFull}, {feFileTooLarge, SErrorFileTooLarge},
        {feFileExists, SErrorFileExists}, {feInvalidName, SErrorInvalidName},
        {feNameTooLong, SErrorNameTooLong}, {feReadOnly, SErrorReadOnly},
        {feTooManyLinks, SErrorTooManyLinks}, {feIo, SErrorIo}, {feQuota, SErrorQuota},
        {feNoMemory, SErrorNoMemory}, {feBrokenPipe, SErrorBrokenPipe},
        {feTooManyOpenFiles, SErrorTooManyOpenFiles}, {feNoDevice, SErrorNoDevice},
        {feBadDescriptor, SErrorBadDescriptor}, {feBusy, SErrorBusy}, {feTryAgain, SErrorTryAgain},
        {feInterrupted, SErrorInterrupted}, {feNotSupported, SErrorNotSupported},
        {feOtherDevice, SErrorOtherDevice}, {feTooManyLinksToFile, SErrorTooManyLinksToFile},
        {feNetwork, SErrorNetwork}
    };
    // clang-format on
    for (const auto &[Reason, Text] : Texts)
        if (Reason == Error)
            return Text;
    return {};
}

[[noreturn]] void RaiseOpenError(const QString &FileName, const QString &Reason)
{
    throw EFOpenError(SCannotOpen.arg(FileName, Reason));
}

// A name or a file of this kind is not read: only a regular file is.
[[noreturn]] void RaiseKindError(const QString &FileName, TFileKind Kind)
{
    static const TFileError Errors[] = {feOther, feIsFolder, feIsPipe, feIsDevice, feIsSocket};
    RaiseOpenError(FileName, FileErrorText(Errors[Kind]));
}

} // namespace

// The system's own texts are English, or in the system's language, which need not be French:
// a code without a French text is shown as its number, and its symbol where the system has one.
QString SystemErrorText(TErrorCode Code)
{
    if (const TFileError Error = FileErrorOf_sys(Code); Error != feOther)
        return FileErrorText(Error);
    if (const QByteArray Symbol = ErrorSymbol_sys(Code); !Symbol.isEmpty())
        return SErrorOther.arg(Code).arg(QLatin1StringView(Symbol));
    return SErrorOtherNumber.arg(Code);
}

TErrorCode WriteFully(TNativeHandle File, const char *Data, qsizetype Size)
{
    while (Size > 0) {
        qsizetype Put = 0;
        if (const TErrorCode Code = WriteOn_sys(File, Data, qMin(Size, qsizetype(1) << 30), Put))
            return Code;
        Data += Put;
        Size -= Put;
    }
    return 0;
}

TErrorCode CopyToEnd(TNativeHandle From, TNativeHandle To)
{
    QByteArray Block(1 << 20, Qt::Uninitialized);
    for (;;) {
        qsizetype Got = 0;
        if (const TErrorCode Code = ReadOn_sys(From, Block.data(), Block.size(), Got))
            return Code;
        if (Got == 0)
            return 0;
        if (const TErrorCode Code = WriteFully(To, Block.constData(), Got))
            return Code;
    }
}

// Source files

TSourceFile::TPrivate::~TPrivate()
{
    if (File != NoHandle)
        CloseFile_sys(File);
}

TSourceFile::TSourceFile() = default;
TSourceFile::TSourceFile(TSourceFile &&) noexcept = default;
TSourceFile &TSourceFile::operator=(TSourceFile &&) noexcept = default;
TSourceFile::~TSourceFile() = default;

// Looked at before opening, as opening a pipe waits for a writer and a device may act on being
// opened; then looked at again once open, in case it was replaced by something else meanwhile.
TSourceFile TSourceFile::Open(const QString &FileName)
{
    TFileKind Kind = fkRegular;
    if (const TErrorCode Code = KindOfName_sys(FileName, Kind))
        RaiseOpenError(FileName, SystemErrorText(Code));
    if (Kind != fkRegular)
        RaiseKindError(FileName, Kind);
    TNativeHandle Handle = NoHandle;
    if (const TErrorCode Code = OpenToRead_sys(FileName, Handle))
        RaiseOpenError(FileName, SystemErrorText(Code));
    TSourceFile File;
    File.FPrivate = std::make_unique<TPrivate>(Handle, FileName);
    if (const TErrorCode Code = KindOfFile_sys(Handle, Kind))
        RaiseOpenError(FileName, SystemErrorText(Code));
    if (Kind != fkRegular)
        RaiseKindError(FileName, Kind);
    return File;
}

TSourceFile TSourceFile::StageStandardInput(const QString &DisplayName)
{
    auto Fail = [&](TErrorCode Code) { RaiseOpenError(DisplayName, SystemErrorText(Code)); };
    TErrorCode Error = 0;
    auto Private = std::make_unique<TPrivate>(OpenScratchFile_sys(Error), DisplayName);
    if (Private->File == NoHandle)
        Fail(Error);
    if (const TErrorCode Code = CopyToEnd(StandardHandle_sys(ssInput), Private->File))
        Fail(Code);
    TSourceFile File;
    File.FPrivate = std::move(Private);
    return File;
}

qsizetype TSourceFile::ReadAt(qint64 Offset, char *Data, qsizetype Size) const
{
    qsizetype Total = 0;
    while (Total < Size) {
        qsizetype Got = 0;
        if (const TErrorCode Code = ReadFileAt_sys(FPrivate->File, Offset + Total, Data + Total,
                                                   qMin(Size - Total, qsizetype(1) << 30), Got))
            RaiseOpenError(FPrivate->Name, SystemErrorText(Code));
        if (Got == 0)
            break;
        Total += Got;
    }
    return Total;
}

// New files

TNewFile::TNewFile(std::unique_ptr<TPrivate> Private) : FPrivate(std::move(Private)) { }
TNewFile::TNewFile(TNewFile &&) noexcept = default;
TNewFile &TNewFile::operator=(TNewFile &&) noexcept = default;
TNewFile::~TNewFile() = default;

TNewFile::TPrivate::~TPrivate()
{
    WaitForFlush();
    if (File != NoHandle)
        CloseFile_sys(File);
    if (Hidden)
        RemovePendingFile_sys();
}

TNewFile TNewFile::Beside(const QString &Path)
{
    auto Private = std::make_unique<TPrivate>();
    Private->FileName = Path;
    Private->Error = Private->Create_sys(Path);
    return TNewFile(std::move(Private));
}

TNewFile TNewFile::ForStandardOutput()
{
    auto Private = std::make_unique<TPrivate>();
    Private->Staged = true;
    Private->File = OpenScratchFile_sys(Private->Error);
    return TNewFile(std::move(Private));
}

// The first failure is kept, and the writing goes on as if nothing had failed: it is raised by
// Commit() or SendToStandardOutput(), where the host expects failures.
void TNewFile::Write(const char *Data, qsizetype Size)
{
    TPrivate &D = *FPrivate;
    if (D.Error == 0)
        D.Error = WriteFully(D.File, Data, Size);
    D.Written += Size;
    if (D.Error == 0 && !D.Staged && FlushesBehind_sys)
        D.FlushBehind();
}

// The disk is flushed while the writing goes on, some mebibytes behind it, so that the flush of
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
        Flusher = std::thread([this, File = File] {
            FlushError = SyncData_sys(File);
            Flushing = false;
        });
    } catch (const std::system_error &) {
        Flushing = false; // no thread: the flush of Commit() does it all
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
    if (D.Error == 0)
        D.Error = Truncate_sys(D.File);
    D.Written = D.FlushedAt = 0;
}

void TNewFile::SendToStandardOutput()
{
    TPrivate &D = *FPrivate;
    if (D.Error == 0)
        D.Error = Rewind_sys(D.File);
    if (D.Error == 0)
        D.Error = CopyToEnd(D.File, StandardHandle_sys(ssOutput));
    if (D.Error != 0)
        throw EFCreateError(SCannotWriteOutput.arg(SystemErrorText(D.Error)));
}

void TNewFile::Commit(const QString &FileName)
{
    TPrivate &D = *FPrivate;
    D.FileName = FileName;
    if (const TErrorCode Code = TPrivate::NameError_sys(FileName))
        D.Fail(Code);
    D.WaitForFlush();
    if (D.Error != 0)
        D.Fail(D.Error);
    // The data reaches the disk before the name does: after a power cut the output is either
    // whole or absent, never empty. The name is given only if nothing has it by then.
    if (const TErrorCode Code = SyncData_sys(D.File))
        D.Fail(Code);
    if (const TErrorCode Code = D.Name_sys(FileName))
        D.Fail(Code);
    // Named: from here on the file is the output, and a late failure takes the name back.
    if (const TErrorCode Code = D.SyncName_sys(FileName)) {
        Unname_sys(FileName);
        D.Fail(Code);
    }
}

void TNewFile::TPrivate::Fail(TErrorCode Code) const
{
    throw EFCreateError(SCannotCreate.arg(FileName, SystemErrorText(Code)));
}
