/*
 * Checks whole conversion runs through TTestConversion: a source is put into a temporary folder,
 * Run gets its path, and the outcome it returns, the log, the recorded prompts and the files on
 * disk are compared with what is expected. Run gives "converted", "not converted" or "abort", or a
 * message when a file cannot be opened or created. Replies to the name prompt are queued in
 * Answers before Run, and OnMessage lets a test act while a run is under way. The tests share
 * FFolder, which init replaces before each test function and each data row, so no row sees the
 * files of another.
 */
#include "TTestConversion.h"

#include <QtTest>

// A whole run: the path and its extension, the log, the output name and its prompt, reading and
// saving in every encoding, and what a failure leaves behind.
class TConversionRunTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this by its name before each test function, and again for each row of a
    // data-driven one.
    void init();
    void LogsACleanRun();
    void SplitsThePath_data();
    void SplitsThePath();
    void AsksForAFreeName();
    void KeepsAskingWhileTheNameIsTaken();
    void CancelsAtThePrompt();
    void AcceptsAnEmptyName();
    void ConvertsBackAndForth();
    void Encodings_data();
    void Encodings();
    void TurnsLateFoundAnsiIntoUtf8();
    void WritesReferencesInTheSourcesEncoding_data();
    void WritesReferencesInTheSourcesEncoding();
    void KeepsWebVttBytesToSubRip_data();
    void KeepsWebVttBytesToSubRip();
    void ReportsInvalidUtf8AfterMark();
    void ReportsUnopenableSource_data();
    void ReportsUnopenableSource();
    void NeverReplacesAFileThatAppeared();
    void RefusesAnUnusableName_data();
    void RefusesAnUnusableName();

private:
    QString Path(const QString &Name) const { return FFolder->filePath(Name); }
    // Hidden files are listed because an output may be named just ".srt", which Unix hides.
    // Folders are left out, and the order is by name, so a result can be compared with a literal
    // list.
    QStringList Files() const
    {
        return QDir(FFolder->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Held by pointer because a QTemporaryDir cannot be pointed at a new folder. Replacing the
    // object deletes the former folder with its contents.
    std::unique_ptr<QTemporaryDir> FFolder;
};

void TConversionRunTest::init()
{
    FFolder = std::make_unique<QTemporaryDir>();
}

// The one test that compares the whole log, so it fixes the positions the others rely on: the
// first four lines cover the source and its reading, the next two the analysis, and Log[6]
// announces the save.
void TConversionRunTest::LogsACleanRun()
{
    WriteAll(Path("a.vtt"), SimpleVtt);
    TTestConversion Conversion;
    QCOMPARE(Conversion.Run(Path("a.vtt")), QString("converted"));
    QCOMPARE(Conversion.Log,
             QStringList({"Fichier source : " + Path("a.vtt"), "", "- Lecture du fichier...",
                          "- Lecture terminée.", "- Analyse...", "- Analyse terminée.",
                          "- Sauvegarde du fichier \"a.srt\"...", "- Sauvegarde terminée.", "",
                          "Conversion terminée avec SUCCÈS."}));
    // No a.srt stood in the way, so the user must not be asked anything.
    QVERIFY(Conversion.Queries.isEmpty());
    QCOMPARE(ReadAll(Path("a.srt")), SimpleSrt);
}

void TConversionRunTest::SplitsThePath_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Output"); // empty: not converted
    QTest::addColumn<QString>("BaseName");
    QTest::addColumn<QString>("Extension");

    QTest::newRow("upper case") << "Film.VTT"
                                << "Film.srt"
                                << "Film"
                                << ".VTT";
    QTest::newRow("mixed case") << "Film.Srt"
                                << "Film.vtt"
                                << "Film"
                                << ".Srt";
    QTest::newRow("several dots") << "Movie.EN.vtt"
                                  << "Movie.EN.srt"
                                  << "Movie.EN"
                                  << ".vtt";
    QTest::newRow("no extension") << "Movie"
                                  << ""
                                  << "Movie"
                                  << "";
    QTest::newRow("other extension") << "Movie.txt"
                                     << ""
                                     << "Movie"
                                     << ".txt";
    // The base name may be empty: the name starts at the last dot, and the output is a bare
    // ".srt".
    QTest::newRow("name is only an extension") << ".vtt"
                                               << ".srt"
                                               << ""
                                               << ".vtt";
    QTest::newRow("non-ASCII not folded") << "x.VTİ"
                                          << ""
                                          << "x"
                                          << ".VTİ";
}

