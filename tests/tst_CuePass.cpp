/*
 * Checks how cues are read and rewritten by running whole conversions on small sources and
 * comparing the output byte for byte, or the log when the run must stop. The data functions pair a
 * source with its expected output, its report or its repair, and the test of the same name writes
 * the source to a temporary folder and runs TTestConversion on it. By default a malformed time
 * stops the run with nothing written; after RepairTimeFields(true) it is corrected or its cue left
 * out, and the log tells which. A last test runs a folder of real files, when there is one, and
 * checks only that each ends in an orderly way.
 */
#include "TTestConversion.h"

#include <QtTest>

// The cue pass, seen through whole conversions: source bytes in, output bytes out.
class TCuePassTest : public QObject
{
    Q_OBJECT

private slots:
    void WorkedExamples_data();
    void WorkedExamples();
    void Converts_data();
    void Converts();
    void StopsWithoutTimingLine_data();
    void StopsWithoutTimingLine();
    void ReportsEveryMalformedField();
    void StopsOnMalformedFieldWritingNothing();
    void ReadsAsPlayersWhenAsked_data();
    void ReadsAsPlayersWhenAsked();
    void CorpusFilesEndCleanly();

private:
    // Shared by the rows of WorkedExamples, which therefore has to clear old files itself. The
    // other tests make a folder of their own.
    QTemporaryDir FFolder;
};

void TCuePassTest::WorkedExamples_data()
{
    QTest::addColumn<QString>("Source");
    QTest::addColumn<QString>("Expected");
    QTest::newRow("WebVTT to SubRip") << "worked-example.vtt"
                                      << "worked-example.expected.srt";
    QTest::newRow("SubRip to WebVTT") << "worked-example.srt"
                                      << "worked-example.expected.vtt";
    // Cues written without a blank line between them, as youtube-dl wrote them: each last line
    // stays in its cue.
    QTest::newRow("cues without blank lines between them") << "cue-spacing.vtt"
                                                           << "cue-spacing.expected.srt";
    // A blank line inside a SubRip cue, which SubRip readers read through: left out of WebVTT.
    QTest::newRow("blank line inside a SubRip cue") << "blank-line-in-cue.srt"
                                                    << "blank-line-in-cue.expected.vtt";
    // SubRip coordinates right after milliseconds of two digits, as go-astisub's fixtures have
    // them: read as ffmpeg reads them.
    QTest::newRow("coordinates after short milliseconds")
        << "coordinates-after-short-ms.srt"
        << "coordinates-after-short-ms.expected.vtt";
}

void TCuePassTest::WorkedExamples()
{
    QFETCH(QString, Source);
    QFETCH(QString, Expected);
    const QString Input = FFolder.filePath(Source);
    // QFile::copy refuses to overwrite, and the folder still holds files of earlier rows. The
    // first row leaves worked-example.vtt and worked-example.srt; the second takes the .srt as its
    // input and the .vtt as its output, so both must go first.
    QFile::remove(Input);
    QVERIFY(QFile::copy(SUBLEXA_TEST_DATA "/" + Source, Input));
    // The output has the input's base name with the extension of the expected file:
    // worked-example.vtt gives worked-example.srt.
    const QString Output = Input.chopped(4) + Expected.right(4);
    // An output left in place would bring up the prompt for another name.
    QFile::remove(Output);
    TTestConversion Conversion;
    QCOMPARE(Conversion.Run(Input), QString("converted"));
    QCOMPARE(ReadAll(Output), ReadAll(SUBLEXA_TEST_DATA "/" + Expected));
}

