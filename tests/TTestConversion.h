#pragma once

#include "uConversion.h"
#include "uErrors.h"

#include <QFile>
#include <QTemporaryFile>
#include <QList>
#include <QStringList>
#include <cstdio>
#include <unistd.h>
#include <functional>
#include <optional>

// A host for the conversion that records the log and the prompts, and answers the prompts from
// a script: a text is typed and confirmed with OK, std::nullopt is "Annuler".
class TTestConversion : public TConversion
{
public:
    using TConversion::FDest;
    using TConversion::FFileExt;
    using TConversion::FFileName;
    using TConversion::FFilePath;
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

    // Makes FSource the lines of Text, read up to the line at Index, as a run reads them.
    void SetSource(const QByteArray &Text, qsizetype Index)
    {
        QTemporaryFile File;
        if (!File.open() || File.write(Text) != Text.size() || !File.flush())
            qFatal("cannot write a source");
        FSource.Open(File.fileName());
        FSource.Examine(false);
        while (FSource.LineIndex() < Index && FSource.Advance()) {
        }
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

// Two sources whose names differ only in how their bytes are read: an old archive's Latin-1
// "\xE9pisode.vtt" (not UTF-8) and a decoy named as those bytes would be read as UTF-8
// ("\uFFFDpisode.vtt"). Qt cannot name the first one, nor remove it with its folder: this does.
class TLatin1Names
{
public:
    explicit TLatin1Names(const QString &Folder, const QByteArray &Source)
        : FFolder(QFile::encodeName(Folder) + '/')
    {
        Write("\xe9pisode.vtt", Source);
        Write("\xef\xbf\xbdpisode.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\nOther\n");
    }
    ~TLatin1Names()
    {
        for (const char *Name : {"\xe9pisode.vtt", "\xe9pisode.srt"})
            unlink(FFolder + Name);
    }
    QByteArray Folder() const { return FFolder; }
    // The Latin-1 source's output, or "<missing>".
    QByteArray Output() const
    {
        QFile File;
        FILE *Handle = fopen(FFolder + "\xe9pisode.srt", "r");
        return Handle && File.open(Handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)
            ? File.readAll()
            : QByteArray("<missing>");
    }
    bool DecoyConverted() const { return access(FFolder + "\xef\xbf\xbdpisode.srt", F_OK) == 0; }

private:
    void Write(const QByteArray &Name, const QByteArray &Bytes) const
    {
        FILE *File = fopen(FFolder + Name, "w");
        if (!File || fwrite(Bytes.constData(), 1, size_t(Bytes.size()), File) != size_t(Bytes.size()))
            qFatal("cannot write %s", Name.constData());
        fclose(File);
    }

    QByteArray FFolder;
};
