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

const QString SHelp = QStringLiteral(
    "Utilisation : sublexa-convert [OPTION]... FICHIER...\n"
    "   ou : sublexa-convert --from FORMAT -\n"
    "Convertit chaque FICHIER de sous-titres du format WebVTT (.vtt) vers le format SubRip\n"
    "(.srt), ou inversement selon son extension, et écrit le résultat à côté de la source,\n"
    "sous le même nom avec l'autre extension.\n"
    "\n"
    "  -              lit l'entrée standard et écrit sur la sortie standard ;\n"
    "                 le journal va alors sur la sortie d'erreur\n"
    "  --from FORMAT  format de l'entrée standard : vtt ou srt\n"
    "  --help         affiche cette aide et quitte\n"
    "  --version      affiche la version et quitte\n"
    "\n"
    "Quand le fichier de sortie existe déjà, un nouveau nom est demandé sur le terminal ;\n"
    "si l'entrée standard n'est pas un terminal, la conversion de ce fichier est annulée.\n"
    "\n"
    "Code de sortie : 0 si tous les fichiers ont été convertis, 1 sinon, 2 en cas d'erreur\n"
    "d'utilisation.\n");
const QString SVersion = QStringLiteral("Sublexa 1.0\n");
const QString SProgramPrefix = QStringLiteral("sublexa-convert: ");
const QString SUsageHint = QStringLiteral("Essayez « sublexa-convert --help ».");
const QString SUnknownOption = QStringLiteral("option inconnue : %1");
const QString SBadFormat = QStringLiteral("format inconnu : « %1 » (vtt ou srt attendu)");
const QString SMissingFormat = QStringLiteral("l'option --from demande un format (vtt ou srt)");
const QString SNoFile = QStringLiteral("aucun fichier à convertir");
const QString SStreamAlone = QStringLiteral("« - » doit être le seul fichier");
const QString SFromNeedsStream = QStringLiteral("--from ne s'emploie qu'avec « - »");
const QString SStreamNeedsFrom = QStringLiteral("« - » demande --from vtt ou --from srt");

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
