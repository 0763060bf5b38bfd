/*
 * Checks TLineList and the encoding helpers beside it against fixed byte strings. The loading
 * tests write their bytes to a file in a temporary folder, load that file into a list, then
 * compare the lines, the decoded text and the encoding found. The code page and UTF-8 checks call
 * their functions directly on bytes. Tests with a _data slot run once per row, and columns are
 * fetched by name, so a column's name and type must match its QFETCH.
 */
#include "TTestConversion.h"
#include "uEncoding.h"
#include "uLineList.h"

#include <QtTest>

// The line list: cutting lines, byte-order marks, the 8-bit code page and UTF-8 checks.
class TLineListTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs a slot ending in _data to fill the table of the test with the same name, not as
    // a test of its own.
    void CutsLines_data();
    void CutsLines();
    void Decodes_data();
    void Decodes();
    void MapsEveryByteToOneCharacter();
    void FindsInvalidUtf8_data();
    void FindsInvalidUtf8();
    void RaisesListError();
    void SavesWithCrLf();
};

void TLineListTest::CutsLines_data()
{
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<QStringList>("Lines");
    QTest::newRow("empty") << QByteArray() << QStringList();
    QTest::newRow("one break") << QByteArray("\n") << QStringList {""};
    QTest::newRow("no final break") << QByteArray("a\nb") << QStringList({"a", "b"});
    QTest::newRow("final break opens no line")
        << QByteArray("a\r\nb\r\n") << QStringList({"a", "b"});
    // CR, LF and CR LF each cut once. LF CR is no pair but two breaks, hence the empty line
    // between d and e.
    QTest::newRow("mixed") << QByteArray("a\rb\nc\r\nd\n\re")
                           << QStringList({"a", "b", "c", "d", "", "e"});
    // The first CR is a break by itself and the second pairs with LF: two breaks, three lines.
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QStringList({"a", "", "b"});
    // The length 5 is given because a QByteArray built from a plain literal would stop at the
    // first NUL.
    QTest::newRow("NUL is a character")
        << QByteArray("a\0b\n\0", 5) << QStringList({QString("a") + QChar(0) + "b", QChar(0)});
    QTest::newRow("only a mark") << QByteArray("\xef\xbb\xbf") << QStringList();
}

void TLineListTest::CutsLines()
{
    QFETCH(QByteArray, Bytes);
    QFETCH(QStringList, Lines);
    QTemporaryDir Folder;
    WriteAll(Folder.filePath("f"), Bytes);
    TLineList List;
    // No row expects this line, so a load that kept the old content would fail every row.
    List.Add("stale");
    List.LoadFromFile(Folder.filePath("f"));
    QStringList Got;
    for (qsizetype I = 0; I < List.Count(); ++I)
        Got << List.Strings(I);
    QCOMPARE(Got, Lines);
}

void TLineListTest::Decodes_data()
{
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<QString>("Text");
    QTest::addColumn<bool>("Utf8");
    const QString Sample = QString::fromUtf8("é€😀");
    QTest::newRow("8-bit") << QByteArray("\xe9\x80") << QString::fromUtf8("é€") << false;
    QTest::newRow("UTF-8 without mark, read as 8-bit")
        << QByteArray("\xc3\xa9") << QString::fromUtf8("Ã©") << false;
    QTest::newRow("UTF-8 mark") << QByteArray("\xef\xbb\xbf") + Sample.toUtf8() << Sample << true;
    // Both start with their mark, then take each UTF-16 unit low byte first or high byte first.
    // The emoji is two units, D83D DE00, so Le gets 3D D8 00 DE.
    QByteArray Le("\xff\xfe"), Be("\xfe\xff");
    for (QChar C : Sample) {
        Le += char(C.unicode() & 0xFF), Le += char(C.unicode() >> 8);
        Be += char(C.unicode() >> 8), Be += char(C.unicode() & 0xFF);
    }
    QTest::newRow("UTF-16 LE") << Le << Sample << true;
    QTest::newRow("UTF-16 BE") << Be << Sample << true;
    QTest::newRow("UTF-16 odd byte replaced")
        << Le + 'x' << Sample + QChar(QChar::ReplacementCharacter) << true;
    // D800 without its low half becomes one U+FFFD and the letter after it survives. The literal
    // is split so that the a is not taken as a further hex digit.
    QTest::newRow("UTF-16 lone surrogate") << QByteArray("\xff\xfe\x00\xd8"
                                                         "a\0",
                                                         6)
                                           << QString::fromUtf8("\xef\xbf\xbd"
                                                                "a")
                                           << true;
    // The UTF-8 mark is tested first: EF BB BF FF FE is UTF-8.
    QTest::newRow("marks in order") << QByteArray("\xef\xbb\xbf"
                                                  "a")
                                    << QString("a") << true;
}

