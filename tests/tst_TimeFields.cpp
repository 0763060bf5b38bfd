#include "TTestConversion.h"

#include <QtTest>

// Time field normalisation, and the report of a malformed field.
class TTimeFieldsTest : public QObject
{
    Q_OBJECT

private slots:
    void Normalises_data();
    void Normalises();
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
    QTest::newRow("hours with leading zeros")
        << QByteArray("0010:00:30.940") << QByteArray("10:00:30,940");
    QTest::newRow("hours of 32 bits")
        << QByteArray("2147483647:00:00.000") << QByteArray("2147483647:00:00,000");
    QTest::newRow("hours beyond 32 bits")
        << QByteArray("2147483648:00:00.000") << QByteArray("heures");
    QTest::newRow("letter in the hours") << QByteArray("1a:00:00.000") << QByteArray("heures");
    QTest::newRow("minutes 60") << QByteArray("00:60:00.000") << QByteArray("minutes");
    QTest::newRow("seconds 60") << QByteArray("00:00:60.000") << QByteArray("secondes");
    QTest::newRow("no separator") << QByteArray("00:00:01") << QByteArray("millièmes");
    QTest::newRow("SubRip separator") << QByteArray("00:00:01,000") << QByteArray("millièmes");
    QTest::newRow("seconds alone") << QByteArray("5.000") << QByteArray("secondes");
    QTest::newRow("nothing before colon") << QByteArray(":05.000") << QByteArray("minutes");
    QTest::newRow("empty") << QByteArray("") << QByteArray("millièmes");
    QTest::newRow("nothing after separator") << QByteArray("00:00:01.") << QByteArray("millièmes");
    QTest::newRow("tab before hours") << QByteArray("\t00:00:01.000") << QByteArray("heures");
    QTest::newRow("tab before minutes") << QByteArray("\t00:01.000") << QByteArray("minutes");
    QTest::newRow("tab after three digits")
        << QByteArray("00:00:01.000\t") << QByteArray("00:00:01,000");
    // The milliseconds end where their digits end, whatever follows them on the line.
    QTest::newRow("tab after two digits")
        << QByteArray("00:00:01.00\t") << QByteArray("00:00:01,000");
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
    QTest::newRow("fullwidth digit")
        << QByteArray("00:00:01.\xef\xbc\x91") << QByteArray("millièmes");
}

void TTimeFieldsTest::Normalises()
{
    QFETCH(QByteArray, Field);
    QFETCH(QByteArray, Result);
    const bool Fails = !Result.contains(':');

    for (TSubtitleFileFormat Format : {sffVtt, sffSrt}) {
        QByteArray Source = Field;
        QByteArray Expected = Result;
        if (Format == sffSrt) { // the same time, with the separators swapped
            for (char &C : Source)
                C = C == '.' ? ',' : C == ',' ? '.' : C;
            Expected.replace(',', '.');
        }
        TTestConversion Conversion;
        Conversion.FSourceSubtitleFileFormat = Format;
        Conversion.SetSource(Source + " --> x", 0);
        const std::optional<TTimeText> Time = Conversion.GetCorrectTime(0, Source, 1);
        QCOMPARE(!Time, Fails);
        if (Time) {
            QCOMPARE(Time->View().toByteArray(), Expected);
            QVERIFY(Conversion.Log.isEmpty());
        } else {
            QVERIFY(Conversion.Log.size() >= 4);
            QVERIFY2(Conversion.Log[3].contains(QString::fromUtf8(Expected)),
                     qPrintable(Conversion.Log[3]));
        }
    }
}

void TTimeFieldsTest::ReportsFourLines()
{
    TTestConversion Conversion;
    Conversion.FSourceSubtitleFileFormat = sffVtt;
    Conversion.SetSource("x\nx\nx\nx\n00:00:01.000 --> 00:00:60.000\n", 4);
    QVERIFY(!Conversion.GetCorrectTime(4, "00:00:60.000", 2));
    QCOMPARE(Conversion.Log,
             QStringList({"",
                          "ERREUR : La ligne 5 du fichier source n'est pas conforme aux "
                          "spécifications WebVTT :",
                          "",
                          "Les secondes sont erronées dans le 2ème champ de temps : 00:00:01.000 "
                          "--> 00:00:60.000"}));
}

void TTimeFieldsTest::ReportsHoursWithTheLineRepeated()
{
    TTestConversion Conversion;
    Conversion.FSourceSubtitleFileFormat = sffSrt;
    Conversion.SetSource("1a:00:00,000 --> 100:00:01,000", 0);
    QVERIFY(!Conversion.GetCorrectTime(0, "1a:00:00,000", 1));
    QCOMPARE(Conversion.Log,
             QStringList({"",
                          "ERREUR : La ligne 1 du fichier source n'est pas conforme aux "
                          "spécifications SubRip (.srt) :",
                          "",
                          "Les heures sont erronées dans le 1er champ de temps : 1a:00:00,000 "
                          "--> 100:00:01,000",
                          "", "1a:00:00,000 --> 100:00:01,000"}));
}

void TTimeFieldsTest::RejectsFieldNumber()
{
    TTestConversion Conversion;
    try {
        Conversion.GetCorrectTime(0, "00:00:01.000", 3);
        QFAIL("no exception");
    } catch (const EAbort &) {
        QFAIL("silent abort");
    } catch (const Exception &E) {
        QCOMPARE(E.Message(), QString("GetCorrectTime : FieldNumber est invalide : 3"));
    }
    QVERIFY(Conversion.Log.isEmpty());
}

QTEST_GUILESS_MAIN(TTimeFieldsTest)
#include "tst_TimeFields.moc"
