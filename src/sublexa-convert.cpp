// sublexa-convert: the same conversion as the window, for batches and scripts.

#include "uCodePageGuess.h"
#include "uConversion.h"
#include "uErrors.h"
#include "uFileSystem.h"
#include "uMessages.h"

#include <QStringList>

namespace {

TErrorCode FirstWriteError = 0; // of the first line that could not be written

// On a terminal, control characters are shown as \xHH (or \uHHHH) rather than sent: a file could
// hold escape sequences that retitle or garble the terminal. Line breaks and tabs are the
// program's own, and stay.
QString ForTerminal(const QString &Text)
{
    auto Hex = [](uint Code, int Digits) {
        return QString::number(Code, 16).rightJustified(Digits, u'0').toUpper();
    };
    QString Shown;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const QChar C = Text[I];
        const char16_t Code = C.unicode();
        if ((Code < 0x20 && Code != u'\n' && Code != u'\t') || Code == 0x7F)
            Shown += QStringLiteral("\\x") + Hex(Code, 2);
        else if (Code >= 0x80 && Code <= 0x9F)
            Shown += QStringLiteral("\\u") + Hex(Code, 4);
        else if (C.isHighSurrogate() && I + 1 < Text.size() && Text[I + 1].isLowSurrogate())
            Shown += C, Shown += Text[++I];
        else if (IsEscapedByte(C))
            Shown += QStringLiteral("\\x") + Hex(ByteOfEscape(C), 2);
        else
            Shown += C;
    }
    return Shown;
}

// Whether each stream is a terminal is asked once, at the first call. The stream itself indexes
// the array, so ssOutput has to be 0 and ssError 1, and ssInput must not be passed.
void Print(TStandardStream Stream, const QString &Text)
{
    static const bool Terminal[2] = {IsTerminal(ssOutput), IsTerminal(ssError)};
    const TErrorCode Error = WriteStandard(Stream, Terminal[Stream] ? ForTerminal(Text) : Text);
    if (FirstWriteError == 0)
        FirstWriteError = Error;
}

// The log goes to a stream; the name prompt asks on the terminal, and only there, unless the
// next free name is to be taken.
class TConsoleConversion : public TConversion
{
public:
    explicit TConsoleConversion(TStandardStream Log, bool KeepBoth = false)
        : FLog(Log), FKeepBoth(KeepBoth)
    {
    }

    bool ConvertFile(const QString &FileName)
    {
        // One object converts a whole batch, so the name remembered for the file before is
        // dropped; otherwise --keep-both would build this file's name from that one.
        FCopyOf.clear();
        return OpenSubtitleFile(FileName);
    }

protected:
    void AddMessage(const QString &Text) override { Print(FLog, Text + u'\n'); }

    bool InputQuery(const QString &Caption, const QString &Prompt, QString &Value) override
    {
        // The first call for a file remembers the taken name and numbers its copy 2; further calls
        // go on with 3, 4 and so on. Each name is built from the remembered one, not from the last
        // copy, so the numbers do not pile up.
        if (FKeepBoth) {
            if (FCopyOf.isEmpty()) {
                FCopyOf = Value;
                FCopy = 1;
            }
            Value = SCopyName.arg(FCopyOf).arg(++FCopy);
            return true;
        }
        if (!IsTerminal(ssInput)) { // a batch never overwrites and never waits
            AddMessage(QString());
            AddMessage(SNoTerminalToAsk.arg(Caption));
            Abort();
        }
        // The question goes to the error stream, so that it is still seen when the output is
        // redirected. The name in brackets is the one an empty answer keeps.
        Print(ssError,
              Caption + u'\n' + Prompt + QStringLiteral(" [") + Value + QStringLiteral("] "));
        QString Answer;
        if (!ReadTerminalLine(Answer)) {
            Print(ssError, QStringLiteral("\n"));
            return false;
        }
        if (!Answer.isEmpty())
            Value = Answer;
        return true;
    }

private:
    TStandardStream FLog;
    bool FKeepBoth;
    QString FCopyOf; // the name taken, whose copies are counted
    int FCopy = 1;
};

// Runs one conversion as the window does; true when it was written.
template<typename TRun> bool RunGuarded(TRun &&Run)
{
    // Whatever Run throws ends here as false, so a batch can go on to its next file. An exception
    // for which CurrentExceptionMessage gives no text ends the run without a report.
    try {
        return Run();
    } catch (...) {
        if (const std::optional<QString> Message = CurrentExceptionMessage())
            Print(ssError, SProgramPrefix + *Message + u'\n');
    }
    return false;
}

int UsageError(const QString &Message)
{
    Print(ssError, SProgramPrefix + Message + u'\n' + SUsageHint + u'\n');
    return 2;
}

