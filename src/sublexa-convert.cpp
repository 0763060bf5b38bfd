// sublexa-convert: the same conversion as the window, for batches and scripts.

#include "uConversion.h"
#include "uErrors.h"
#include "uFileSystem.h"
#include "uMessages.h"

#include <QStringList>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

int FirstWriteError = 0; // errno of the first line that could not be written, or 0

// Text for a stream: UTF-8, with file names' stray bytes as they were. On a terminal, control
// characters are shown as \xHH (or \uHHHH) rather than sent: a file could hold escape sequences
// that retitle or garble the terminal. Line breaks and tabs are the program's own, and stay.
QByteArray ForStream(const QString &Text, bool Terminal)
{
    if (!Terminal) {
        const QByteArray Bytes = EncodeFileName(Text);
        return Bytes.isNull() ? Text.toUtf8() : Bytes;
    }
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
        else if (Code >= 0xDC80 && Code <= 0xDCFF) // a byte of a file name that is not UTF-8
            Shown += QStringLiteral("\\x") + Hex(Code - 0xDC00, 2);
        else
            Shown += C;
    }
    return Shown.toUtf8();
}

void Print(FILE *Stream, const QString &Text)
{
    static const bool Terminal[3] = {false, bool(isatty(STDOUT_FILENO)), bool(isatty(STDERR_FILENO))};
    const QByteArray Bytes = ForStream(Text, Terminal[Stream == stderr ? 2 : 1]);
    if ((std::fwrite(Bytes.constData(), 1, size_t(Bytes.size()), Stream) != size_t(Bytes.size())
         || std::fflush(Stream) != 0)
        && FirstWriteError == 0)
        FirstWriteError = errno ? errno : EIO;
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
    }

    bool InputQuery(const QString &Caption, const QString &Prompt, QString &Value) override
    {
        if (!isatty(STDIN_FILENO))
            return false; // a batch never overwrites and never waits
        Print(stderr,
              Caption + u'\n' + Prompt + QStringLiteral(" [") + Value + QStringLiteral("] "));
        std::string Answer;
        if (!std::getline(std::cin, Answer)) {
            Print(stderr, QStringLiteral("\n"));
            return false;
        }
        if (!Answer.empty())
            Value = DecodeFileName(QByteArrayView(Answer.data(), qsizetype(Answer.size())));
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
        const QString Argument = DecodeFileName(argv[I]);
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
                From = DecodeFileName(argv[I]);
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
    }
    if (FirstWriteError != 0) {
        Print(stderr, SProgramPrefix + SCannotWriteLog.arg(SystemErrorText(FirstWriteError)) + u'\n');
        return 1;
    }
    return AllConverted ? 0 : 1;
}
