#include "TTestConversion.h"

#include <QtTest>

// sublexa-convert: exit status, what goes to which stream, usage.
class TCliTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void ConvertsEveryFile();
    void ReadsTheExtensionOfTheNameWherever_data();
    void ReadsTheExtensionOfTheNameWherever();
    void FailsOnAnyFile_data();
    void FailsOnAnyFile();
    void NeverOverwritesInABatch();
    void KeepsBothWithTheNextFreeName();
    void RepairsWhenAsked();
    void EndsLogLinesAsThePlatformDoes();
    void ConvertsStandardStreams();
    void ReadsTheLocalesAnsiCodePage_data();
    void ReadsTheLocalesAnsiCodePage();
    void ReadsAnotherScriptsCodePage_data();
    void ReadsAnotherScriptsCodePage();
    void RejectsUsage_data();
    void RejectsUsage();
    void NamesTheCodePagesItReads();
    void TellsHelpAndVersion();

private:
    TRunResult Run(const QStringList &Arguments, const QByteArray &Input = {})
    {
        return RunProgram(SUBLEXA_CONVERT, Arguments, FFolder->path(), Input);
    }
    QString Path(const QString &Name) const { return FFolder->filePath(Name); }

    std::unique_ptr<QTemporaryDir> FFolder;
};

void TCliTest::init()
{
    FFolder = std::make_unique<QTemporaryDir>();
}

void TCliTest::ConvertsEveryFile()
{
    WriteAll(Path("a.vtt"), SimpleVtt);
    WriteAll(Path("b.vtt"), SimpleVtt);
    const TRunResult Result = Run({"a.vtt", "b.vtt"});
    QCOMPARE(Result.Status, 0);
    QCOMPARE(Result.Err, QByteArray());
    const QString Log = "Fichier source : %1\n\n- Lecture du fichier...\n- Lecture terminée.\n"
                        "- Analyse...\n- Analyse terminée.\n- Sauvegarde du fichier \"%2\"...\n"
                        "- Sauvegarde terminée.\n\nConversion terminée avec SUCCÈS.\n";
    QCOMPARE(QString::fromUtf8(Result.Out),
             QString::fromUtf8(LogLines(
                 (Log.arg("a.vtt", "a.srt") + "\n" + Log.arg("b.vtt", "b.srt")).toUtf8())));
    QCOMPARE(ReadAll(Path("a.srt")), SimpleSrt);
    QCOMPARE(ReadAll(Path("b.srt")), SimpleSrt);
}

void TCliTest::ReadsTheExtensionOfTheNameWherever_data()
{
    QTest::addColumn<QString>("Source");
    QTest::addColumn<QString>("Output");
    QTest::newRow("in the current folder") << ".vtt"
                                           << ".srt";
    QTest::newRow("in a folder") << "d/.vtt"
                                 << "d/.srt";
    QTest::newRow("a dot in the folder's name") << "d.vtt/a"
                                                << "";
}

// The extension is the name's own, wherever the name is given: the same name, the same result.
void TCliTest::ReadsTheExtensionOfTheNameWherever()
{
    QFETCH(QString, Source);
    QFETCH(QString, Output);
    QVERIFY(QDir(FFolder->path()).mkpath("d.vtt"));
    QVERIFY(QDir(FFolder->path()).mkpath("d"));
    WriteAll(Path(Source), SimpleVtt);
    const TRunResult Result = Run({Source});
    if (Output.isEmpty()) {
        QCOMPARE(Result.Status, 1);
        QVERIFY(Result.Out.contains("Format de fichier non reconnu"));
    } else {
        QCOMPARE(Result.Status, 0);
        QCOMPARE(ReadAll(Path(Output)), SimpleSrt);
    }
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
    QTest::newRow("every malformed field") << "many.vtt" << QByteArray()
                                           << QByteArray("Ligne 5 : 61 minutes dans le 2ème "
                                                         "champ de temps : 00:03.000 --> "
                                                         "61:00.000");
    QTest::newRow("no timing line") << "microdvd.srt" << QByteArray()
                                    << QByteArray("ERREUR : Le fichier source ne contient "
                                                  "aucune ligne de temps (-->).");
}