void TCuePassTest::Converts_data()
{
    QTest::addColumn<QString>("Extension");
    QTest::addColumn<QByteArray>("Source");
    QTest::addColumn<QByteArray>("Expected");

    // Head is the start of a WebVTT source up to its first timing line, so a row begins with that
    // cue's text. Cue1 and Cue2 are the SubRip headings expected for times 1 to 2 and 3 to 4
    // seconds, with the hours that the source leaves out.
    const QByteArray Head = "WEBVTT\n\n00:01.000 --> 00:02.000\n";
    const QByteArray Cue1 = "1\r\n00:00:01,000 --> 00:00:02,000\r\n";
    const QByteArray Cue2 = "2\r\n00:00:03,000 --> 00:00:04,000\r\n";

    // Lines of digits after a timing line are text, not cue numbers, even the first one.
    QTest::newRow("text of digits stays") << ".vtt" << Head + "1984\n42\n"
                                          << Cue1 + "1984\r\n42\r\n";
    // The source's numbers 7 and 3 are dropped, and the cues are counted from 1.
    QTest::newRow("cue numbers renumbered")
        << ".srt"
        << QByteArray("7\n00:00:01,000 --> 00:00:02,000\nA\n\n3\n00:00:03,000 --> "
                      "00:00:04,000\nB\n")
        << QByteArray("WEBVTT\r\n\r\n1\r\n00:00:01.000 --> 00:00:02.000\r\nA\r\n\r\n2\r\n"
                      "00:00:03.000 --> 00:00:04.000\r\nB\r\n");
    // A comment runs to the next blank line, and a bare NOTE is one too. Neither counts as a cue,
    // so B is number 2.
    QTest::newRow("comment after a cue dropped")
        << ".vtt" << Head + "A\n\nNOTE one\ntwo\n\nNOTE\n\n00:03.000 --> 00:04.000\nB\n"
        << Cue1 + "A\r\n\r\n" + Cue2 + "B\r\n";
    // A timing line ends a comment even without a blank line, or the cue after it would be lost.
    QTest::newRow("comment ended by a timing line")
        << ".vtt" << Head + "A\n\nNOTE\tx\n00:03.000 --> 00:04.000\nB\n"
        << Cue1 + "A\r\n\r\n" + Cue2 + "B\r\n";
    // NOTE opens a comment only at the start of a block and as a whole word: right after a timing
    // line it is text, and NOTEBOOK after a blank line is text as well.
    QTest::newRow("NOTE inside a cue is text") << ".vtt" << Head + "NOTE text\n\nNOTEBOOK\n"
                                               << Cue1 + "NOTE text\r\n\r\nNOTEBOOK\r\n";
    // SubRip has no comments, so the line stays in its cue, and the blank line before it goes
    // because it would end the cue in WebVTT.
    QTest::newRow("NOTE in SubRip is text of its cue")
        << ".srt" << QByteArray("1\n00:00:01,000 --> 00:00:02,000\nA\n\nNOTE x\n")
        << QByteArray("WEBVTT\r\n\r\n1\r\n00:00:01.000 --> 00:00:02.000\r\nA\r\n"
                      "NOTE x\r\n");
    // "id" follows a blank line and stands right before a timing line, so it is dropped as the
    // cue's identifier. In the next row B follows text directly and is kept. The last line gets a
    // line end although the source has none.
    QTest::newRow("line that starts a block before a timing line taken for an identifier")
        << ".vtt" << Head + "A\n\nid\n00:03.000 --> 00:04.000\nC"
        << Cue1 + "A\r\n\r\n" + Cue2 + "C\r\n";
    // The output needs a blank line between cues, so one is added where the source has none.
    QTest::newRow("cue's last line before the next timing line stays in the cue")
        << ".vtt" << Head + "A\nB\n00:03.000 --> 00:04.000\nC"
        << Cue1 + "A\r\nB\r\n\r\n" + Cue2 + "C\r\n";
    QTest::newRow("line between two timing lines is the first cue's text")
        << ".vtt" << Head + "B\n00:03.000 --> 00:04.000\nC" << Cue1 + "B\r\n\r\n" + Cue2 + "C\r\n";
    // As SubRip readers read it: the number before a timing line is the next cue's.
    QTest::newRow("SubRip cues without blank lines between them")
        << ".srt"
        << QByteArray("1\n00:00:01,000 --> 00:00:02,000\nA\n2\n00:00:03,000 --> "
                      "00:00:04,000\nB\n 3 \n00:00:05,000 --> 00:00:06,000\n4 you\n"
                      "00:00:07,000 --> 00:00:08,000\nD\n")
        << QByteArray("WEBVTT\r\n\r\n1\r\n00:00:01.000 --> 00:00:02.000\r\nA\r\n\r\n"
                      "2\r\n00:00:03.000 --> 00:00:04.000\r\nB\r\n\r\n"
                      "3\r\n00:00:05.000 --> 00:00:06.000\r\n4 you\r\n\r\n"
                      "4\r\n00:00:07.000 --> 00:00:08.000\r\nD\r\n");
    // In SubRip the same "2" would be the next cue's number. WebVTT has no such habit, and without
    // a blank line before it the digit belongs to the text.
    QTest::newRow("WebVTT number before a timing line stays in its cue")
        << ".vtt" << Head + "A\n2\n00:03.000 --> 00:04.000\nC"
        << Cue1 + "A\r\n2\r\n\r\n" + Cue2 + "C\r\n";
    // The setting line:0 puts the cue at the top, which SubRip expresses with the tag {\an8}, top
    // centre in the layout of a numeric keypad.
    QTest::newRow("tabs and spaces around the arrow")
        << ".vtt" << QByteArray("WEBVTT\n\n\t00:01.000\t-->\t 00:02.000\tline:0\nA")
        << Cue1 + "{\\an8}A\r\n";
    // Hours may have more than two digits and are written in full, not cut or wrapped.
    QTest::newRow("HLS segment hours")
        << ".vtt" << QByteArray("WEBVTT\n\n1088:42:00.500 --> 1088:42:07.000\nA")
        << QByteArray("1\r\n1088:42:00,500 --> 1088:42:07,000\r\nA\r\n");
    // Hours are written with at least two digits and no further leading zeros, so 0100 becomes
    // 100.
    QTest::newRow("SubRip hours past 99")
        << ".srt" << QByteArray("1\n100:00:00,000 --> 0100:00:01,000\nA\n")
        << QByteArray("WEBVTT\r\n\r\n1\r\n100:00:00.000 --> 100:00:01.000\r\nA\r\n");
    // Fewer than three digits are a count of milliseconds, not a decimal fraction: ",77" is 077
    // and ",7" is 007. The coordinates have no place in the output and are dropped.
    QTest::newRow("two-digit milliseconds before SubRip coordinates")
        << ".srt" << QByteArray("1\n00:05:01,77 --> 00:05:03,7 X1:40 X2:600 Y1:20 Y2:50\nA\n")
        << QByteArray("WEBVTT\r\n\r\n1\r\n00:05:01.077 --> 00:05:03.007\r\nA\r\n");
    // Blank lines between A and B are left out because a WebVTT cue ends at the first one. The
    // blank line before the number 2 separates two cues and stays, as does one at the end of the
    // source.
    QTest::newRow("blank lines inside a SubRip cue left out of WebVTT")
        << ".srt"
        << QByteArray("1\n00:00:01,000 --> 00:00:02,000\nA\n\n\nB\n\n2\n"
                      "00:00:03,000 --> 00:00:04,000\nC\n\n")
        << QByteArray("WEBVTT\r\n\r\n1\r\n00:00:01.000 --> 00:00:02.000\r\nA\r\nB\r\n\r\n"
                      "2\r\n00:00:03.000 --> 00:00:04.000\r\nC\r\n\r\n");
    // B might have been an identifier, but no timing line follows, so it is kept together with the
    // blank line before it.
    QTest::newRow("text after a blank line in WebVTT copied as it stands")
        << ".vtt" << Head + "A\n\nB\n"
        << Cue1 + "A\r\n\r\nB\r\n";
    // Three blank lines become one, and so do the two at the end.
    QTest::newRow("blank lines collapsed, not removed") << ".vtt" << Head + "A\n\n\n\nB\n\n\n"
                                                        << Cue1 + "A\r\n\r\nB\r\n\r\n";
    // With align:start the cue goes to the top left, {\an7}, instead of the top centre. No space
    // is needed before the arrow, and spaces at the start of the line are skipped.
    QTest::newRow("a cue at the top placed so, other settings dropped, spaces ignored")
        << ".vtt" << QByteArray("WEBVTT\n\n 00:01.000-->  00:02.000 align:start line:0\nA")
        << Cue1 + "{\\an7}A\r\n";
    // Minutes and seconds may have one digit each, and the space after the arrow may be missing.
    QTest::newRow("the shortest timing line that places a cue")
        << ".vtt" << QByteArray("WEBVTT\n\n0:1.000 -->0:2.000 line:0\nA") << Cue1 + "{\\an8}A\r\n";
    // The tag waits for the first line that is really written: the line holding one space is
    // skipped and A gets the tag. The second cue has no text, so its tag is dropped and must not
    // move on to C in the third.
    QTest::newRow("a place before the first line written, and only in its cue")
        << ".vtt"
        << QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000 line:0\n \nA\n\n"
                      "00:03.000 --> 00:04.000 line:0\n\n00:05.000 --> 00:06.000\nC\n")
        << Cue1 + "{\\an8}A\r\n\r\n" + Cue2 + "\r\n3\r\n00:00:05,000 --> 00:00:06,000\r\nC\r\n";
    // The setting is still found when nothing separates it from the end time.
    QTest::newRow("a line setting glued to the end time")
        << ".vtt" << QByteArray("WEBVTT\n\n0:1.000 -->0:2.000line:0\nA") << Cue1 + "{\\an8}A\r\n";
    // The reading of a ruby is put in parentheses. When the source leaves it open, the closing one
    // is added at the end of the cue's text, and z after the blank line must not get a second.
    QTest::newRow("a ruby's reading left open closed once, before the cue's empty line")
        << ".vtt" << Head + "<ruby>a<rt>b\n\nz\n"
        << Cue1 + "a(b)\r\n\r\nz\r\n";
    // The lengths are given because a QByteArray made from a plain literal would stop at the NUL.
    QTest::newRow("NUL kept") << ".vtt" << Head + QByteArray("A\0B\n", 4)
                              << Cue1 + QByteArray("A\0B\r\n", 5);
    // A CR without LF ends a line too, and the output has CR LF whatever the source uses.
    QTest::newRow("lone CR line ends")
        << ".vtt" << QByteArray("WEBVTT\r\r00:01.000 --> 00:02.000\rA\r") << Cue1 + "A\r\n";
    // The WEBVTT line is not required: the extension has already settled the format.
    QTest::newRow("timing line first, no header")
        << ".vtt" << QByteArray("00:01.000 --> 00:02.000\nA\n") << Cue1 + "A\r\n";
}