void TLineListTest::Decodes()
{
    QFETCH(QByteArray, Bytes);
    QFETCH(QString, Text);
    QFETCH(bool, Utf8);
    QTemporaryDir Folder;
    WriteAll(Folder.filePath("f"), Bytes);
    TLineList List;
    // The row E9 80 is not valid UTF-8, yet expects -1 too: without a mark it is read as 8-bit
    // text.
    QCOMPARE(List.LoadFromFile(Folder.filePath("f")).InvalidUtf8Offset, qsizetype(-1));
    QCOMPARE(List.Count(), qsizetype(1));
    QCOMPARE(List.Strings(0), Text);
    // The UTF-16 rows expect teUtf8 as well, so this tells marked Unicode text from 8-bit text,
    // not one mark from another.
    QCOMPARE(List.Encoding() == teUtf8, Utf8);
}

void TLineListTest::MapsEveryByteToOneCharacter()
{
    QByteArray Every;
    for (int Byte = 0; Byte < 256; ++Byte)
        Every += char(Byte);
    const QString Text = AnsiToString(Every);
    QCOMPARE(Text.size(), qsizetype(256));
    // As many distinct characters as bytes: no two bytes may decode to the same one, or text could
    // not be told apart afterwards.
    QCOMPARE(QSet<QChar>(Text.begin(), Text.end()).size(), qsizetype(256));
    QCOMPARE(Text[0x80], QChar(0x20AC));
    // 81 and 9D have no character in Windows-1252 and must come out as the control of the same
    // number.
    QCOMPARE(Text[0x81], QChar(0x81));
    QCOMPARE(Text[0x9D], QChar(0x9D));
    QCOMPARE(Text[0xE9], QChar(0xE9));
    TPodArray<char> Utf8;
    AppendAnsiAsUtf8(Every, Utf8);
    QCOMPARE(QString::fromUtf8(Utf8.Data(), Utf8.Size()), Text);
}

void TLineListTest::FindsInvalidUtf8_data()
{
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<int>("Offset");
    QTest::newRow("ASCII") << QByteArray("0123456789abcdefg") << -1;
    QTest::newRow("every length") << QByteArray("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80") << -1;
    QTest::newRow("lone continuation") << QByteArray("0123456789\x80") << 10;
    // The offset is that of the sequence's lead byte, 2, not of the place where the text ends.
    QTest::newRow("truncated at end") << QByteArray("ab\xe2\x82") << 2;
    QTest::newRow("overlong") << QByteArray("\xc0\xaf") << 0;
    QTest::newRow("overlong three bytes") << QByteArray("a\xe0\x80\xaf") << 1;
    QTest::newRow("surrogate") << QByteArray("a\xed\xa0\x80") << 1;
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << 0;
    QTest::newRow("Latin-1") << QByteArray("D\xe9j\xe0") << 1;
}

void TLineListTest::FindsInvalidUtf8()
{
    QFETCH(QByteArray, Bytes);
    QFETCH(int, Offset);
    QCOMPARE(FindInvalidUtf8(Bytes), qsizetype(Offset));
}

void TLineListTest::RaisesListError()
{
    TLineList List;
    List.Add("a");
    QCOMPARE(List.Line(0), QByteArrayView("a"));
    // With one line, -1 and 1 are the nearest indexes outside the range on either side.
    for (qsizetype Index : {qsizetype(-1), qsizetype(1)}) {
        try {
            List.Line(Index);
            QFAIL("no exception");
        } catch (const EListError &E) {
            QCOMPARE(E.Message(), QString("Index de liste hors limites (%1)").arg(Index));
        }
    }
}

void TLineListTest::SavesWithCrLf()
{
    QTemporaryDir Folder;
    WriteAll(Folder.filePath("in"), "a\nb\rc");
    TLineList List;
    List.LoadFromFile(Folder.filePath("in"));
    // The last line had no break in the source, yet it is written with CR LF like the others.
    List.SaveToFile(Folder.filePath("out"), seAsIs);
    QCOMPARE(ReadAll(Folder.filePath("out")), QByteArray("a\r\nb\r\nc\r\n"));
    List.SaveToFile(Folder.filePath("out2"), seUtf8WithMark);
    QCOMPARE(ReadAll(Folder.filePath("out2")),
             QByteArray("\xef\xbb\xbf"
                        "a\r\nb\r\nc\r\n"));
}

// The moc file is included after the class, because a Q_OBJECT class defined in a .cpp has its
// meta-object code compiled there.
QTEST_GUILESS_MAIN(TLineListTest)
#include "tst_LineList.moc"
