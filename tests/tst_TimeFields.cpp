/*
 * Checks how a time field of a subtitle source is brought to the output form, and what is said
 * when it can't be. Most rows go straight to GetCorrectTime, which returns either a text or a
 * fault naming the wrong part; the source format must be set on the conversion first, as it
 * decides the separator expected. The start field is held to stricter rules than the end field,
 * which settings may follow. The report tests run a whole conversion instead and compare its log.
 */
#include "TTestConversion.h"

#include <QtTest>

// Time field normalisation, and the report of a malformed field.
class TTimeFieldsTest : public QObject
{
    Q_OBJECT

private slots:
    void Normalises_data();
    void Normalises();
    void EndsTheStartAtTheArrow_data();
    void EndsTheStartAtTheArrow();
    void ReportsFourLines();
    void ReportsHoursWithTheLineRepeated();
    void RejectsFieldNumber();
};

void TTimeFieldsTest::Normalises_data()
{
    QTest::addColumn<QByteArray>("Field"); // as in a WebVTT source
    QTest::addColumn<QByteArray>("Result"); // "" or the error's detail text

    QTest::newRow("full") << QByteArray("00:00:01.000") << QByteArray("00:00:01,000");
    QTest::newRow("no hours") << QByteArray("00:01.000") << QByteArray("00:00:01,000");
    QTest::newRow("one-digit minutes") << QByteArray("1:02.500") << QByteArray("00:01:02,500");
    // Digits are padded on the left: .4 is 4 thousandths and gives 004, not 400.
    QTest::newRow("short parts padded, not scaled")
        << QByteArray("1:2:3.4") << QByteArray("01:02:03,004");
    QTest::newRow("settings dropped")
        << QByteArray("00:00:02.000align:start") << QByteArray("00:00:02,000");
    QTest::newRow("two-digit hours") << QByteArray("99:59:59.999") << QByteArray("99:59:59,999");
    // WebVTT hours have two digits or more; SubRip writers past 99 hours write them so too.
    QTest::newRow("three hour digits")
        << QByteArray("100:00:00.000") << QByteArray("100:00:00,000");
    QTest::newRow("HLS segment hours")
        << QByteArray("1088:42:00.500") << QByteArray("1088:42:00,500");
    // Hours are written as a number of at least two digits, so 0010 becomes 10 while 1088 keeps
    // its four digits.
    QTest::newRow("hours with leading zeros")
        << QByteArray("0010:00:30.940") << QByteArray("10:00:30,940");
    // The largest signed 32-bit value; the next row is one more and must be a fault, not wrap
    // round to a negative number.
    QTest::newRow("hours of 32 bits")
        << QByteArray("2147483647:00:00.000") << QByteArray("2147483647:00:00,000");
    QTest::newRow("hours beyond 32 bits")
        << QByteArray("2147483648:00:00.000") << QByteArray("heures");
    QTest::newRow("letter in the hours") << QByteArray("1a:00:00.000") << QByteArray("heures");
    QTest::newRow("minutes 60") << QByteArray("00:60:00.000") << QByteArray("minutes");
    QTest::newRow("seconds 60") << QByteArray("00:00:60.000") << QByteArray("secondes");
    // A field with no separator is faulted for its milliseconds, even when the rest is well
    // formed. The empty field and bare digits below go the same way.
    QTest::newRow("no separator") << QByteArray("00:00:01") << QByteArray("millièmes");
    QTest::newRow("SubRip separator") << QByteArray("00:00:01,000") << QByteArray("millièmes");
    // The seconds need a colon before them. In the next row the colon is there but nothing
    // precedes it, so the minutes are at fault.
    QTest::newRow("seconds alone") << QByteArray("5.000") << QByteArray("secondes");
    QTest::newRow("nothing before colon") << QByteArray(":05.000") << QByteArray("minutes");
    QTest::newRow("empty") << QByteArray("") << QByteArray("millièmes");
    QTest::newRow("nothing after separator") << QByteArray("00:00:01.") << QByteArray("millièmes");
    // The tab spoils whichever part comes first: the hours here, the minutes in the next row,
    // where the field has no hours.
    QTest::newRow("tab before hours") << QByteArray("\t00:00:01.000") << QByteArray("heures");
    QTest::newRow("tab before minutes") << QByteArray("\t00:01.000") << QByteArray("minutes");
    QTest::newRow("tab after three digits")
        << QByteArray("00:00:01.000\t") << QByteArray("00:00:01,000");
    // The milliseconds end where their digits end, whatever follows them on the line.
    QTest::newRow("tab after two digits")
        << QByteArray("00:00:01.00\t") << QByteArray("00:00:01,000");
    // The digits stop at X, so 77 is read as 77 thousandths and padded to 077; the coordinates are
    // dropped.
    QTest::newRow("two digits before coordinates")
        << QByteArray("00:05:01.77X1:40X2:600Y1:20Y2:50") << QByteArray("00:05:01,077");
    QTest::newRow("one digit before settings")
        << QByteArray("00:05:01.7line:0") << QByteArray("00:05:01,007");
    QTest::newRow("no digit after separator")
        << QByteArray("00:00:01.line:0") << QByteArray("millièmes");
    QTest::newRow("no separator, digits") << QByteArray("123") << QByteArray("millièmes");
    // Only ASCII decimal digits make a number.
    QTest::newRow("negative hours") << QByteArray("-1:00:01.000") << QByteArray("heures");
    QTest::newRow("plus sign") << QByteArray("00:+1:01.000") << QByteArray("minutes");
    QTest::newRow("hexadecimal milliseconds")
        << QByteArray("00:00:01.$1F") << QByteArray("millièmes");
    QTest::newRow("hexadecimal seconds") << QByteArray("00:00:x9.000") << QByteArray("secondes");
    // These three bytes are the UTF-8 form of a digit one that is not ASCII, so no digit follows
    // the separator.
    QTest::newRow("fullwidth digit")
        << QByteArray("00:00:01.\xef\xbc\x91") << QByteArray("millièmes");
    // A fourth digit is no writer's settings: 04.5678 is not 04.567.
    QTest::newRow("four digits of milliseconds")
        << QByteArray("00:00:04.5678") << QByteArray("millièmes");
    QTest::newRow("four digits in the full form")
        << QByteArray("00:00:04.5678 line:0") << QByteArray("millièmes");
}