void TCuePassTest::Converts()
{
    QFETCH(QString, Extension);
    QFETCH(QByteArray, Source);
    QFETCH(QByteArray, Expected);
    // A new folder for each row, since the rows use the same file names.
    QTemporaryDir Folder;
    const QString Input = Folder.filePath("in" + Extension);
    WriteAll(Input, Source);
    TTestConversion Conversion;
    QCOMPARE(Conversion.Run(Input), QString("converted"));
    QCOMPARE(ReadAll(Folder.filePath(Extension == ".vtt" ? "in.srt" : "in.vtt")), Expected);
}

void TCuePassTest::StopsWithoutTimingLine_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QByteArray>("Source");
    QTest::addColumn<QString>("Format"); // the one the file looks like, when it is plain
    // A valid file without cues is refused like a wrong one, since its output would be empty.
    QTest::newRow("WebVTT header only")
        << "in.vtt" << QByteArray("WEBVTT\n\nNOTE nothing here\n") << QString();
    // Frame numbers in braces give the format away, so the report can name it besides saying that
    // no timing line was found.
    QTest::newRow("MicroDVD named .srt")
        << "in.srt" << QByteArray("{0}{25}Hello\r\n{30}{50}World\r\n") << "MicroDVD";
    // The format is recognised past a blank first line and with an empty end frame.
    QTest::newRow("MicroDVD without its end")
        << "in.srt" << QByteArray("\n{100}{}Hello\n") << "MicroDVD";
    QTest::newRow("MPL2 named .srt") << "in.srt" << QByteArray("[0][6]Bonjour\n") << "MPL2";
    // Braces alone are not enough: without a start frame no format is named.
    QTest::newRow("braces without a frame")
        << "in.srt" << QByteArray("{}{25}Hello\n{note}\n") << QString();
    QTest::newRow("web page named .srt")
        << "in.srt"
        << QByteArray("<html><head><title>403 Forbidden</title></head>\n<body>Forbidden</body>\n")
        << QString();
    // Even an empty source goes through reading and analysis and gets the same report.
    QTest::newRow("empty SubRip") << "in.srt" << QByteArray() << QString();
    // UTF-32 read as 8-bit text: no three bytes in a row make an arrow
    QTest::newRow("SubRip in UTF-32 without a mark")
        << "in.srt" << QByteArray("1\0\0\0\n\0\0\0-\0\0\0-\0\0\0>\0\0\0", 20) << QString();
}