void TConversionRunTest::SplitsThePath()
{
    QFETCH(QString, Name);
    QFETCH(QString, Output);
    QFETCH(QString, BaseName);
    QFETCH(QString, Extension);
    // The content follows the extension, and names ending in neither format get valid WebVTT.
    // Their refusal therefore shows that the extension decides, not the content.
    WriteAll(Path(Name), Name.endsWith("srt", Qt::CaseInsensitive) ? SimpleSrt : SimpleVtt);
    TTestConversion Conversion;
    QCOMPARE(Conversion.Run(Path(Name)), QString(Output.isEmpty() ? "not converted" : "converted"));
    // The folder part keeps its final slash, so folder, base name and extension joined together
    // give the path back.
    QCOMPARE(Conversion.FFilePath, FFolder->path() + "/");
    QCOMPARE(Conversion.FFileName, BaseName);
    QCOMPARE(Conversion.FFileExt, Extension);
    if (Output.isEmpty()) {
        // The refusal is the whole log: it comes before even the line that names the source. With
        // no extension, the message ends after the colon and its space.
        QCOMPARE(Conversion.Log,
                 QStringList {"ERREUR : Format de fichier non reconnu : " + Extension});
        QCOMPARE(Files(), QStringList {Name});
    } else {
        QVERIFY(Files().contains(Output));
    }
}

void TConversionRunTest::AsksForAFreeName()
{
    WriteAll(Path("a.vtt"), SimpleVtt);
    WriteAll(Path("a.srt"), "old");
    TTestConversion Conversion;
    // An answer is a base name, and the run adds the output's extension: "b" is saved as b.srt.
    Conversion.Answers = {QString("b")};
    QCOMPARE(Conversion.Run(Path("a.vtt")), QString("converted"));
    QCOMPARE(Conversion.Queries.size(), 1);
    QCOMPARE(Conversion.Queries[0].Caption, QString("Le fichier \"a.srt\" existe déjà"));
    QCOMPARE(Conversion.Queries[0].Prompt, QString("Saisissez un nouveau nom SANS extension :"));
    // The prompt is first filled with the base name that turned out to be taken.
    QCOMPARE(Conversion.Queries[0].Value, QString("a"));
    QCOMPARE(Conversion.Log[6], QString("- Sauvegarde du fichier \"b.srt\"..."));
    QCOMPARE(ReadAll(Path("a.srt")), QByteArray("old"));
    QCOMPARE(ReadAll(Path("b.srt")), SimpleSrt);
}

void TConversionRunTest::KeepsAskingWhileTheNameIsTaken()
{
    WriteAll(Path("a.vtt"), SimpleVtt);
    WriteAll(Path("a.srt"), "old a");
    WriteAll(Path("b.srt"), "old b");
    TTestConversion Conversion;
    // The first two answers are taken names, so the third prompt is the first to get a usable one.
    Conversion.Answers = {QString("a"), QString("b"), QString("c")};
    QCOMPARE(Conversion.Run(Path("a.vtt")), QString("converted"));
    QCOMPARE(Conversion.Queries.size(), 3);
    QStringList Values;
    for (const auto &Query : Conversion.Queries) {
        QCOMPARE(Query.Caption, QString("Le fichier \"a.srt\" existe déjà"));
        Values << Query.Value;
    }
    // Each prompt offers the name refused last. The output name "a" is taken, so "a" is offered;
    // the answer "a" is still taken, so "a" comes again; the answer "b" is taken, so "b" comes
    // next; "c" is free. The caption names a.srt throughout.
    QCOMPARE(Values, QStringList({"a", "a", "b"}));
    QCOMPARE(Conversion.Log[6], QString("- Sauvegarde du fichier \"c.srt\"..."));
    QCOMPARE(Files(), QStringList({"a.srt", "a.vtt", "b.srt", "c.srt"}));
    QCOMPARE(ReadAll(Path("b.srt")), QByteArray("old b"));
}

