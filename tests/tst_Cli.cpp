#include "TTestConversion.h"

#include <QtTest>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

// sublexa-convert: exit status, what goes to which stream, and the prompt on a terminal.
class TCliTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void ConvertsEveryFile();
    void FailsOnAnyFile_data();
    void FailsOnAnyFile();
    void NeverOverwritesInABatch();
    void ConvertsStandardStreams();
    void RejectsUsage_data();
    void RejectsUsage();
    void TellsHelpAndVersion();
    void LoadsNoLibraryFromTheFolder();
    void AsksOnATerminal_data();
    void AsksOnATerminal();
    void ReportsAFailedLogWrite();
    void ShowsControlCharactersOnATerminal();

private:
    struct TResult
    {
        int Status;
        QByteArray Out, Err;
    };
    TResult Run(const QStringList &Arguments, const QByteArray &Input = {});
    // Starts sublexa-convert FileName in the folder on a new pseudo-terminal, Master its other
    // end; the child's pid, or -1.
    pid_t StartOnTerminal(const char *FileName, int &Master);
    static QByteArray ReadToEnd(int Master);
    QString Path(const QString &Name) const { return FFolder->filePath(Name); }

    std::unique_ptr<QTemporaryDir> FFolder;
};

const QByteArray SimpleVtt = "WEBVTT\n\n00:01.000 --> 00:02.000\nA\n";
const QByteArray SimpleSrt = "1\r\n00:00:01,000 --> 00:00:02,000\r\nA\r\n";

void TCliTest::init()
{
    FFolder = std::make_unique<QTemporaryDir>();
}

TCliTest::TResult TCliTest::Run(const QStringList &Arguments, const QByteArray &Input)
{
    QProcess Process;
    Process.setWorkingDirectory(FFolder->path());
    Process.start(SUBLEXA_CONVERT, Arguments);
    Process.write(Input);
    Process.closeWriteChannel();
    if (!Process.waitForFinished(60000))
        qFatal("sublexa-convert did not finish");
    return {Process.exitCode(), Process.readAllStandardOutput(), Process.readAllStandardError()};
}

pid_t TCliTest::StartOnTerminal(const char *FileName, int &Master)
{
    const pid_t Child = forkpty(&Master, nullptr, nullptr, nullptr);
    if (Child == 0) {
        if (chdir(QFile::encodeName(FFolder->path()).constData()) == 0)
            execl(SUBLEXA_CONVERT, SUBLEXA_CONVERT, FileName, nullptr);
        _exit(127);
    }
    return Child;
}

QByteArray TCliTest::ReadToEnd(int Master)
{
    QByteArray Screen;
    char Buffer[4096];
    for (ssize_t Got; (Got = read(Master, Buffer, sizeof Buffer)) > 0;)
        Screen.append(Buffer, Got);
    return Screen;
}

void TCliTest::ConvertsEveryFile()
{
    WriteAll(Path("a.vtt"), SimpleVtt);
    WriteAll(Path("b.vtt"), SimpleVtt);
    const TResult Result = Run({"a.vtt", "b.vtt"});
    QCOMPARE(Result.Status, 0);
    QCOMPARE(Result.Err, QByteArray());
    const QString Log = "Fichier source : %1\n\n- Lecture du fichier...\n- Lecture terminée.\n"
                        "- Analyse...\n- Analyse terminée.\n- Sauvegarde du fichier \"%2\"...\n"
                        "- Sauvegarde terminée.\n\nConversion terminée avec SUCCÈS.\n";
    QCOMPARE(QString::fromUtf8(Result.Out),
             Log.arg("a.vtt", "a.srt") + "\n" + Log.arg("b.vtt", "b.srt"));
    QCOMPARE(ReadAll(Path("a.srt")), SimpleSrt);
    QCOMPARE(ReadAll(Path("b.srt")), SimpleSrt);
}

void TCliTest::FailsOnAnyFile_data()
{
    QTest::addColumn<QString>("Bad");
    QTest::addColumn<QByteArray>("Err");
    QTest::addColumn<QByteArray>("LastLogLine");
    QTest::newRow("missing") << "missing.vtt"
                             << QByteArray(
                                    "sublexa-convert: Impossible d'ouvrir le fichier "
                                    "\"missing.vtt\". Le fichier spécifié est introuvable.\n")
                             << QByteArray("- Lecture du fichier...");
    QTest::newRow("unrecognised") << "notes.txt" << QByteArray()
                                  << QByteArray("ERREUR : Format de fichier non reconnu : .txt");
    QTest::newRow("malformed") << "bad.vtt" << QByteArray()
                               << QByteArray("Les secondes sont erronées dans le 1er champ de "
                                             "temps : 00:61.000 --> 00:62.000");
}

void TCliTest::FailsOnAnyFile()
{
    QFETCH(QString, Bad);
    QFETCH(QByteArray, Err);
    QFETCH(QByteArray, LastLogLine);
    WriteAll(Path("a.vtt"), SimpleVtt);
    WriteAll(Path("notes.txt"), SimpleVtt);
    WriteAll(Path("bad.vtt"), "WEBVTT\n\n00:61.000 --> 00:62.000\n");
    const TResult Result = Run({Bad, "a.vtt"});
    QCOMPARE(Result.Status, 1);
    QCOMPARE(Result.Err, Err);
    const QList<QByteArray> Runs = Result.Out.split('\n');
    QVERIFY(Runs.contains(LastLogLine));
    QVERIFY(Result.Out.endsWith("Conversion terminée avec SUCCÈS.\n")); // the next file still runs
    QCOMPARE(ReadAll(Path("a.srt")), SimpleSrt);
}