// A source of which nothing would reach the output is refused, whatever its format.
void TCuePassTest::StopsWithoutTimingLine()
{
    QFETCH(QString, Name);
    QFETCH(QByteArray, Source);
    QFETCH(QString, Format);
    QTemporaryDir Folder;
    WriteAll(Folder.filePath(Name), Source);
    TTestConversion Conversion;
    QCOMPARE(Conversion.Run(Folder.filePath(Name)), QString("abort"));
    QStringList Expected = {"- Analyse...", "",
                            "ERREUR : Le fichier source ne contient aucune ligne de temps (-->)."};
    if (!Format.isEmpty())
        Expected << "Le fichier source semble être au format " + Format
                + ", que Sublexa ne convertit pas.";
    // The first four lines, the source's name and its reading, are the same as in a good run and
    // are skipped here.
    QCOMPARE(Conversion.Log.mid(4), Expected);
    // Hidden files are listed as well, so a leftover under any name would show.
    QCOMPARE(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList {Name});
}

// The first malformed field is reported as ever; each later one in a line, twenty at most, then
// how many more; nothing is written.
void TCuePassTest::ReportsEveryMalformedField()
{
    QByteArray Source = "WEBVTT\n\n00:01.000 --> 00:02.000\nA\n\n00:03.000 --> 00:0x.000\nB\n"
                        "\n\t-1:00.000 --> 00:61.000\nC\n";
    // Each turn adds a blank line, a timing line and a text line, so the faulty lines are 12, 15,
    // 18 and so on. The remainder keeps the seconds at two digits, from 10 to 19, so the comma is
    // their one fault.
    for (int I = 0; I < 22; ++I)
        Source += "\n00:1" + QByteArray::number(I % 10) + ",000 --> 00:20.000\nD\n";
    QTemporaryDir Folder;
    WriteAll(Folder.filePath("in.vtt"), Source);
    TTestConversion Conversion;
    QCOMPARE(Conversion.Run(Folder.filePath("in.vtt")), QString("abort"));
    QStringList Expected
        = {"- Analyse...",
           "",
           "ERREUR : La ligne 6 du fichier source n'est pas conforme aux spécifications WebVTT :",
           "",
           "Les secondes sont erronées dans le 2ème champ de temps : 00:03.000 --> 00:0x.000",
           "",
           "Ligne 9 : un signe devant le temps dans le 1er champ de temps, 61 secondes dans le "
           "2ème champ de temps : \t-1:00.000 --> 00:61.000"};
    for (int I = 0; I < 19; ++I)
        Expected << QString("Ligne %1 : une virgule à la place du point avant les millièmes dans "
                            "le 1er champ de temps : 00:1%2,000 --> 00:20.000")
                        .arg(12 + 3 * I)
                        .arg(I % 10);
    // There are 24 faulty lines, 2 and then 22. With 1 and 20 of them reported, 3 are left to be
    // counted.
    Expected << "Et 3 autres lignes de temps erronées.";
    QCOMPARE(Conversion.Log.mid(4), Expected);
    QCOMPARE(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"in.vtt"});
}