void TConversionRunTest::CancelsAtThePrompt()
{
    WriteAll(Path("a.vtt"), SimpleVtt);
    WriteAll(Path("a.srt"), "old");
    TTestConversion Conversion;
    // A null answer stands for a cancelled prompt, unlike the empty string in AcceptsAnEmptyName.
    Conversion.Answers = {std::nullopt};
    QCOMPARE(Conversion.Run(Path("a.vtt")), QString("abort"));
    // Six lines come before these, up to the end of the analysis. The prompt thus comes after the
    // source has been analysed, and no save is announced.
    QCOMPARE(Conversion.Log.mid(6),
             QStringList({"", "Conversion annulée à la demande de l'utilisateur."}));
    QCOMPARE(Files(), QStringList({"a.srt", "a.vtt"}));
    QCOMPARE(ReadAll(Path("a.srt")), QByteArray("old"));
}

void TConversionRunTest::AcceptsAnEmptyName()
{
    WriteAll(Path("a.vtt"), SimpleVtt);
    WriteAll(Path("a.srt"), "old");
    TTestConversion Conversion;
    // An empty answer is a name like another: with the extension added it becomes ".srt".
    Conversion.Answers = {QString("")};
    QCOMPARE(Conversion.Run(Path("a.vtt")), QString("converted"));
    QCOMPARE(ReadAll(Path(".srt")), SimpleSrt);
}

void TConversionRunTest::ConvertsBackAndForth()
{
    // Short fields are padded as numbers: "0:1:2,3" becomes 00:01:02,003, since ",3" means 3
    // milliseconds and not 300. The cue number 5 is replaced by 1.
    WriteAll(Path("a.srt"), "5\n0:1:2,3 --> 0:1:3,4\nA\n");
    TTestConversion Conversion;
    QCOMPARE(Conversion.Run(Path("a.srt")), QString("converted"));
    // Without this the second run would find a.srt taken and ask for a name. The same object runs
    // twice, so nothing kept from the first run may change the second.
    QFile::remove(Path("a.srt"));
    QCOMPARE(Conversion.Run(Path("a.vtt")), QString("converted"));
    QCOMPARE(ReadAll(Path("a.srt")), QByteArray("1\r\n00:01:02,003 --> 00:01:03,004\r\nA\r\n"));
}

// One source per encoding variant, SubRip to WebVTT: a mark gives UTF-8 with a mark, bytes
// without one pass through when they are UTF-8 and become UTF-8 otherwise, read in the system's
// code page (1252 here) or in another script's where they plainly are.
void TConversionRunTest::Encodings_data()
{
    QTest::addColumn<QString>("Variant");
    // Each variant names a pair of test files, encoding-<variant>.srt and
    // encoding-<variant>.expected.vtt. A new variant needs both.
    for (const char *Variant : {"utf8", "utf8-bom", "utf16le", "utf16be", "utf32le", "utf32be",
                                "cp1252", "cp1251", "cp1253", "cp1255", "cp1256", "cp932", "cp936"})
        QTest::newRow(Variant) << QString(Variant);
}

void TConversionRunTest::Encodings()
{
    QFETCH(QString, Variant);
    // SUBLEXA_TEST_DATA has to be a string literal, because it is joined to the next literal when
    // compiled.
    const QString Source = SUBLEXA_TEST_DATA "/encoding-" + Variant;
    QVERIFY(QFile::copy(Source + ".srt", Path("in.srt")));
    TTestConversion Conversion;
    QCOMPARE(Conversion.Run(Path("in.srt")), QString("converted"));
    QCOMPARE(ReadAll(Path("in.vtt")), ReadAll(Source + ".expected.vtt"));
}

