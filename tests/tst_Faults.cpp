#include "TTestConversion.h"

#include <QtTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// What a failing disk or a refused right does to a run: a report in French, no partial or
// emptied file, nothing else changed. Runs that need fewer rights or a file-size limit happen in
// a child process, so that the test works as root too.
class TFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void ReportsUnreadableSource();
    void ReportsUnwritableFolder();
    void LeavesNothingWhenTheDiskFills();

private:
    struct TLimits
    {
        bool Unprivileged = false;
        rlim_t FileSize = RLIM_INFINITY;
    };
    // The outcome of a run of FileName (TTestConversion::Run) in a child under Limits, then its
    // last log line.
    QStringList RunInChild(const QString &FileName, TLimits Limits);
    QString Path(const QString &Name) const { return FFolder->filePath(Name); }
    QStringList Files(const QString &Folder) const
    {
        return QDir(Folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    std::unique_ptr<QTemporaryDir> FFolder;
};

void TFaultsTest::init()
{
    FFolder = std::make_unique<QTemporaryDir>();
    // Open to the unprivileged child; each test closes what it needs closed.
    QFile::setPermissions(FFolder->path(), QFileDevice::Permissions(0x7777));
}

QStringList TFaultsTest::RunInChild(const QString &FileName, TLimits Limits)
{
    int Pipe[2];
    if (pipe(Pipe) != 0)
        qFatal("pipe");
    const pid_t Child = fork();
    if (Child == 0) {
        close(Pipe[0]);
        if (Limits.Unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        const rlimit Limit {Limits.FileSize, Limits.FileSize};
        std::signal(SIGXFSZ, SIG_IGN); // a write beyond the limit fails instead
        setrlimit(RLIMIT_FSIZE, &Limit);
        TTestConversion Conversion;
        const QString Outcome = Conversion.Run(FileName);
        const QByteArray Report
            = (Outcome + u'\n' + Conversion.Log.value(Conversion.Log.size() - 1)).toUtf8();
        if (write(Pipe[1], Report.constData(), size_t(Report.size())) < 0)
            _exit(3);
        _exit(0);
    }
    close(Pipe[1]);
    QByteArray Report;
    char Buffer[4096];
    for (ssize_t Got; (Got = read(Pipe[0], Buffer, sizeof Buffer)) > 0;)
        Report.append(Buffer, Got);
    close(Pipe[0]);
    int Status = 0;
    waitpid(Child, &Status, 0);
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
        return {QString("child failed: %1").arg(Status)};
    return QString::fromUtf8(Report).split(u'\n');
}

void TFaultsTest::ReportsUnreadableSource()
{
    WriteAll(Path("a.vtt"), SimpleVtt);
    QFile::setPermissions(Path("a.vtt"), QFileDevice::Permissions());
    const QStringList Result = RunInChild(Path("a.vtt"), {true});
    QCOMPARE(Result,
             QStringList({"Impossible d'ouvrir le fichier \"" + Path("a.vtt") + "\". Accès refusé.",
                          "- Lecture du fichier..."}));
    QCOMPARE(Files(FFolder->path()), QStringList {"a.vtt"});
}

void TFaultsTest::ReportsUnwritableFolder()
{
    WriteAll(Path("a.vtt"), SimpleVtt);
    QFile::setPermissions(FFolder->path(),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                              | QFileDevice::ExeOther);
    const QStringList Result = RunInChild(Path("a.vtt"), {true});
    QFile::setPermissions(FFolder->path(), QFileDevice::Permissions(0x7777));
    QCOMPARE(Result,
             QStringList({"Impossible de créer le fichier \"" + Path("a.srt") + "\". Accès refusé.",
                          "- Sauvegarde du fichier \"a.srt\"..."}));
    QCOMPARE(Files(FFolder->path()), QStringList {"a.vtt"});
}

// The save stops when the disk (here a file-size limit) refuses more: no partial file is left.
void TFaultsTest::LeavesNothingWhenTheDiskFills()
{
    QByteArray Big = "WEBVTT\n\n00:01.000 --> 00:02.000\n";
    while (Big.size() < 200000)
        Big += "a line of text that takes some room on the disk\n";
    WriteAll(Path("a.vtt"), Big);
    const QStringList Result = RunInChild(Path("a.vtt"), {false, 64 * 1024});
    QCOMPARE(Result,
             QStringList({"Impossible de créer le fichier \"" + Path("a.srt")
                              + "\". Le fichier est trop volumineux.",
                          "- Sauvegarde du fichier \"a.srt\"..."}));
    QCOMPARE(Files(FFolder->path()), QStringList {"a.vtt"});
    QCOMPARE(ReadAll(Path("a.vtt")), Big);
}

QTEST_GUILESS_MAIN(TFaultsTest)
#include "tst_Faults.moc"
