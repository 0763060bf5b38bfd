#include "uConversion.h"
#include "uCodePageGuess.h"
#include "uErrors.h"
#include "uFileSystem.h"
#include "uMessages.h"

#include <QScopeGuard>

bool TConversion::OpenSubtitleFile(const QString &FileFullName)
{
    FFileFullName = FileFullName;
    qsizetype NameStart = FileFullName.size();
    while (NameStart > 0 && !IsPathSeparator(FileFullName[NameStart - 1]))
        --NameStart;
    FFilePath = FileFullName.left(NameStart);
    FFileName = FileFullName.mid(NameStart);
    qsizetype Dot = FileFullName.lastIndexOf(u'.');
    FFileExt = Dot >= NameStart ? FileFullName.mid(Dot) : QString();
    FFileName.chop(FFileExt.size());

    // Lower-cased in the ASCII letters only, as the file systems compare names.
    QString Extension = FFileExt;
    for (QChar &C : Extension)
        if (C >= u'A' && C <= u'Z')
            C = QChar(C.unicode() + (u'a' - u'A'));
    const std::optional<TSubtitleFileFormat> Format
        = FormatOf(Extension, &TFormatTraits::Extension);
    if (!Format) {
        AddMessage(SUnknownFormat + FFileExt);
        return false;
    }
    FSourceSubtitleFileFormat = *Format;
    ConvertSubtitleFile();
    return true;
}

void TConversion::ConvertSubtitleFile()
{
    Run(false);
}

void TConversion::ConvertStandardStreams(TSubtitleFileFormat Format)
{
    FFileFullName = SStandardInput;
    FFilePath.clear();
    FFileName.clear();
    FFileExt.clear();
    FSourceSubtitleFileFormat = Format;
    Run(true);
}

void TConversion::Run(bool StandardStreams)
{
    // Open only while it is read: on Windows, other programs can neither write, rename nor
    // remove a file that is open, and the user may want to mend the source the run stopped at.
    const auto CloseSource = qScopeGuard([this] { FSource.Close(); });
    FStoppedAtTimeFields = false;
    AddMessage(SSourceFile + FFileFullName);
    AddMessage(QString());
    AddMessage(SReading);
    if (StandardStreams)
        FSource.OpenStandardInput(FFileFullName);
    else
        FSource.Open(FFileFullName);
    ReadSource();
    // Written as it is analysed: into a file that has no name yet, beside where it will be; or,
    // for standard output, staged whole first, so that a failed run writes nothing to it.
    TNewFile Output = StandardStreams
        ? TNewFile::ForStandardOutput()
        : TNewFile::Beside(FFilePath + FFileName + TargetFormat().Extension.toString());
    Analyse(Output);
    if (StandardStreams) {
        AddMessage(SSaving.arg(SStandardOutput));
        Output.SendToStandardOutput();
    } else {
        SaveBeside(Output);
    }
    AddMessage(SSavingDone);
    AddMessage(QString());
    AddMessage(SuccessMessage());
}

// A repaired conversion says so to the end.
QString TConversion::SuccessMessage() const
{
    QStringList Repairs;
    if (FFieldsRepaired > 0)
        Repairs << (FFieldsRepaired == 1 ? SOneFieldRepaired
                                         : SFieldsRepaired.arg(FFieldsRepaired));
    if (FCuesLeftOut > 0)
        Repairs << (FCuesLeftOut == 1 ? SOneCueLeftOut : SCuesLeftOut.arg(FCuesLeftOut));
    return Repairs.isEmpty() ? SSuccess : SSuccessRepaired.arg(Repairs.join(QStringLiteral(", ")));
}

void TConversion::SaveBeside(TNewFile &Output)
{
    const QString Extension = TargetFormat().Extension.toString();
    QString ChosenName = FFileName;
    QString OutputPath = FFilePath + ChosenName + Extension;
    bool Cancelled = false;
    while (NameTaken(OutputPath) && !Cancelled) {
        if (!InputQuery(SFileExistsCaption.arg(FFileName + Extension), SNewNamePrompt, ChosenName))
            Cancelled = true;
        OutputPath = FFilePath + ChosenName + Extension;
    }
    if (Cancelled) {
        AddMessage(QString());
        AddMessage(SCancelled);
        Abort();
    }

    AddMessage(SSaving.arg(ChosenName + Extension));
    // The answer is a name, not a path: it may not lead elsewhere.
    for (QChar C : ChosenName)
        if (IsPathSeparator(C) || C.isNull())
            throw EFCreateError(SCannotCreate.arg(OutputPath, SErrorInvalidName));
    Output.Commit(OutputPath);
}

// A source with a UTF-8 mark is checked whole before anything else is done. Text without a mark
// is in the code page asked for, else in the system's; unless, turned into UTF-8 for WebVTT, it is
// plainly in another script's code page (a Russian file in 1251 on a Western system): a wrong
// reading would be written into the output for good.
void TConversion::ReadSource()
{
    FReading.emplace(FSource.Examine(), TargetFormat().Utf8Only);
    if (FSource.InvalidUtf8Offset() >= 0) {
        AddMessage(QString());
        AddMessage(SInvalidUtf8.arg(FSource.InvalidUtf8Offset()));
        Abort();
    }
    AddMessage(SReadingDone);
    if (FForcedCodePage) {
        FReading->ReadIn(FForcedCodePage, cpcForced);
    } else if (FReading->Mark() == tmNone && TargetFormat().Utf8Only) {
        const uint System = FReading->CodePage();
        if (const uint Guess = GuessCodePage(FSource.Sample(GuessedFromFirst), System)) {
            FReading->ReadIn(Guess, cpcGuessed);
            AddMessage(SOtherCodePage.arg(SCodePage.arg(System), CodePageName(Guess)));
        }
    }
    if (FReading->ChecksAsRead())
        FSource.CheckUtf8AsRead();
}