// Bytes that are UTF-8 for more than a block, then one that is not: the output, written from the
// start again, is the whole text turned from 8-bit into UTF-8, after a mark, and nothing else.
// WebVTT to SubRip without a mark: the decoded references go in the encoding of the text around
// them, UTF-8 or the ANSI code page (1252 here), even when the first byte that is not UTF-8 comes
// long after them.
void TConversionRunTest::WritesReferencesInTheSourcesEncoding_data()
{
    QTest::addColumn<QByteArray>("Text");
    QTest::addColumn<QByteArray>("Expected");
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9 &eacute;&euro;")
                           << QByteArray("caf\xc3\xa9 \xc3\xa9\xe2\x82\xac");
    // The code page has the byte E9 for the first reference and 80 for the euro sign, but nothing
    // for the Cyrillic letter U+041F, which becomes a question mark.
    QTest::newRow("code page") << QByteArray("caf\xe9 &eacute;&euro;&#x41F;")
                               << QByteArray("caf\xe9 \xe9\x80?");
    // The text itself is pure ASCII. What tells the encoding is the byte E9 that the test puts in
    // cue 40000, far behind the reference it affects.
    QTest::newRow("code page found late") << QByteArray("&eacute;") << QByteArray("\xe9");
}

void TConversionRunTest::WritesReferencesInTheSourcesEncoding()
{
    QFETCH(QByteArray, Text);
    QFETCH(QByteArray, Expected);
    QByteArray Source = "WEBVTT\n\n00:01.000 --> 00:02.000\n" + Text + "\n";
    QByteArray Output = "1\r\n00:00:01,000 --> 00:00:02,000\r\n" + Expected + "\r\n";
    // The long source is chosen by the end of the row's name, so renaming that row would quietly
    // turn it into a short one. Each added cue takes 27 bytes, which makes about 1.08 million in
    // all, just past 1 << 20.
    if (QByteArrayView(QTest::currentDataTag()).endsWith("late")) {
        for (int Cue = 2; Cue <= 40000; ++Cue) {
            Source
                += "\n00:01.000 --> 00:02.000\n" + QByteArray(Cue == 40000 ? "\xe9" : "x") + "\n";
            // The blank line goes before each further cue rather than after it, because the source
            // ends without one and so does the output.
            Output += "\r\n" + QByteArray::number(Cue) + "\r\n00:00:01,000 --> 00:00:02,000\r\n"
                + (Cue == 40000 ? "\xe9" : "x") + "\r\n";
        }
    }
    WriteAll(Path("in.vtt"), Source);
    TTestConversion Conversion;
    QCOMPARE(Conversion.Run(Path("in.vtt")), QString("converted"));
    QCOMPARE(ReadAll(Path("in.srt")), Output);
}

// The output cannot be settled until the last cue: 39999 cues are plain ASCII, which is valid
// UTF-8, and only then comes a byte that is not.
void TConversionRunTest::TurnsLateFoundAnsiIntoUtf8()
{
    // The expected text starts with a UTF-8 mark because the source turns out to be 8-bit text
    // that had to be converted.
    QByteArray Source, Expected = "\xef\xbb\xbfWEBVTT\r\n\r\n";
    for (int Cue = 1; Cue <= 40000; ++Cue) {
        const QByteArray Text = Cue == 40000 ? "\xe9t\xe9" : "Bonjour";
        Source += QByteArray::number(Cue) + "\n00:00:01,000 --> 00:00:02,000\n" + Text + "\n\n";
        Expected += QByteArray::number(Cue) + "\r\n00:00:01.000 --> 00:00:02.000\r\n"
            + (Cue == 40000 ? QByteArray("\xc3\xa9t\xc3\xa9") : Text) + "\r\n\r\n";
    }
    // Guards the premise of the test: the source, here about 1.79 million bytes, must stay larger
    // than 1 << 20 if the cues are ever shortened.
    QVERIFY(Source.size() > 1 << 20);
    WriteAll(Path("in.srt"), Source);
    TTestConversion Conversion;
    QCOMPARE(Conversion.Run(Path("in.srt")), QString("converted"));
    QCOMPARE(ReadAll(Path("in.vtt")), Expected);
    // The output is started again, but the log must announce the analysis once.
    QCOMPARE(Conversion.Log.count("- Analyse..."), 1);
}