void TCliTest::FailsOnAnyFile()
{
    QFETCH(QString, Bad);
    QFETCH(QByteArray, Err);
    QFETCH(QByteArray, LastLogLine);
    WriteAll(Path("a.vtt"), SimpleVtt);
    WriteAll(Path("notes.txt"), SimpleVtt);
    WriteAll(Path("bad.vtt"), "WEBVTT\n\n00:61.000 --> 00:62.000\n");
    WriteAll(Path("many.vtt"), "WEBVTT\n\n00:61.000 --> 00:62.000\n\n00:03.000 --> 61:00.000\n");
    WriteAll(Path("microdvd.srt"), "{0}{25}Hello\n{30}{50}World\n");
    const TRunResult Result = Run({Bad, "a.vtt"});
    QCOMPARE(Result.Status, 1);
    QCOMPARE(Result.Err, LogLines(Err));
    const QList<QByteArray> Runs = Result.Out.split('\n');
    QVERIFY(Runs.contains(LogLines(LastLogLine + "\n").chopped(1)));
    // the next file still runs
    QVERIFY(Result.Out.endsWith(LogLines("Conversion terminée avec SUCCÈS.\n")));
    QCOMPARE(ReadAll(Path("a.srt")), SimpleSrt);
}

// Nobody is asked in a batch: the log says the name is taken and no terminal can give another.
void TCliTest::NeverOverwritesInABatch()
{
    WriteAll(Path("a.vtt"), SimpleVtt);
    WriteAll(Path("a.srt"), "old");
    const TRunResult Result = Run({"a.vtt"}, "b\n"); // standard input is a pipe, not a terminal
    QCOMPARE(Result.Status, 1);
    QVERIFY(Result.Out.endsWith(
        LogLines("- Analyse terminée.\n\nLe fichier \"a.srt\" existe déjà, et sans terminal "
                 "aucun autre nom ne peut être demandé : ce fichier n'est pas converti "
                 "(--keep-both prend le premier nom libre).\n")));
    QCOMPARE(Result.Err, QByteArray());
    QCOMPARE(ReadAll(Path("a.srt")), QByteArray("old"));
    QCOMPARE(EntriesOf(FFolder->path()), QStringList({"a.srt", "a.vtt"}));
}

// --keep-both: the first free name, as Windows names copies, counted afresh for each file.
void TCliTest::KeepsBothWithTheNextFreeName()
{
    WriteAll(Path("a.vtt"), SimpleVtt);
    WriteAll(Path("a.srt"), "old");
    WriteAll(Path("a (2).srt"), "older");
    WriteAll(Path("b.vtt"), SimpleVtt);
    WriteAll(Path("b.srt"), "old");
    const TRunResult Result = Run({"--keep-both", "a.vtt", "b.vtt"});
    QCOMPARE(Result.Status, 0);
    QVERIFY(Result.Out.contains(LogLines("- Sauvegarde du fichier \"a (3).srt\"...\n")));
    QVERIFY(Result.Out.contains(LogLines("- Sauvegarde du fichier \"b (2).srt\"...\n")));
    QCOMPARE(ReadAll(Path("a (3).srt")), SimpleSrt);
    QCOMPARE(ReadAll(Path("b (2).srt")), SimpleSrt);
    QCOMPARE(ReadAll(Path("a.srt")), QByteArray("old"));
    QCOMPARE(ReadAll(Path("a (2).srt")), QByteArray("older"));
    QCOMPARE(
        EntriesOf(FFolder->path()),
        QStringList({"a (2).srt", "a (3).srt", "a.srt", "a.vtt", "b (2).srt", "b.srt", "b.vtt"}));
}

