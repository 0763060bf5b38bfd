#include "TLatin1Names.h"
#include "TTestConversion.h"
#include "uFileSystem.h"

#include <QtTest>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// sublexa-convert on the files and file systems users have: pipes and devices, USB sticks,
// machines without /proc, power cuts, signals, names from old archives. What this machine cannot
// mount is played by a preloaded shim (syscall-shim.c); what it can (loop images, a mount
// namespace) needs root and is skipped without it.
class TFileSystemsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void RefusesWhatIsNotAFile_data();
    void RefusesWhatIsNotAFile();
    void SavesOnEveryFileSystem_data();
    void SavesOnEveryFileSystem();
    void NeverTakesAnotherFilesName_data();
    void NeverTakesAnotherFilesName();
    void LeavesNothingWhenTheSyncFails_data();
    void LeavesNothingWhenTheSyncFails();
    void RemovesTheTemporaryFileOnSignals_data();
    void RemovesTheTemporaryFileOnSignals();
    void SavesWithoutProc();
    void SurvivesAPowerCut();
    void ConvertsNamesThatAreNotUtf8();
    void AsksWhenTheNameIsTakenByAnything_data();
    void AsksWhenTheNameIsTakenByAnything();
    void GivesEveryReasonInFrench();

private:
    // Runs Program with Arguments in the folder, the shim playing Shim.
    TRunResult Run(const QString &Program, const QStringList &Arguments, const QString &Shim = {});
    TRunResult Convert(const QString &Name, const QString &Shim = {})
    {
        return Run(SUBLEXA_CONVERT, {Name}, Shim);
    }
    bool RunAsRoot(const QString &Command);
    QString Path(const QString &Name) const { return FFolder->filePath(Name); }
    QStringList Files() const { return EntriesOf(FFolder->path()); }

    std::unique_ptr<QTemporaryDir> FFolder;
};

void TFileSystemsTest::init()
{
    FFolder = std::make_unique<QTemporaryDir>();
}