// "874, 932, ..., 1258", for the usage error of --encoding.
QString CodePageNumbers()
{
    QStringList Numbers;
    for (const TCodePageInfo &Info : CodePages)
        Numbers << QString::number(Info.Number);
    return Numbers.join(u", ");
}

} // namespace

// The arguments are checked as a whole before anything is converted, so a usage error leaves no
// file converted. --help and --version answer as soon as they are met, whatever follows them. The
// exit status is 0 when all was converted, 1 when something failed, 2 for wrong usage.
int main(int argc, char *argv[])
{
    PrepareStandardStreams();
    const QStringList Arguments = ProgramArguments(argc, argv);
    QStringList Files;
    std::optional<TSubtitleFileFormat> From;
    bool KeepBoth = false;
    bool Repair = false;
    // 0 stands for no code page named, which --encoding auto gives too.
    uint CodePage = 0;
    bool OptionsEnded = false;
    for (qsizetype I = 0; I < Arguments.size(); ++I) {
        const QString &Argument = Arguments[I];
        // A lone - means the standard streams even after --, so a file of that name has to be
        // given as ./-.
        if (OptionsEnded || Argument == u"-" || !Argument.startsWith(u'-')) {
            Files << Argument;
        } else if (Argument == u"--") {
            OptionsEnded = true;
        } else if (Argument == u"--help") {
            Print(ssOutput, SHelp);
            return 0;
        } else if (Argument == u"--version") {
            Print(ssOutput, SVersion.arg(QStringLiteral(SUBLEXA_VERSION)));
            return 0;
        } else if (Argument == u"--keep-both") {
            KeepBoth = true;
        } else if (Argument == u"--repair") {
            Repair = true;
        } else if (Argument == u"--encoding" || Argument.startsWith(u"--encoding=")) {
            if (Argument == u"--encoding" && ++I == Arguments.size())
                return UsageError(SMissingEncoding);
            // The prefix with its equals sign is 11 characters long, so --encoding=1251 leaves
            // 1251.
            const QString Name = Argument == u"--encoding" ? Arguments[I] : Argument.mid(11);
            const std::optional<uint> Named = CodePageNamed(Name);
            if (!Named && Name.compare(u"auto", Qt::CaseInsensitive) != 0)
                return UsageError(SBadEncoding.arg(Name, CodePageNumbers()));
            CodePage = Named.value_or(0);
        } else if (Argument == u"--from" || Argument.startsWith(u"--from=")) {
            if (Argument == u"--from" && ++I == Arguments.size())
                return UsageError(SMissingFormat);
            const QString Token = Argument == u"--from" ? Arguments[I] : Argument.mid(7);
            From = FormatOf(Token, &TFormatTraits::Token);
            if (!From)
                return UsageError(SBadFormat.arg(Token));
        } else {
            return UsageError(SUnknownOption.arg(Argument));
        }
    }
    if (Files.isEmpty())
        return UsageError(SNoFile);

    const bool Stream = Files.contains(QStringLiteral("-"));
    if (Stream && Files.size() > 1)
        return UsageError(SStreamAlone);
    if (Stream && !From)
        return UsageError(SStreamNeedsFrom);
    if (!Stream && From)
        return UsageError(SFromNeedsStream);

    // A report that the repairs would read ends with the road out.
    auto Hint = [Repair](const TConversion &Conversion, TStandardStream Log) {
        if (!Repair && Conversion.StoppedAtTimeFields())
            Print(Log, SRepairHint + u'\n');
    };
    // The output carries the converted text here, so the log goes to the error stream.
    if (Stream) {
        TConsoleConversion Conversion(ssError);
        Conversion.ForceCodePage(CodePage);
        Conversion.RepairTimeFields(Repair);
        // ConvertStandardStreams gives no result to test: getting past it without an exception
        // counts as converted.
        const bool Converted = RunGuarded([&] {
            Conversion.ConvertStandardStreams(*From);
            return true;
        });
        Hint(Conversion, ssError);
        return Converted ? 0 : 1;
    }

    TConsoleConversion Conversion(ssOutput, KeepBoth);
    Conversion.ForceCodePage(CodePage);
    Conversion.RepairTimeFields(Repair);
    bool AllConverted = true;
    for (qsizetype I = 0; I < Files.size(); ++I) {
        if (I > 0)
            Print(ssOutput, QStringLiteral("\n"));
        // False comes from a refused name as well as from a reported error; either way the
        // remaining files still get their turn.
        if (!RunGuarded([&] { return Conversion.ConvertFile(Files[I]); })) {
            AllConverted = false;
            Hint(Conversion, ssOutput);
        }
    }
    // A log that could not be written in full fails the run, even if each file was converted.
    if (FirstWriteError != 0) {
        Print(ssError,
              SProgramPrefix + SCannotWriteLog.arg(SystemErrorText(FirstWriteError)) + u'\n');
        return 1;
    }
    return AllConverted ? 0 : 1;
}