// Without --repair, a report the repairs would read names the option; with it, each file of the
// batch is read as players read it, and one whose fault no repair reads is still refused.
void TCliTest::RepairsWhenAsked()
{
    const QByteArray Stops = "1\n00:00:01.000 --> 00:00:02.000\nA\n";
    WriteAll(Path("stops.srt"), Stops);
    WriteAll(Path("a.vtt"), SimpleVtt);
    const QByteArray Hint = LogLines("Avec --repair, ces champs sont lus comme les lecteurs les "
                                     "lisent.\n");
    TRunResult Result = Run({"stops.srt", "a.vtt"});
    QCOMPARE(Result.Status, 1);
    QVERIFY(Result.Out.contains(Hint));
    QVERIFY(!QFile::exists(Path("stops.vtt")));

    WriteAll(Path("microdvd.srt"), "{0}{25}Hello\n");
    WriteAll(Path("b.vtt"), SimpleVtt);
    Result = Run({"--repair", "stops.srt", "microdvd.srt", "b.vtt"});
    QCOMPARE(Result.Status, 1); // the MicroDVD file: no timing line to repair
    QVERIFY(!Result.Out.contains(Hint));
    QVERIFY(Result.Out.contains(LogLines("Ligne 2 : « 00:00:01.000 » est lu « 00:00:01,000 ».\n")));
    QVERIFY(Result.Out.contains(
        LogLines("Conversion terminée avec SUCCÈS (2 champs de temps corrigés).\n")));
    QCOMPARE(ReadAll(Path("stops.vtt")),
             QByteArray("WEBVTT\r\n\r\n1\r\n00:00:01.000 --> 00:00:02.000\r\nA\r\n"));
    QCOMPARE(ReadAll(Path("b.srt")), SimpleSrt);

    // Standard streams too, the log on standard error.
    Result = Run({"--from", "srt", "-"}, Stops);
    QCOMPARE(Result.Status, 1);
    QVERIFY(Result.Err.contains(Hint));
    Result = Run({"--repair", "--from", "srt", "-"}, Stops);
    QCOMPARE(Result.Status, 0);
    QVERIFY(Result.Out.contains("00:00:01.000 --> 00:00:02.000"));
}

// Through a pipe the log's lines end as the platform's text files do: CR LF on Windows, LF on
// Linux; the converted bytes of "-" are left as they are.
void TCliTest::EndsLogLinesAsThePlatformDoes()
{
    WriteAll(Path("a.vtt"), SimpleVtt);
    const TRunResult Result = Run({"a.vtt"});
    const qsizetype Lines = Result.Out.count('\n');
    QCOMPARE(Lines, 10);
#ifdef Q_OS_WIN
    QCOMPARE(Result.Out.count("\r\n"), Lines);
#else
    QCOMPARE(Result.Out.count('\r'), 0);
#endif
    const TRunResult Stream = Run({"--from", "vtt", "-"}, SimpleVtt);
    QCOMPARE(Stream.Out, SimpleSrt);
    QCOMPARE(Stream.Err.count("\r\n"), Result.Out.count("\r\n"));
}

void TCliTest::ConvertsStandardStreams()
{
    TRunResult Result = Run({"--from", "vtt", "-"}, SimpleVtt);
    QCOMPARE(Result.Status, 0);
    QCOMPARE(Result.Out, SimpleSrt);
    QVERIFY(Result.Err.startsWith(LogLines("Fichier source : (entrée standard)\n")));
    QVERIFY(Result.Err.endsWith(LogLines("Conversion terminée avec SUCCÈS.\n")));

    Result = Run({"--from=srt", "-"}, "1\n00:00:01,000 --> 00:00:02,000\nA\n");
    QCOMPARE(Result.Out, QByteArray("WEBVTT\r\n\r\n1\r\n00:00:01.000 --> 00:00:02.000\r\nA\r\n"));

    // Binary both ways: a Ctrl+Z is text, CR LF is written once.
    Result = Run({"--from", "vtt", "-"}, "WEBVTT\n\n00:01.000 --> 00:02.000\nA\x1a\r\nB\n");
    QCOMPARE(Result.Out, QByteArray("1\r\n00:00:01,000 --> 00:00:02,000\r\nA\x1a\r\nB\r\n"));

    Result = Run({"--from", "vtt", "-"}, "WEBVTT\n");
    QCOMPARE(Result.Status, 1);
    QCOMPARE(Result.Out, QByteArray());
    QVERIFY(Result.Err.endsWith(
        LogLines("ERREUR : Le fichier source ne contient aucune ligne de temps (-->).\n")));
}