void TCuePassTest::StopsOnMalformedFieldWritingNothing()
{
    QTemporaryDir Folder;
    WriteAll(Folder.filePath("in.srt"),
             "1\n00:00:01,000 --> 00:00:02,000\nA\n\n2\n00:00:03,000 --> 00:00:04\nB\n");
    TTestConversion Conversion;
    QCOMPARE(Conversion.Run(Folder.filePath("in.srt")), QString("abort"));
    QCOMPARE(Conversion.Log.last(),
             QString("Les millièmes sont erronés dans le 2ème champ de temps : 00:00:03,000 --> "
                     "00:00:04"));
    // The heading stands two lines above the detail, with an empty line between them.
    QCOMPARE(Conversion.Log[Conversion.Log.size() - 3],
             QString("ERREUR : La ligne 6 du fichier source n'est pas conforme aux spécifications "
                     "SubRip (.srt) :"));
    QCOMPARE(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"in.srt"});
}

void TCuePassTest::ReadsAsPlayersWhenAsked_data()
{
    QTest::addColumn<QString>("Extension");
    QTest::addColumn<QByteArray>("Timing"); // the second cue's timing line
    QTest::addColumn<QByteArray>("Written"); // in the output, or nothing when the cue is left out
    QTest::addColumn<QString>("Logged"); // the repair's line

    // The helper's typed parameters let a row pass {} for an empty value, which the stream
    // operator could not take.
    auto Row = [](const char *Name, const char *Extension, QByteArray Timing, QByteArray Written,
                  QString Logged) {
        QTest::newRow(Name) << QString(Extension) << Timing << Written << Logged;
    };
    const QString Unread
        = "Ligne 6 : le champ de temps est illisible : la réplique « middle » est laissée de côté.";
    // The log shows the time as corrected in the source's own notation, with a comma, while the
    // output has WebVTT's full stop.
    Row("a full stop before SubRip's milliseconds", ".srt", "00:00:28.967 --> 01:30:30,958",
        "00:00:28.967 --> 01:30:30.958", "Ligne 6 : « 00:00:28.967 » est lu « 00:00:28,967 ».");
    // With two parts the time is minutes and seconds, so 00:22.000 is 22 seconds and not 22
    // minutes.
    Row("no hours, a full stop: minutes and seconds", ".srt", "00:20,000 --> 00:22.000",
        "00:00:20.000 --> 00:00:22.000", "Ligne 6 : « 00:22.000 » est lu « 00:00:22,000 ».");
    Row("a colon before SubRip's milliseconds", ".srt", "00:00:12:500 --> 00:00:13,000",
        "00:00:12.500 --> 00:00:13.000", "Ligne 6 : « 00:00:12:500 » est lu « 00:00:12,500 ».");
    // Sixty seconds add one minute: 01:17:60 becomes 01:18:00.
    Row("60 seconds carried", ".srt", "01:17:60,000 --> 01:18:02,000",
        "01:18:00.000 --> 01:18:02.000", "Ligne 6 : « 01:17:60,000 » est lu « 01:18:00,000 ».");
    // Seventy-five minutes become one hour and fifteen minutes.
    Row("75 minutes carried", ".srt", "00:00:01,000 --> 00:75:00,000",
        "00:00:01.000 --> 01:15:00.000", "Ligne 6 : « 00:75:00,000 » est lu « 01:15:00,000 ».");
    // A start before zero is raised to zero, and the end stays, so the cue gets shorter but
    // remains visible.
    Row("a cue shifted before zero starts at zero", ".srt", "-00:00:01,471 --> 00:00:00,946",
        "00:00:00.000 --> 00:00:00.946", "Ligne 6 : « -00:00:01,471 » est lu « 00:00:00,000 ».");
    // With its end before zero as well nothing of the cue could be shown. The times are readable
    // here, so the log gives this reason and not the message for unreadable fields.
    Row("a cue shifted before zero that ends there left out", ".srt",
        "-00:00:02,000 --> -00:00:01,000", {},
        "Ligne 6 : la réplique « middle » finit avant le début de la vidéo : elle est laissée de "
        "côté.");
    // Four digits are taken as a decimal fraction and rounded: 0.5678 seconds gives 568
    // milliseconds.
    Row("four digits of milliseconds rounded", ".srt", "00:00:04,5678 --> 00:00:06,000",
        "00:00:04.568 --> 00:00:06.000", "Ligne 6 : « 00:00:04,5678 » est lu « 00:00:04,568 ».");
    // Rounding 0.9996 gives 1000 milliseconds, which must carry into the seconds: 4 becomes 5.
    Row("rounded into the next second", ".srt", "00:00:04,9996 --> 00:00:06,000",
        "00:00:05.000 --> 00:00:06.000", "Ligne 6 : « 00:00:04,9996 » est lu « 00:00:05,000 ».");
    // The output is SubRip, so the comma is right there, and the log alone shows the full stop of
    // WebVTT.
    Row("a comma before WebVTT's milliseconds", ".vtt", "00:00:12,000 --> 00:00:13.000",
        "00:00:12,000 --> 00:00:13,000", "Ligne 6 : « 00:00:12,000 » est lu « 00:00:12.000 ».");
    // None of the readers reads these as their writer meant them: browsers leave the cue out.
    Row("letters for milliseconds", ".srt", "00:00:12,000 --> 00:18.sss", {}, Unread);
    Row("a letter in the hours", ".srt", "0f:00:06,500 --> 00:00:13,000", {}, Unread);
    Row("a full stop between hours and minutes", ".srt", "00.02:32,000 --> 00:02:33,000", {},
        Unread);
    Row("a line cut short", ".srt", "00:00:12,000 --> 01:34:", {}, Unread);
    // Minutes above 59 are carried when hours are written, as in the SubRip row with 75, but here
    // the cue is left out.
    Row("60 minutes without hours in WebVTT", ".vtt", "59:59.999 --> 60:00.000", {}, Unread);
    Row("a letter among the start's milliseconds", ".srt", "00:00:12,0x0 --> 00:00:13,000", {},
        Unread);
    // The length of 30 counts the NUL: 12 for the start, 1 for the NUL, 5 for the arrow with its
    // spaces and 12 for the end.
    Row("a NUL before the arrow", ".srt", QByteArray("00:00:12,000\0 --> 00:00:13,000", 30), {},
        Unread);
}