void TConversionRunTest::KeepsWebVttBytesToSubRip_data()
{
    QTest::addColumn<QByteArray>("Text");
    QTest::addColumn<QByteArray>("Expected");
    // The 128 bytes from 80 to FF in one line, including those that code page 1252 leaves
    // unassigned. A pass through Unicode and back could lose these.
    QByteArray Every;
    for (int Byte = 0x80; Byte < 0x100; ++Byte)
        Every += char(Byte);
    QTest::newRow("every 8-bit byte") << Every << Every;
    QTest::newRow("UTF-8") << QByteArray("Déjà €") << QByteArray("Déjà €");
    // These bytes are not valid UTF-8, since C4 needs a continuation byte and E3 is none. They
    // must still come out unchanged, whereas towards WebVTT such text is converted.
    QTest::newRow("GB2312") << QByteArray("\xc4\xe3\xba\xc3") << QByteArray("\xc4\xe3\xba\xc3");
}

// A SubRip output of a source without a mark holds the cue text byte for byte.
void TConversionRunTest::KeepsWebVttBytesToSubRip()
{
    QFETCH(QByteArray, Text);
    QFETCH(QByteArray, Expected);
    // The text becomes one more line after SimpleVtt, so the output is SimpleSrt followed by the
    // same bytes, with the line end turned into CR LF.
    WriteAll(Path("in.vtt"), SimpleVtt + Text + "\n");
    TTestConversion Conversion;
    QCOMPARE(Conversion.Run(Path("in.vtt")), QString("converted"));
    QCOMPARE(ReadAll(Path("in.srt")), SimpleSrt + Expected + "\r\n");
}

void TConversionRunTest::ReportsInvalidUtf8AfterMark()
{
    // The mark stands in a literal of its own, because the "1" after it would otherwise be read as
    // part of the last hexadecimal escape. The position reported counts from zero and includes the
    // mark: 3 bytes of mark, 2 for the number line, 30 for the timing line and 1 for the D put E9
    // at 36.
    WriteAll(Path("in.srt"),
             "\xef\xbb\xbf"
             "1\n00:00:01,000 --> 00:00:02,000\nD\xe9j\xe0\n");
    TTestConversion Conversion;
    QCOMPARE(Conversion.Run(Path("in.srt")), QString("abort"));
    // After a mark there is no falling back to a code page: the run stops before the reading is
    // logged as finished.
    QCOMPARE(Conversion.Log.mid(2),
             QStringList({"- Lecture du fichier...", "",
                          "ERREUR : Le fichier source n'est pas un texte UTF-8 valide : séquence "
                          "d'octets invalide à la position 36."}));
    QCOMPARE(Files(), QStringList {"in.srt"});
}

void TConversionRunTest::ReportsUnopenableSource_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Reason");
    QTest::newRow("missing") << "missing.vtt"
                             << "Le fichier spécifié est introuvable.";
    // The folder's name ends in .vtt so that it gets past the extension check and fails on
    // opening.
    QTest::newRow("folder") << "folder.vtt"
                            << "Le nom désigne un dossier, pas un fichier.";
    // Windows tells the folder apart, POSIX does not.
    QTest::newRow("missing folder") << "none/a.vtt"
#ifdef Q_OS_WIN
                                    << "Le chemin d'accès spécifié est introuvable.";
#else
                                    << "Le fichier spécifié est introuvable.";