void TCliTest::ReadsTheLocalesAnsiCodePage_data()
{
    QTest::addColumn<QString>("Locale");
    QTest::addColumn<QByteArray>("Text"); // in the locale's ANSI code page
    QTest::addColumn<QString>("Expected");
    QTest::newRow("Russian, 1251")
        << "ru_RU.UTF-8" << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2") << QString::fromUtf8("Привет");
    QTest::newRow("Polish, 1250") << "pl_PL.UTF-8" << QByteArray("Za\xbf\xf3\xb3\xe6")
                                  << QString::fromUtf8("Zażółć");
    QTest::newRow("Greek, 1253") << "el_GR" << QByteArray("\xe3\xe5\xe9\xdc")
                                 << QString::fromUtf8("γειά");
    QTest::newRow("Japanese, 932")
        << "ja_JP.UTF-8" << QByteArray("\x93\xfa\x96\x7b") << QString::fromUtf8("日本");
    QTest::newRow("Japanese, a lead byte at the line's end")
        << "ja_JP.UTF-8" << QByteArray("\x93\xfa\x81") << QString::fromUtf8("日・");
    // The lead byte takes the byte after it whatever it is: neither a reference nor a tag.
    QTest::newRow("Japanese, a lead byte before & and <")
        << "ja_JP.UTF-8" << QByteArray("a\x81&b\x81<i>c") << QString::fromUtf8("a・b・i>c");
    QTest::newRow("Chinese, a lead byte at the line's end")
        << "zh_CN.UTF-8" << QByteArray("\xd6\xd0\x81") << QString::fromUtf8("中?");
    QTest::newRow("C, 1252") << "C" << QByteArray("caf\xe9 \x80") << QString::fromUtf8("café €");
    // A subtitle plainly in another script's code page than the locale's is read in its own.
    QTest::newRow("Russian, 1251, a French file")
        << "ru_RU.UTF-8"
        << QByteArray("La valeur retourn\xe9\x65 devrait \xeatre ignor\xe9\x65 par la "
                      "r\xe9partition PAM, permettre aux paquets d'\xeatre r\xe9install\xe9s")
        << QString::fromUtf8("La valeur retournée devrait être ignorée par la répartition PAM, "
                             "permettre aux paquets d'être réinstallés");
    QTest::newRow("Japanese, 932, a Russian file")
        << "ja_JP.UTF-8"
        << QByteArray("\xdf \xed\xe5 \xe7\xed\xe0\xfe, \xf7\xf2\xee "
                      "\xf1\xea\xe0\xe7\xe0\xf2\xfc.")
        << QString::fromUtf8("Я не знаю, что сказать.");
}

// A SubRip file without a mark is in the ANSI code page of the user's language: its WebVTT output
// is that text in UTF-8, and the WebVTT one converted back gives the very same bytes. The code
// page is the one of the locale the program starts in (under Wine, the Unix one of the process
// that starts it): each row has a run of its own with LC_ALL set (tests/CMakeLists.txt).
void TCliTest::ReadsTheLocalesAnsiCodePage()
{
    QFETCH(QString, Locale);
    QFETCH(QByteArray, Text);
    QFETCH(QString, Expected);
    if (qEnvironmentVariable("LC_ALL") != Locale)
        QSKIP("for a run in this row's locale");
    const QByteArray Cue = "1\r\n00:00:01,000 --> 00:00:02,000\r\n" + Text + "\r\n";
    WriteAll(Path("a.srt"), Cue);
    QCOMPARE(RunProgram(SUBLEXA_CONVERT, {"a.srt"}, FFolder->path()).Status, 0);
    QCOMPARE(QString::fromUtf8(ReadAll(Path("a.vtt"))),
             "WEBVTT\r\n\r\n1\r\n00:00:01.000 --> 00:00:02.000\r\n" + Expected + "\r\n");
    WriteAll(Path("b.vtt"), "WEBVTT\r\n\r\n00:01.000 --> 00:02.000\r\n" + Text + "\r\n");
    QCOMPARE(RunProgram(SUBLEXA_CONVERT, {"b.vtt"}, FFolder->path()).Status, 0);
    QCOMPARE(ReadAll(Path("b.srt")), Cue);
}