// Each malformed timing line read as players read it, or its cue left out, and the log says so.
void TCuePassTest::ReadsAsPlayersWhenAsked()
{
    QFETCH(QString, Extension);
    QFETCH(QByteArray, Timing);
    QFETCH(QByteArray, Written);
    QFETCH(QString, Logged);
    // The faulty line stands between two good cues, so the test sees whether reading goes on
    // properly after it.
    const bool FromSubRip = Extension == ".srt";
    const QByteArray Source = FromSubRip ? "1\n00:00:10,000 --> 00:00:11,000\nbefore\n\n2\n"
            + Timing + "\nmiddle\n\n3\n00:00:20,000 --> 00:00:21,000\nafter\n"
                                         : "WEBVTT\n\n00:00:10.000 --> 00:00:11.000\nbefore\n\n"
            + Timing + "\nmiddle\n\n00:00:20.000 --> 00:00:21.000\nafter\n";
    QTemporaryDir Folder;
    WriteAll(Folder.filePath("in" + Extension), Source);
    TTestConversion Conversion;
    // Has to be set before Run, as without it a malformed time ends the run with "abort".
    Conversion.RepairTimeFields(true);
    QCOMPARE(Conversion.Run(Folder.filePath("in" + Extension)), QString("converted"));
    QVERIFY2(Conversion.Log.contains(Logged), qPrintable(Conversion.Log.join('\n')));
    const QByteArray Output = ReadAll(Folder.filePath(FromSubRip ? "in.vtt" : "in.srt"));
    const QByteArray Second = "2\r\n" + Written + "\r\nmiddle\r\n";
    // A repaired cue must keep its number and its text. For one left out, the text must be gone
    // too and not slip into the cue before it.
    QVERIFY2(Written.isEmpty() ? !Output.contains("middle") : Output.contains(Second), Output);
    QVERIFY(Output.contains("after"));
    // The closing line counts cues left out and fields corrected separately, and each row has
    // exactly one of either.
    QCOMPARE(Conversion.Log.last(),
             Written.isEmpty()
                 ? QString("Conversion terminée avec SUCCÈS (1 réplique laissée de côté).")
                 : QString("Conversion terminée avec SUCCÈS (1 champ de temps corrigé)."));
}