// The words of a step's report, as its detail text holds them.
QByteArray Named(TTimeFault Fault)
{
    // The last branch takes whatever is left, tfNone included, so call this only once a fault is
    // known to be there.
    return Fault == tfMilliseconds ? "millièmes"
        : Fault == tfSeconds       ? "secondes"
        : Fault == tfMinutes       ? "minutes"
                                   : "heures";
}

void TTimeFieldsTest::Normalises()
{
    QFETCH(QByteArray, Field);
    QFETCH(QByteArray, Result);
    // A normalised time has colons and the names of the parts have none, so the expected text
    // itself says whether the row must fail.
    const bool Fails = !Result.contains(':');

    for (TSubtitleFileFormat Format : {sffVtt, sffSrt}) {
        QByteArray Source = Field;
        QByteArray Expected = Result;
        // Swapping both ways keeps the wrong separator wrong: 00:00:01,000, a fault in WebVTT,
        // becomes 00:00:01.000, a fault in SubRip. The names of the parts hold no comma, so the
        // replacement leaves them as they are.
        if (Format == sffSrt) { // the same time, with the separators swapped
            for (char &C : Source)
                C = C == '.' ? ',' : C == ',' ? '.' : C;
            Expected.replace(',', '.');
        }
        TTestConversion Conversion;
        Conversion.FSourceSubtitleFileFormat = Format;
        // The end field, after which settings and coordinates may follow.
        const TTimeField Time = Conversion.GetCorrectTime(0, Source, 2);
        QCOMPARE(Time.Fault != tfNone, Fails);
        QCOMPARE(Fails ? Named(Time.Fault) : Time.Text.View().toByteArray(), Expected);
        // The fault comes back as a value and nothing is logged here; the words of the report
        // appear in the log when a conversion is run.
        QVERIFY(Conversion.Log.isEmpty());
    }
}