// A subtitle without a mark in another script's code page than the system's (1252 here) is read
// in it, and the log says so after the reading; a Western one is read in 1252, silently; a code
// page asked for is used as it is.
void TCliTest::ReadsAnotherScriptsCodePage_data()
{
    QTest::addColumn<QStringList>("Options");
    QTest::addColumn<QByteArray>("Text"); // its cue text, in its code page
    QTest::addColumn<QString>("Expected");
    QTest::addColumn<QString>("Said"); // in the log, after the reading
    const QByteArray Russian = "\xcf\xf0\xe8\xe2\xe5\xf2, \xea\xe0\xea \xe4\xe5\xeb\xe0? \xdf "
                               "\xed\xe5 \xe7\xed\xe0\xfe.";
    const QString Cyrillic = QString::fromUtf8("Привет, как дела? Я не знаю.");
    const QString Told = QString::fromUtf8("Le texte n'est pas écrit dans la page de code du "
                                           "système (Windows-1252) : il est lu en Windows-1251 "
                                           "(cyrillique).");
    QTest::newRow("Russian, found") << QStringList() << Russian << Cyrillic << Told;
    QTest::newRow("Russian, auto")
        << QStringList({"--encoding", "auto"}) << Russian << Cyrillic << Told;
    QTest::newRow("Russian, asked for")
        << QStringList({"--encoding=windows-1251"}) << Russian << Cyrillic << QString();
    QTest::newRow("French") << QStringList()
                            << QByteArray("D\xe9j\xe0 l\xe0, \xe7"
                                          "a va ?")
                            << QString::fromUtf8("Déjà là, ça va ?") << QString();
    QTest::newRow("Polish, asked for") << QStringList({"--encoding", "CP1250"})
                                       << QByteArray("\xb3\xf3"
                                                     "d\xbf")
                                       << QString::fromUtf8("łódż") << QString();
}

void TCliTest::ReadsAnotherScriptsCodePage()
{
    QFETCH(QStringList, Options);
    QFETCH(QByteArray, Text);
    QFETCH(QString, Expected);
    QFETCH(QString, Said);
    if (qEnvironmentVariable("LC_ALL") != "C.UTF-8")
        QSKIP("in the tests' own locale, whose code page is 1252");
    WriteAll(Path("a.srt"), "1\r\n00:00:01,000 --> 00:00:02,000\r\n" + Text + "\r\n");
    const TRunResult Result = Run(Options << "a.srt");
    QCOMPARE(Result.Status, 0);
    QCOMPARE(QString::fromUtf8(ReadAll(Path("a.vtt"))),
             "\uFEFFWEBVTT\r\n\r\n1\r\n00:00:01.000 --> 00:00:02.000\r\n" + Expected + "\r\n");
    const QStringList Log = QString::fromUtf8(Result.Out).remove(u'\r').split(u'\n');
    QCOMPARE(Log[3], QString("- Lecture terminée."));
    QCOMPARE(Log[4], Said.isEmpty() ? QString("- Analyse...") : Said);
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
    QTest::newRow("unknown code page") << QStringList({"--encoding", "koi8-r", "a.vtt"});
    QTest::newRow("code page without value") << QStringList({"a.vtt", "--encoding"});
}

void TCliTest::RejectsUsage()
{
    QFETCH(QStringList, Arguments);
    WriteAll(Path("a.vtt"), SimpleVtt);
    const TRunResult Result = Run(Arguments);
    QCOMPARE(Result.Status, 2);
    QCOMPARE(Result.Out, QByteArray());
    QVERIFY(Result.Err.startsWith("sublexa-convert: "));
    QVERIFY(Result.Err.endsWith(LogLines("Essayez « sublexa-convert --help ».\n")));
    QVERIFY(!QFile::exists(Path("a.srt")));
}

void TCliTest::NamesTheCodePagesItReads()
{
    const TRunResult Result = Run({"--encoding=koi8-r", "a.vtt"});
    QCOMPARE(Result.Err,
             LogLines("sublexa-convert: page de code inconnue : « koi8-r » (auto, ou 874, 932, "
                      "936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, "
                      "écrites aussi cp1251 ou windows-1251)\n"
                      "Essayez « sublexa-convert --help ».\n"));
}

void TCliTest::TellsHelpAndVersion()
{
    TRunResult Result = Run({"--version"});
    QCOMPARE(Result.Status, 0);
    QCOMPARE(Result.Out, LogLines("Sublexa 1.0.0\n"));
    Result = Run({"--help"});
    QCOMPARE(Result.Status, 0);
    QVERIFY(
        Result.Out.startsWith(LogLines("Utilisation : sublexa-convert [OPTION]... FICHIER...\n")));
    QVERIFY(Result.Out.contains("--keep-both")); // as the manual page has it
}

QTEST_GUILESS_MAIN(TCliTest)
#include "tst_Cli.moc"