// Real files written by others: each ends in a written file or a report, never anything else.
void TCuePassTest::CorpusFilesEndCleanly()
{
    // The corpus is optional, so the test is skipped and not failed where the folder is missing.
    if (!QFileInfo(SUBLEXA_CORPUS).isDir())
        QSKIP("No corpus beside the checkout (" SUBLEXA_CORPUS "): its files are not converted");
    QDirIterator It(SUBLEXA_CORPUS, {"*.vtt", "*.srt"}, QDir::Files, QDirIterator::Subdirectories);
    int Files = 0;
    while (It.hasNext()) {
        const QString Source = It.next();
        QTemporaryDir Folder;
        // Each file gets a folder of its own, because files from different subfolders may have the
        // same name and an older output would bring up the prompt.
        const QString Input = Folder.filePath(QFileInfo(Source).fileName());
        QVERIFY(QFile::copy(Source, Input));
        TTestConversion Conversion;
        const QString Outcome = Conversion.Run(Input);
        const QStringList Written = QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden);
        if (Outcome == "converted") {
            // The source and its output, with no temporary file left beside them.
            QCOMPARE(Written.size(), 2);
            QCOMPARE(Conversion.Log.last(), QString("Conversion terminée avec SUCCÈS."));
        } else {
            // Any other outcome would be a message about a file that could not be opened or
            // created.
            QVERIFY2(Outcome == "abort", qPrintable(Source + ": " + Outcome));
            // A report without a timing line has seven lines and ends in "ERREUR". A hint at the
            // format or the detail of a malformed field comes after that line, so the last line no
            // longer starts so, but the log is longer than seven.
            QVERIFY2(Conversion.Log.last().startsWith("ERREUR") || Conversion.Log.size() > 7,
                     qPrintable(Source));
            QCOMPARE(Written.size(), 1);
        }
        ++Files;
    }
    // Keeps the test from passing on an empty or nearly empty corpus, where the loop would check
    // little or nothing.
    QVERIFY(Files > 50);
}

// As in the other test program, main runs without a display, and the moc output below belongs to
// the class declared here.
QTEST_GUILESS_MAIN(TCuePassTest)
#include "tst_CuePass.moc"