void TCliTest::NeverOverwritesInABatch()
{
    WriteAll(Path("a.vtt"), SimpleVtt);
    WriteAll(Path("a.srt"), "old");
    const TResult Result = Run({"a.vtt"}, "b\n"); // standard input is a pipe, not a terminal
    QCOMPARE(Result.Status, 1);
    QVERIFY(Result.Out.endsWith("\nConversion annulée à la demande de l'utilisateur.\n"));
    QCOMPARE(ReadAll(Path("a.srt")), QByteArray("old"));
    QVERIFY(!QFile::exists(Path("b.srt")));
}

void TCliTest::ConvertsStandardStreams()
{
    TResult Result = Run({"--from", "vtt", "-"}, SimpleVtt);
    QCOMPARE(Result.Status, 0);
    QCOMPARE(Result.Out, SimpleSrt);
    QVERIFY(Result.Err.startsWith("Fichier source : (entrée standard)\n"));
    QVERIFY(Result.Err.endsWith("Conversion terminée avec SUCCÈS.\n"));

    Result = Run({"--from=srt", "-"}, "1\n00:00:01,000 --> 00:00:02,000\nA\n");
    QCOMPARE(Result.Out, QByteArray("WEBVTT\r\n\r\n1\r\n00:00:01.000 --> 00:00:02.000\r\nA\r\n"));

    Result = Run({"--from", "vtt", "-"}, "WEBVTT\n");
    QCOMPARE(Result.Status, 1);
    QCOMPARE(Result.Out, QByteArray());
    QVERIFY(Result.Err.endsWith(
        "ERREUR : Le fichier source ne contient aucune ligne de temps (-->).\n"));
}

void TCliTest::RejectsUsage_data()
{
    QTest::addColumn<QStringList>("Arguments");
    QTest::newRow("no file") << QStringList();
    QTest::newRow("unknown option") << QStringList({"--fast", "a.vtt"});
    QTest::newRow("stream without format") << QStringList({"-"});
    QTest::newRow("unknown format") << QStringList({"--from", "ass", "-"});
    QTest::newRow("format without value") << QStringList({"-", "--from"});
    QTest::newRow("stream among files") << QStringList({"--from", "vtt", "-", "a.vtt"});
    QTest::newRow("format for files") << QStringList({"--from", "vtt", "a.vtt"});
}

void TCliTest::RejectsUsage()
{
    QFETCH(QStringList, Arguments);
    WriteAll(Path("a.vtt"), SimpleVtt);
    const TResult Result = Run(Arguments);
    QCOMPARE(Result.Status, 2);
    QCOMPARE(Result.Out, QByteArray());
    QVERIFY(Result.Err.startsWith("sublexa-convert: "));
    QVERIFY(Result.Err.endsWith("Essayez « sublexa-convert --help ».\n"));
    QVERIFY(!QFile::exists(Path("a.srt")));
}

void TCliTest::TellsHelpAndVersion()
{
    TResult Result = Run({"--version"});
    QCOMPARE(Result.Status, 0);
    QCOMPARE(Result.Out, QByteArray("Sublexa 1.0\n"));
    Result = Run({"--help"});
    QCOMPARE(Result.Status, 0);
    QVERIFY(Result.Out.startsWith("Utilisation : sublexa-convert [OPTION]... FICHIER...\n"));
}

// A folder of downloads may hold anything: a library named like one of the program's is not
// taken from the folder it runs in.
void TCliTest::LoadsNoLibraryFromTheFolder()
{
    for (const char *Library : {"libQt6Core.so.6", "libstdc++.so.6", "libc.so.6"})
        WriteAll(FFolder->filePath(Library), "not a library");
    const TResult Result = Run({"--version"});
    QCOMPARE(Result.Err, QByteArray());
    QCOMPARE(Result.Status, 0);
}

void TCliTest::AsksOnATerminal_data()
{
    QTest::addColumn<QByteArrayList>("Keys"); // typed at each prompt in turn
    QTest::addColumn<QString>("Written"); // empty: cancelled
    QTest::newRow("new name") << QByteArrayList {"b\n"} << "b.srt";
    QTest::newRow("Enter keeps the name, asked again") << QByteArrayList {"\n", "c\n"} << "c.srt";
    QTest::newRow("end of input cancels") << QByteArrayList {"\x04"} << "";
}

// The prompt on a real terminal: a pseudo-terminal typed into line by line.
void TCliTest::AsksOnATerminal()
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
void TCliTest::ReportsAFailedLogWrite()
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
void TCliTest::ShowsControlCharactersOnATerminal()
{
    WriteAll(Path("a.vtt"), "WEBVTT\n\n00:01.000 --> 00:02.x\x1b]0;pwned\x07\x81\n");
    const QByteArray Quoted = "Les millièmes sont erronés dans le 2ème champ de temps : "
                              "00:01.000 --> 00:02.x";
    const TResult Piped = Run({"a.vtt"});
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

QTEST_GUILESS_MAIN(TCliTest)
#include "tst_Cli.moc"