TRunResult TFileSystemsTest::Run(const QString &Program, const QStringList &Arguments,
                                 const QString &Shim)
{
    QProcessEnvironment Environment;
    if (!Shim.isEmpty()) {
        Environment.insert("LD_PRELOAD", SUBLEXA_SHIM_LIBRARY);
        Environment.insert("SUBLEXA_SHIM", Shim);
        // Under AddressSanitizer the shim comes first, which it would otherwise refuse.
        Environment.insert("ASAN_OPTIONS",
                           qEnvironmentVariable("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    }
    return RunProgram(Program, Arguments, FFolder->path(), {}, Environment);
}

bool TFileSystemsTest::RunAsRoot(const QString &Command)
{
    const TRunResult Result = Run("sh", {"-ec", Command});
    if (Result.Crashed || Result.Status != 0)
        qWarning("%s: %s", qPrintable(Command), Result.Err.constData());
    return !Result.Crashed && Result.Status == 0;
}

void TFileSystemsTest::RefusesWhatIsNotAFile_data()
{
    QTest::addColumn<QString>("Kind"); // how to make it
    QTest::addColumn<QString>("Reason");
    QTest::newRow("named pipe, which would wait for a writer")
        << "fifo"
        << "Le nom désigne un tube nommé, pas un fichier.";
    QTest::newRow("device, endless") << "zero"
                                     << "Le nom désigne un périphérique, pas un fichier.";
    QTest::newRow("socket") << "socket"
                            << "Le nom désigne un socket, pas un fichier.";
}

void TFileSystemsTest::RefusesWhatIsNotAFile()
{
    QFETCH(QString, Kind);
    QFETCH(QString, Reason);
    const QByteArray Name = QFile::encodeName(Path("x.srt"));
    if (Kind == "fifo") {
        QCOMPARE(mkfifo(Name.constData(), 0644), 0);
    } else if (Kind == "zero") {
        QCOMPARE(symlink("/dev/zero", Name.constData()), 0);
    } else {
        const int Socket = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un Address = {};
        Address.sun_family = AF_UNIX;
        QVERIFY(size_t(Name.size()) < sizeof Address.sun_path);
        std::strcpy(Address.sun_path, Name.constData());
        QCOMPARE(bind(Socket, reinterpret_cast<sockaddr *>(&Address), sizeof Address), 0);
        close(Socket);
    }
    const TRunResult Result = Convert("x.srt");
    QCOMPARE(Result.Status, 1);
    QCOMPARE(QString::fromUtf8(Result.Err),
             "sublexa-convert: Impossible d'ouvrir le fichier \"x.srt\". " + Reason + "\n");
    QVERIFY(Result.Out.endsWith("- Lecture du fichier...\n"));
    QCOMPARE(Files(), QStringList {"x.srt"});
}

void TFileSystemsTest::SavesOnEveryFileSystem_data()
{
    QTest::addColumn<QString>("Shim");
    QTest::newRow("FAT or exFAT: no anonymous file, no link") << "no-tmpfile,no-link";
    QTest::newRow("no anonymous file") << "no-tmpfile";
    QTest::newRow("no anonymous file, no no-replace rename") << "no-tmpfile,no-noreplace";
}

void TFileSystemsTest::SavesOnEveryFileSystem()
{
    QFETCH(QString, Shim);
    WriteAll(Path("a.vtt"), SimpleVtt);
    const TRunResult Result = Convert("a.vtt", Shim);
    QCOMPARE(Result.Err, QByteArray());
    QCOMPARE(Result.Status, 0);
    QCOMPARE(ReadAll(Path("a.srt")), SimpleSrt);
    QCOMPARE(Files(), QStringList({"a.srt", "a.vtt"}));
}

// Another program takes the name between the prompt and the save: its file stays as it is.
void TFileSystemsTest::NeverTakesAnotherFilesName_data()
{
    QTest::addColumn<QString>("Shim");
    QTest::newRow("anonymous file") << "taken";
    QTest::newRow("temporary file, no-replace rename") << "no-tmpfile,taken";
    QTest::newRow("temporary file, link") << "no-tmpfile,no-noreplace,taken";
}

void TFileSystemsTest::NeverTakesAnotherFilesName()
{
    QFETCH(QString, Shim);
    WriteAll(Path("a.vtt"), SimpleVtt);
    const TRunResult Result = Convert("a.vtt", Shim);
    QCOMPARE(Result.Status, 1);
    QCOMPARE(QString::fromUtf8(Result.Err),
             "sublexa-convert: Impossible de créer le fichier \"a.srt\". Le fichier existe.\n");
    QCOMPARE(ReadAll(Path("a.srt")), QByteArray("other"));
    QCOMPARE(Files(), QStringList({"a.srt", "a.vtt"}));
}

void TFileSystemsTest::LeavesNothingWhenTheSyncFails_data()
{
    QTest::addColumn<QString>("Shim");
    QTest::addColumn<int>("Cues");
    QTest::newRow("anonymous file") << "sync-fails" << 1;
    QTest::newRow("temporary file") << "no-tmpfile,sync-fails" << 1;
    // Large enough for the disk to be flushed while the output is written: a failure there is
    // not forgotten when the last sync succeeds.
    QTest::newRow("flush during the writing") << "first-sync-fails" << 400000;
}

void TFileSystemsTest::LeavesNothingWhenTheSyncFails()
{
    QFETCH(QString, Shim);
    QFETCH(int, Cues);
    QByteArray Source = SimpleVtt;
    for (int Cue = 1; Cue < Cues; ++Cue)
        Source += "\n00:00:01.000 --> 00:00:02.000\nUne ligne de texte\n";
    WriteAll(Path("a.vtt"), Source);
    const TRunResult Result = Convert("a.vtt", Shim);
    QCOMPARE(Result.Status, 1);
    QCOMPARE(QString::fromUtf8(Result.Err),
             "sublexa-convert: Impossible de créer le fichier \"a.srt\". Erreur d'entrée/sortie "
             "sur le périphérique.\n");
    QVERIFY(!Result.Out.contains("SUCCÈS"));
    QCOMPARE(Files(), QStringList {"a.vtt"});
}

void TFileSystemsTest::RemovesTheTemporaryFileOnSignals_data()
{
    QTest::addColumn<int>("Signal");
    QTest::newRow("SIGHUP, the terminal closed") << int(SIGHUP);
    QTest::newRow("SIGINT, Ctrl+C") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGXFSZ, the file-size limit") << int(SIGXFSZ);
}

void TFileSystemsTest::RemovesTheTemporaryFileOnSignals()
{
    QFETCH(int, Signal);
    WriteAll(Path("a.vtt"), SimpleVtt);
    const TRunResult Result = Convert("a.vtt", QString("no-tmpfile,signal=%1").arg(Signal));
    QVERIFY(Result.Crashed);
    QCOMPARE(Result.Status, Signal);
    QCOMPARE(Files(), QStringList {"a.vtt"});
}

// A chroot or a small container: no /proc to name an anonymous file through.
void TFileSystemsTest::SavesWithoutProc()
{
    if (geteuid() != 0)
        QSKIP("needs root for a mount namespace");
#ifdef __SANITIZE_ADDRESS__
    QSKIP("AddressSanitizer itself cannot run without /proc");
#endif
    WriteAll(Path("a.vtt"), SimpleVtt);
    const TRunResult Result = Run(
        "unshare",
        {"--mount", "sh", "-ec", "mount -t tmpfs none /proc; exec \"$0\" a.vtt", SUBLEXA_CONVERT});
    QCOMPARE(Result.Err, QByteArray());
    QCOMPARE(Result.Status, 0);
    QCOMPARE(ReadAll(Path("a.srt")), SimpleSrt);
    QCOMPARE(Files(), QStringList({"a.srt", "a.vtt"}));
}

// The disk as a power cut leaves it: the image of an ext4 file system copied right after the run,
// with the journal committing only every minute. A conversion reported done is on it, whole.
void TFileSystemsTest::SurvivesAPowerCut()
{
    if (geteuid() != 0)
        QSKIP("needs root for loop mounts");
    QByteArray Source = "WEBVTT\n\n";
    for (int I = 0; I < 5000; ++I)
        Source += QByteArray::number(I) + "\n00:01.000 --> 00:02.000\nSome text of a cue\n\n";
    WriteAll(Path("a.vtt"), Source);
    QVERIFY(RunAsRoot("truncate -s 64M disk.img; mkfs.ext4 -q -F disk.img; mkdir disk copy;"
                      "mount -o loop,commit=60 disk.img disk; cp a.vtt disk/; sync -f disk/a.vtt"));
    QVERIFY(QDir().mkdir(Path("here")));
    WriteAll(Path("here/a.vtt"), Source);
    QCOMPARE(Run(SUBLEXA_CONVERT, {"here/a.vtt"}).Status, 0);
    const TRunResult Result = Run(SUBLEXA_CONVERT, {"disk/a.vtt"});
    const bool Copied = RunAsRoot("cp disk.img copy.img; umount disk; mount -o loop copy.img copy");
    QCOMPARE(Result.Status, 0);
    QVERIFY(Copied);
    const QByteArray Output = ReadAll(Path("copy/a.srt"));
    RunAsRoot("umount copy");
    QCOMPARE(Output, ReadAll(Path("here/a.srt")));
}

// Latin-1 names from old archives: the file itself is converted, under the same bytes with the
// other extension, even beside a file named as those bytes would be read as UTF-8.
void TFileSystemsTest::ConvertsNamesThatAreNotUtf8()
{
    const TLatin1Names Names(FFolder->path(), SimpleVtt);
    const TRunResult Result
        = Run("sh", {"-c", "exec \"$0\" \"$(printf '\\351pisode.vtt')\"", SUBLEXA_CONVERT});
    QCOMPARE(Result.Err, QByteArray());
    QCOMPARE(Result.Status, 0);
    QVERIFY(Result.Out.startsWith("Fichier source : \xe9pisode.vtt\n"));
    QVERIFY(Result.Out.contains("- Sauvegarde du fichier \"\xe9pisode.srt\"...\n"));
    QCOMPARE(Names.Output(), SimpleSrt);
    QVERIFY(!Names.DecoyConverted());
}

void TFileSystemsTest::AsksWhenTheNameIsTakenByAnything_data()
{
    QTest::addColumn<QString>("Kind");
    QTest::newRow("folder") << "folder";
    QTest::newRow("dangling link") << "link";
    QTest::newRow("named pipe") << "fifo";
}

void TFileSystemsTest::AsksWhenTheNameIsTakenByAnything()
{
    QFETCH(QString, Kind);
    WriteAll(Path("a.vtt"), SimpleVtt);
    const QByteArray Taken = QFile::encodeName(Path("a.srt"));
    if (Kind == "folder")
        QVERIFY(QDir().mkdir(Path("a.srt")));
    else if (Kind == "link")
        QCOMPARE(symlink("nowhere", Taken.constData()), 0);
    else
        QCOMPARE(mkfifo(Taken.constData(), 0644), 0);
    TTestConversion Conversion;
    Conversion.Answers = {QString("b")};
    QCOMPARE(Conversion.Run(Path("a.vtt")), QString("converted"));
    QCOMPARE(Conversion.Queries.size(), 1);
    QCOMPARE(Conversion.Queries[0].Caption, QString("Le fichier \"a.srt\" existe déjà"));
    QCOMPARE(ReadAll(Path("b.srt")), SimpleSrt);
}

// The system's own texts are English: none of them may reach the user.
void TFileSystemsTest::GivesEveryReasonInFrench()
{
    for (int ErrorCode = 1; ErrorCode < 134; ++ErrorCode) {
        const QString Reason = SystemErrorText(ErrorCode);
        QVERIFY2(!Reason.contains(QString::fromLocal8Bit(std::strerror(ErrorCode))),
                 qPrintable(Reason));
    }
}

QTEST_GUILESS_MAIN(TFileSystemsTest)
#include "tst_FileSystems.moc"