// Only blanks may stand between the start field and the arrow, and the caller has removed them.
void TTimeFieldsTest::EndsTheStartAtTheArrow_data()
{
    QTest::addColumn<QByteArray>("Field");
    QTest::addColumn<bool>("Read");
    QTest::newRow("the full form") << QByteArray("00:00:03.000") << true;
    // Readable but only 7 bytes long, so GetCorrectTime accepts it while CopyFullForm must refuse
    // it.
    QTest::newRow("short milliseconds") << QByteArray("00:03.5") << true;
    QTest::newRow("a letter among the milliseconds") << QByteArray("00:00:03.0x0") << false;
    QTest::newRow("a letter after them") << QByteArray("00:00:03.000x") << false;
    // The length 13 keeps the NUL in the field; without it the literal would end after 12 bytes
    // and the row would repeat the first one.
    QTest::newRow("a NUL after them") << QByteArray("00:00:03.000\0", 13) << false;
    // The same tail is dropped without complaint after an end field, see the row on settings in
    // Normalises_data.
    QTest::newRow("settings") << QByteArray("00:00:03.000align:start") << false;
}

void TTimeFieldsTest::EndsTheStartAtTheArrow()
{
    QFETCH(QByteArray, Field);
    QFETCH(bool, Read);
    TTestConversion Conversion;
    Conversion.FSourceSubtitleFileFormat = sffVtt;
    QCOMPARE(Conversion.GetCorrectTime(0, Field, 1).Fault == tfNone, Read);
    // Exactly the 12 characters of a full form such as 00:00:03,000, with no room for a closing
    // NUL.
    char Quick[12];
    // Both conditions are needed: 00:00:03.0x0 has 12 bytes but is no time, and 00:03.5 is a time
    // but not in full form.
    QCOMPARE(CopyFullForm(Field, {'.', ','}, true, Quick), Read && Field.size() == 12);
}

// The report of a conversion, after its "- Analyse..." line.
QStringList Report(const QString &Name, const QByteArray &Source)
{
    QTemporaryDir Folder;
    WriteAll(Folder.filePath(Name), Source);
    TTestConversion Conversion;
    // A run that does not abort gives an empty list, which matches none of the expected reports,
    // so the test fails.
    if (Conversion.Run(Folder.filePath(Name)) != "abort")
        return {};
    // If the line is missing, indexOf gives -1 and the whole log is returned, which then shows up
    // in the failed comparison.
    return Conversion.Log.mid(Conversion.Log.indexOf("- Analyse...") + 1);
}

// The timing line is the fifth, after the header, a blank line and two lines of x. Its first field
// is sound, so the report must name the second one and quote the value 60.
void TTimeFieldsTest::ReportsFourLines()
{
    // The worked report, then what is wrong in the words a person mends it by.
    QCOMPARE(Report("in.vtt", "WEBVTT\n\nx\nx\n00:00:01.000 --> 00:00:60.000\n"),
             QStringList({"",
                          "ERREUR : La ligne 5 du fichier source n'est pas conforme aux "
                          "spécifications WebVTT :",
                          "",
                          "Les secondes sont erronées dans le 2ème champ de temps : 00:00:01.000 "
                          "--> 00:00:60.000",
                          "En cause : 60 secondes dans le 2ème champ de temps."}));
}

// A fault in the hours ends with the source line repeated, not with a line giving the cause. The
// 100 hours of the second field are valid and must not be blamed.
void TTimeFieldsTest::ReportsHoursWithTheLineRepeated()
{
    QCOMPARE(Report("in.srt", "1a:00:00,000 --> 100:00:01,000"),
             QStringList({"",
                          "ERREUR : La ligne 1 du fichier source n'est pas conforme aux "
                          "spécifications SubRip (.srt) :",
                          "",
                          "Les heures sont erronées dans le 1er champ de temps : 1a:00:00,000 "
                          "--> 100:00:01,000",
                          "", "1a:00:00,000 --> 100:00:01,000"}));
}

// Only 1 and 2 are field numbers. Another one is a caller's mistake, so it raises an exception
// with a message instead of returning a fault, although the time itself is well formed.
void TTimeFieldsTest::RejectsFieldNumber()
{
    TTestConversion Conversion;
    // EAbort is caught first and fails the test: an abort carries no message to the user, and this
    // mistake must not pass in silence.
    try {
        Conversion.GetCorrectTime(0, "00:00:01.000", 3);
        QFAIL("no exception");
    } catch (const EAbort &) {
        QFAIL("silent abort");
    } catch (const Exception &E) {
        QCOMPARE(E.Message(), QString("GetCorrectTime : FieldNumber est invalide : 3"));
    }
    // The mistake must not reach the log either, where it would look like a fault in the source.
    QVERIFY(Conversion.Log.isEmpty());
}

QTEST_GUILESS_MAIN(TTimeFieldsTest)
#include "tst_TimeFields.moc"
