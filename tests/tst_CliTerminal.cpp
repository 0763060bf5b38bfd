#include "TTestConversion.h"

#include <QtTest>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

// sublexa-convert where the system shows: the prompt and control characters on a terminal, a log
// that cannot be written, libraries in the folder it runs in.
class TCliTerminalTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void LoadsNoLibraryFromTheFolder();
    void AsksOnATerminal_data();
    void AsksOnATerminal();
    void ReportsAFailedLogWrite();
    void ShowsControlCharactersOnATerminal();

private:
    TRunResult Run(const QStringList &Arguments, const QByteArray &Input = {})
    {
        return RunProgram(SUBLEXA_CONVERT, Arguments, FFolder->path(), Input);
    }
    // Starts sublexa-convert FileName in the folder on a new pseudo-terminal, Master its other
    // end; the child's pid, or -1.
    pid_t StartOnTerminal(const char *FileName, int &Master);
    static QByteArray ReadToEnd(int Master);
    QString Path(const QString &Name) const { return FFolder->filePath(Name); }

    std::unique_ptr<QTemporaryDir> FFolder;
};

void TCliTerminalTest::init()
{
    FFolder = std::make_unique<QTemporaryDir>();
}

pid_t TCliTerminalTest::StartOnTerminal(const char *FileName, int &Master)
{
    const pid_t Child = forkpty(&Master, nullptr, nullptr, nullptr);
    if (Child == 0) {
        if (chdir(QFile::encodeName(FFolder->path()).constData()) == 0)
            execl(SUBLEXA_CONVERT, SUBLEXA_CONVERT, FileName, nullptr);
        _exit(127);
    }
    return Child;
}

QByteArray TCliTerminalTest::ReadToEnd(int Master)
{
    QByteArray Screen;
    char Buffer[4096];
    for (ssize_t Got; (Got = read(Master, Buffer, sizeof Buffer)) > 0;)
        Screen.append(Buffer, Got);
    return Screen;
}

// A folder of downloads may hold anything: a library named like one of the program's is not
// taken from the folder it runs in.
void TCliTerminalTest::LoadsNoLibraryFromTheFolder()
{
    for (const char *Library : {"libQt6Core.so.6", "libstdc++.so.6", "libc.so.6"})
        WriteAll(FFolder->filePath(Library), "not a library");
    const TRunResult Result = Run({"--version"});
    QCOMPARE(Result.Err, QByteArray());
    QCOMPARE(Result.Status, 0);
}

void TCliTerminalTest::AsksOnATerminal_data()
{
    QTest::addColumn<QByteArrayList>("Keys"); // typed at each prompt in turn
    QTest::addColumn<QString>("Written"); // empty: cancelled
    QTest::newRow("new name") << QByteArrayList {"b\n"} << "b.srt";
    QTest::newRow("Enter keeps the name, asked again") << QByteArrayList {"\n", "c\n"} << "c.srt";
    QTest::newRow("end of input cancels") << QByteArrayList {"\x04"} << "";
}

// The prompt on a real terminal: a pseudo-terminal typed into line by line.
void TCliTerminalTest::AsksOnATerminal()
{
    QFETCH(QByteArrayList, Keys);
    QFETCH(QString, Written);
    WriteAll(Path("a.vtt"), SimpleVtt);
    WriteAll(Path("a.srt"), "old");
    int Master;
    const pid_t Child = StartOnTerminal("a.vtt", Master);
    QVERIFY(Child >= 0);
    QByteArray Screen;
    auto ReadUntil = [&](const QByteArray &Wanted) {
        char Buffer[4096];
        while (!Screen.endsWith(Wanted)) {
            const ssize_t Got = read(Master, Buffer, sizeof Buffer);
            if (Got <= 0)
                return false;
            Screen.append(Buffer, Got);
        }
        return true;
    };
    const QByteArray Prompt = "Le fichier \"a.srt\" existe déjà\r\nSaisissez un nouveau nom "
                              "SANS extension : [a] ";
    for (const QByteArray &Key : Keys) {
        QVERIFY2(ReadUntil(Prompt), Screen.constData());
        QCOMPARE(write(Master, Key.constData(), size_t(Key.size())), ssize_t(Key.size()));
    }
    int Status;
    ReadToEnd(Master);
    waitpid(Child, &Status, 0);
    close(Master);
    QCOMPARE(WEXITSTATUS(Status), Written.isEmpty() ? 1 : 0);
    QCOMPARE(ReadAll(Path("a.srt")), QByteArray("old"));
    if (!Written.isEmpty())
        QCOMPARE(ReadAll(Path(Written)), SimpleSrt);
}

// A log that cannot be written (a full disk) is a failure, even when the file was converted.
void TCliTerminalTest::ReportsAFailedLogWrite()
{
    WriteAll(Path("a.vtt"), SimpleVtt);
    QProcess Process;
    Process.setWorkingDirectory(FFolder->path());
    Process.setStandardOutputFile("/dev/full");
    Process.start(SUBLEXA_CONVERT, {"a.vtt"});
    QVERIFY(Process.waitForFinished(60000));
    QCOMPARE(Process.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(Process.readAllStandardError()),
             "sublexa-convert: Impossible d'écrire le journal. Espace insuffisant sur le "
             "disque.\n");
    QCOMPARE(ReadAll(Path("a.srt")), SimpleSrt);
}

// A quoted source line holding an escape sequence (here one that retitles a terminal) is shown,
// not played, on a terminal; written to a file or a pipe it stays as it is.
void TCliTerminalTest::ShowsControlCharactersOnATerminal()
{
    WriteAll(Path("a.vtt"), "WEBVTT\n\n00:01.000 --> 00:02.x\x1b]0;pwned\x07\x81\n");
    const QByteArray Quoted = "Les millièmes sont erronés dans le 2ème champ de temps : "
                              "00:01.000 --> 00:02.x";
    const TRunResult Piped = Run({"a.vtt"});
    QVERIFY2(Piped.Out.contains(Quoted + "\x1b]0;pwned\x07\xc2\x81\n"), Piped.Out.constData());

    int Master;
    const pid_t Child = StartOnTerminal("a.vtt", Master);
    QVERIFY(Child >= 0);
    const QByteArray Screen = ReadToEnd(Master);
    int Status;
    waitpid(Child, &Status, 0);
    close(Master);
    QCOMPARE(WEXITSTATUS(Status), 1);
    QVERIFY2(Screen.contains(Quoted + "\\x1B]0;pwned\\x07\\u0081\r\n"), Screen.constData());
    QVERIFY(!Screen.contains('\x1b') && !Screen.contains('\x07'));
}

QTEST_GUILESS_MAIN(TCliTerminalTest)
#include "tst_CliTerminal.moc"
