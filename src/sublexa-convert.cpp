// sublexa-convert: the same conversion as the window, for batches and scripts.

#include "uConversion.h"
#include "uErrors.h"
#include "uMessages.h"

#include <QStringList>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

void Print(FILE *Stream, const QString &Text)
{
    QByteArray Bytes = Text.toUtf8();
    std::fwrite(Bytes.constData(), 1, size_t(Bytes.size()), Stream);
}

// The log goes to a stream; the name prompt asks on the terminal, and only there.
class TConsoleConversion : public TConversion
{
public:
    explicit TConsoleConversion(FILE *Log) : FLog(Log) { }

protected:
    void AddMessage(const QString &Text) override
    {
        Print(FLog, Text + u'\n');
        std::fflush(FLog);
    }

    bool InputQuery(const QString &Caption, const QString &Prompt, QString &Value) override
    {
        if (!isatty(STDIN_FILENO))
            return false; // a batch never overwrites and never waits
        Print(stderr,
              Caption + u'\n' + Prompt + QStringLiteral(" [") + Value + QStringLiteral("] "));
        std::fflush(stderr);
        std::string Answer;
        if (!std::getline(std::cin, Answer)) {
            Print(stderr, QStringLiteral("\n"));
            return false;
        }
        if (!Answer.empty())
            Value = QString::fromUtf8(Answer.data(), qsizetype(Answer.size()));
        return true;
    }

private:
    FILE *FLog;
};

// Runs one conversion as the window does; true when it was written.
template<typename TRun> bool RunGuarded(TRun &&Run)
{
    try {
        return Run();
    } catch (const EAbort &) {
        return false;
    } catch (const Exception &E) {
        Print(stderr, SProgramPrefix + E.Message() + u'\n');
    } catch (const std::bad_alloc &) {
        Print(stderr, SProgramPrefix + SErrorNoMemory + u'\n');
    } catch (const std::exception &E) {
        Print(stderr, SProgramPrefix + QString::fromLocal8Bit(E.what()) + u'\n');
    }
    return false;
}

int UsageError(const QString &Message)
{
    Print(stderr, SProgramPrefix + Message + u'\n' + SUsageHint + u'\n');
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    std::signal(SIGPIPE, SIG_IGN); // a closed output is reported as a write error
    QStringList Files;
    QString From;
    bool OptionsEnded = false;
    for (int I = 1; I < argc; ++I) {
        const QString Argument = QString::fromLocal8Bit(argv[I]);
        if (OptionsEnded || Argument == u"-" || !Argument.startsWith(u'-')) {
            Files << Argument;
        } else if (Argument == u"--") {
            OptionsEnded = true;
        } else if (Argument == u"--help") {
            Print(stdout, SHelp);
            return 0;
        } else if (Argument == u"--version") {
            Print(stdout, SVersion);
            return 0;
        } else if (Argument == u"--from" || Argument.startsWith(u"--from=")) {
            if (Argument == u"--from") {
                if (++I == argc)
                    return UsageError(SMissingFormat);
                From = QString::fromLocal8Bit(argv[I]);
            } else {
                From = Argument.mid(7);
            }
            if (From != u"vtt" && From != u"srt")
                return UsageError(SBadFormat.arg(From));
        } else {
            return UsageError(SUnknownOption.arg(Argument));
        }
    }
    if (Files.isEmpty())
        return UsageError(SNoFile);

    const bool Stream = Files.contains(QStringLiteral("-"));
    if (Stream && Files.size() > 1)
        return UsageError(SStreamAlone);
    if (Stream && From.isEmpty())
        return UsageError(SStreamNeedsFrom);
    if (!Stream && !From.isEmpty())
        return UsageError(SFromNeedsStream);

    if (Stream) {
        TConsoleConversion Conversion(stderr);
        const TSubtitleFileFormat Format = From == u"vtt" ? sffVtt : sffSrt;
        return RunGuarded([&] {
            Conversion.ConvertStream(Format, STDIN_FILENO, STDOUT_FILENO);
            return true;
        })
            ? 0
            : 1;
    }

    TConsoleConversion Conversion(stdout);
    bool AllConverted = true;
    for (qsizetype I = 0; I < Files.size(); ++I) {
        if (I > 0)
            Print(stdout, QStringLiteral("\n"));
        if (!RunGuarded([&] { return Conversion.OpenSubtitleFile(Files[I]); }))
            AllConverted = false;
        std::fflush(stdout);
    }
    return AllConverted ? 0 : 1;
}
