#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdio>
#include <unistd.h>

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
        if (!File
            || fwrite(Bytes.constData(), 1, size_t(Bytes.size()), File) != size_t(Bytes.size()))
            qFatal("cannot write %s", Name.constData());
        fclose(File);
    }

    QByteArray FFolder;
};
