#pragma once

#include "uConversion.h"
#include "uErrors.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>

// The smallest cue in each format, and what each converts into.
inline const QByteArray SimpleVtt = "WEBVTT\n\n00:01.000 --> 00:02.000\nA\n";
inline const QByteArray SimpleSrt = "1\r\n00:00:01,000 --> 00:00:02,000\r\nA\r\n";

// A host for the conversion that records the log and the prompts, and answers the prompts from
// a script: a text is typed and confirmed with OK, std::nullopt is "Annuler".
class TTestConversion : public TConversion
{
public:
    using TConversion::FDest;
    using TConversion::FFileExt;
    using TConversion::FFileName;
    using TConversion::FFilePath;
    using TConversion::FReading;
    using TConversion::FSource;
    using TConversion::FSourceSubtitleFileFormat;
    using TConversion::GetCorrectTime;

    struct TQuery
    {
        QString Caption, Prompt, Value;
    };

    QStringList Log;
    QList<TQuery> Queries;
    QList<std::optional<QString>> Answers;
    // Called with each log line as it is written, to act between two steps of a run.
    std::function<void(const QString &)> OnMessage;

    ~TTestConversion() override { FSource.Close(); } // before its folder goes

    // Makes FSource the lines of Text, read up to the line at Index, as a run reads them.
    void SetSource(const QByteArray &Text, qsizetype Index)
    {
        // A new file each time: on Windows, the one open cannot be written again.
        const QString Name = FSourceFolder.filePath(QString::number(++FSourceCount));
        QFile File(Name);
        if (!File.open(QIODevice::WriteOnly) || File.write(Text) != Text.size())
            qFatal("cannot write a source");
        File.close();
        FSource.Open(Name);
        FReading.emplace(FSource.Examine(), false);
        while (FSource.LineIndex() < Index && FSource.Advance()) { }
    }

    // Runs OpenSubtitleFile as an event handler would: "converted", "not converted", "abort",
    // or the message of any other exception.
    QString Run(const QString &FileName)
    {
        try {
            return OpenSubtitleFile(FileName) ? QStringLiteral("converted")
                                              : QStringLiteral("not converted");
        } catch (...) {
            return CurrentExceptionMessage().value_or(QStringLiteral("abort"));
        }
    }

protected:
    QTemporaryDir FSourceFolder;
    int FSourceCount = 0;

    void AddMessage(const QString &Text) override
    {
        Log << Text;
        if (OnMessage)
            OnMessage(Text);
    }

    bool InputQuery(const QString &Caption, const QString &Prompt, QString &Value) override
    {
        Queries << TQuery {Caption, Prompt, Value};
        if (Answers.isEmpty() || !Answers.first()) {
            if (!Answers.isEmpty())
                Answers.removeFirst();
            return false;
        }
        Value = *Answers.takeFirst();
        return true;
    }
};

inline QByteArray ReadAll(const QString &FileName)
{
    QFile File(FileName);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
}

inline void WriteAll(const QString &FileName, const QByteArray &Bytes)
{
    QFile File(FileName);
    if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size())
        qFatal("cannot write %s", qPrintable(FileName));
}

// Everything Folder holds, hidden files, folders, pipes and links included, by name.
inline QStringList EntriesOf(const QString &Folder)
{
    return QDir(Folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

// Lines of the command-line tool's log as it writes them to a file or a pipe: CR LF on Windows,
// as every Windows program writes text there.
inline QByteArray LogLines(QByteArray Text)
{
#ifdef Q_OS_WIN
    Text.replace("\n", "\r\n");
#endif
    return Text;
}

// How a program run ended, and what it wrote.
struct TRunResult
{
    bool Crashed;
    int Status; // the exit code, or the signal that ended it
    QByteArray Out, Err;
};

// Runs Program in Folder with Input on its standard input, and Environment's variables added.
inline TRunResult RunProgram(const QString &Program, const QStringList &Arguments,
                             const QString &Folder, const QByteArray &Input = {},
                             const QProcessEnvironment &Environment = {})
{
    QProcess Process;
    Process.setWorkingDirectory(Folder);
    QProcessEnvironment Full = QProcessEnvironment::systemEnvironment();
    Full.insert(Environment);
    Process.setProcessEnvironment(Full);
    Process.start(Program, Arguments);
    Process.write(Input);
    Process.closeWriteChannel();
    if (!Process.waitForFinished(60000))
        qFatal("%s did not finish", qPrintable(Program));
    return {Process.exitStatus() == QProcess::CrashExit, Process.exitCode(),
            Process.readAllStandardOutput(), Process.readAllStandardError()};
}