#endif
    // Here "file" is an ordinary file used as if it were a folder, which both kinds of system
    // report as a bad path.
    QTest::newRow("file as folder") << "file/a.vtt"
                                    << "Le chemin d'accès spécifié est introuvable.";
}

void TConversionRunTest::ReportsUnopenableSource()
{
    QFETCH(QString, Name);
    QFETCH(QString, Reason);
    // The folder and the empty file are made for each row, though a row uses at most one of them.
    QDir(FFolder->path()).mkdir("folder.vtt");
    WriteAll(Path("file"), "");
    TTestConversion Conversion;
    // A source that cannot be opened is reported by the outcome itself, not as "abort", and the
    // log simply stops at the reading line.
    QCOMPARE(Conversion.Run(Path(Name)),
             QString("Impossible d'ouvrir le fichier \"%1\". %2").arg(Path(Name), Reason));
    QCOMPARE(Conversion.Log.last(), QString("- Lecture du fichier..."));
    QCOMPARE(Files(), QStringList {"file"});
}

// A file that appears between the name check and the save stays as it is, and the run fails.
void TConversionRunTest::NeverReplacesAFileThatAppeared()
{
    WriteAll(Path("a.vtt"), SimpleVtt);
    TTestConversion Conversion;
    // The save line is logged after the name was found free and before the output is created, so
    // writing a.srt from here lands exactly between the two.
    Conversion.OnMessage = [&](const QString &Line) {
        if (Line.startsWith("- Sauvegarde du fichier"))
            WriteAll(Path("a.srt"), "someone else's");
    };
    QCOMPARE(Conversion.Run(Path("a.vtt")),
             "Impossible de créer le fichier \"" + Path("a.srt") + "\". Le fichier existe.");
    QCOMPARE(Conversion.Log.last(), QString("- Sauvegarde du fichier \"a.srt\"..."));
    QCOMPARE(ReadAll(Path("a.srt")), QByteArray("someone else's"));
    QCOMPARE(Files(), QStringList({"a.srt", "a.vtt"}));
}

void TConversionRunTest::RefusesAnUnusableName_data()
{
    QTest::addColumn<QString>("Answer");
    QTest::addColumn<QString>("Reason");
    const QString Invalid
        = "La syntaxe du nom de fichier, de répertoire ou de volume est incorrecte.";
    QTest::newRow("separator") << "sub/b" << Invalid;
    QTest::newRow("parent") << "../b" << Invalid;
    // The name is put together from parts because a plain literal would end at the NUL.
    QTest::newRow("NUL") << QString("b") + QChar(0) + "c" << Invalid;
    // Common file systems allow 255 units in a name, so 300 letters are refused by the system when
    // the file is created.
    QTest::newRow("too long for the file system")
        << QString(300, u'n') << "Le nom du fichier est trop long.";
}

void TConversionRunTest::RefusesAnUnusableName()
{
    QFETCH(QString, Answer);
    QFETCH(QString, Reason);
    // With this folder in place "sub/b" would be a path that can be created, so the refusal must
    // come from the separator in the name.
    QDir(FFolder->path()).mkdir("sub");
    WriteAll(Path("a.vtt"), SimpleVtt);
    // An a.srt that is already there is what brings up the prompt and so the bad answer.
    WriteAll(Path("a.srt"), "old");
    TTestConversion Conversion;
    Conversion.Answers = {Answer};
    QCOMPARE(Conversion.Run(Path("a.vtt")),
             "Impossible de créer le fichier \"" + FFolder->path() + "/" + Answer + ".srt\". "
                 + Reason);
    QCOMPARE(Files(), QStringList({"a.srt", "a.vtt"}));
    // Files lists the top folder alone, so the subfolder is checked separately.
    QVERIFY(QDir(Path("sub")).isEmpty());
}

// Builds a main with a QCoreApplication, so no display is needed. The class is declared in a
// source file, which is why its moc output is included below.
QTEST_GUILESS_MAIN(TConversionRunTest)
#include "tst_ConversionRun.moc"
