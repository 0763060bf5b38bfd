/*
 * Checks the path of text from a source file to an output file. ReadLines takes bytes through
 * TSourceText in the order a run needs: Open, Examine, then Advance and LineAt until no line is
 * left, with TTextReading turning each line into a string. Line cutting, block edges and decoding
 * are all tested through it. The code page tables and the UTF-8 checks are called directly on
 * bytes, the quick check also being compared with Qt's own. The output side goes through TDestText
 * into a TNewFile, which is committed before it is read back.
 */
#include "TTestConversion.h"
#include "uDestText.h"
#include "uEncoding.h"
#include "uFileSystem.h"
#include "uTextReading.h"

#include <QtTest>
#include <random>

// Reading a source and writing an output: cutting lines, in blocks too, byte-order marks, the
// 8-bit code page and UTF-8 checks, CR LF.
class TSourceTextTest : public QObject
{
    Q_OBJECT

private slots:
    void CutsLines_data();
    void CutsLines();
    void CutsLinesAcrossBlocks_data();
    void CutsLinesAcrossBlocks();
    void Decodes_data();
    void Decodes();
    void MapsEveryByteToOneCharacter();
    void ReadsCodePagesAsWindowsDoes_data();
    void ReadsCodePagesAsWindowsDoes();
    void FindsInvalidUtf8_data();
    void FindsInvalidUtf8();
    void ChecksUtf8AsQtDoes();
    void RaisesListError();
    void WritesWithCrLf();
};

// The lines of a source made of Bytes, as a run reads them; Encoding and InvalidUtf8 as it found.
QStringList ReadLines(const QByteArray &Bytes, TTextEncoding *Encoding = nullptr,
                      qsizetype *InvalidUtf8 = nullptr)
{
    QTemporaryDir Folder;
    WriteAll(Folder.filePath("f"), Bytes);
    TSourceText Source;
    WriteAll(Folder.filePath("stale"), "stale\n");
    Source.Open(Folder.filePath("stale")); // replaced by the next one
    // The stale source is examined and advanced into, so that the second Open has a position and a
    // held line to discard.
    Source.Examine();
    Source.Advance();
    Source.Open(Folder.filePath("f"));
    // The reading is built from what Examine returns, so it must come after Examine and before the
    // first line is decoded.
    const TTextReading Reading(Source.Examine(), true);
    Source.CheckUtf8AsRead();
    if (Encoding)
        *Encoding = Source.Encoding();
    // Asked for before any line is read, yet the answer must cover the whole file:
    // CutsLinesAcrossBlocks expects an offset in the second block here.
    if (InvalidUtf8)
        *InvalidUtf8 = Source.InvalidUtf8Offset();
    QStringList Lines;
    while (Source.Advance())
        Lines << Reading.ToString(Source.LineAt(Source.LineIndex()));
    return Lines;
}

void TSourceTextTest::CutsLines_data()
{
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<QStringList>("Lines");
    QTest::newRow("empty") << QByteArray() << QStringList();
    QTest::newRow("one break") << QByteArray("\n") << QStringList {""};
    QTest::newRow("no final break") << QByteArray("a\nb") << QStringList({"a", "b"});
    QTest::newRow("final break opens no line")
        << QByteArray("a\r\nb\r\n") << QStringList({"a", "b"});
    // The pair CR LF counts as one break, while LF followed by CR counts as two and leaves an
    // empty line between d and e.
    QTest::newRow("mixed") << QByteArray("a\rb\nc\r\nd\n\re")
                           << QStringList({"a", "b", "c", "d", "", "e"});
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QStringList({"a", "", "b"});
    QTest::newRow("NUL is a character")
        << QByteArray("a\0b\n\0", 5) << QStringList({QString("a") + QChar(0) + "b", QChar(0)});
    QTest::newRow("only a mark") << QByteArray("\xef\xbb\xbf") << QStringList();
}

void TSourceTextTest::CutsLines()
{
    QFETCH(QByteArray, Bytes);
    QFETCH(QStringList, Lines);
    QCOMPARE(ReadLines(Bytes), Lines);
}

// The text after the mark is read 32 KiB at a time: a line, a CR LF, a character may straddle two
// blocks.
void TSourceTextTest::CutsLinesAcrossBlocks_data()
{
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<QStringList>("Lines");
    // Must stay equal to the reader's block size. With another value the rows would still pass,
    // but their breaks and characters would no longer fall on a block's edge.
    const qsizetype Block = 32 << 10;
    // One byte short of a block, so the byte that follows is the last of the first block and the
    // next one opens the second.
    const QByteArray Long(Block - 1, 'x');
    QTest::newRow("CR LF across two blocks") << Long + "\r\nb" << QStringList({Long, "b"});
    // The reader can't know from the first block whether LF follows. Here b does, so the CR is a
    // whole break and b must not be lost.
    QTest::newRow("CR at the end of a block") << Long + "\rb" << QStringList({Long, "b"});
    QTest::newRow("a line of three blocks") << "a\n" + QByteArray(3 * Block, 'y') + "\nz"
                                            << QStringList({"a", QString(3 * Block, u'y'), "z"});
    // The three bytes of the mark are not counted in the block: C3 ends the first block and A9
    // opens the second.
    QTest::newRow("UTF-8 across two blocks, after a mark")
        << "\xef\xbb\xbf" + QByteArray(Block - 1, 'x') + "\xc3\xa9"
        << QStringList {QString(Block - 1, u'x') + QChar(0xE9)};
    QByteArray Utf16("\xff\xfe");
    // 16383 units fill 32766 bytes, which leaves room for the high surrogate alone before the
    // block ends.
    for (int I = 0; I < Block / 2 - 1; ++I)
        Utf16 += QByteArray("x\0", 2);
    Utf16 += QByteArray("\x3d\xd8\x00\xde", 4); // U+1F600 as a pair across the blocks
    QTest::newRow("UTF-16 pair across two blocks")
        << Utf16 << QStringList {QString(Block / 2 - 1, u'x') + QString::fromUtf8("😀")};
    QByteArray Utf32(QByteArray("\0\0\xfe\xff", 4)); // its units cut by every block's end
    // 8193 characters of four bytes, one more than the 32768 bytes of a block hold.
    for (int I = 0; I < Block / 4 + 1; ++I)
        Utf32 += QByteArray("\0\x01\xf6\x00", 4);
    QTest::newRow("UTF-32 across two blocks")
        << Utf32 << QStringList {QString::fromUtf8("😀").repeated(Block / 4 + 1)};
}

void TSourceTextTest::CutsLinesAcrossBlocks()
{
    QFETCH(QByteArray, Bytes);
    QFETCH(QStringList, Lines);
    // Starts at 0, so the -1 expected below can only have been stored by ReadLines.
    qsizetype Invalid = 0;
    QCOMPARE(ReadLines(Bytes, nullptr, &Invalid), Lines);
    QCOMPARE(Invalid, qsizetype(-1));
    // And an invalid byte in the second block is found where it is.
    ReadLines("\xef\xbb\xbf" + QByteArray((32 << 10) + 10, 'x') + "\xff", nullptr, &Invalid);
    // The offset counts from the start of the file, mark included: 3 + 32768 + 10 = 32781.
    QCOMPARE(Invalid, qsizetype(3 + (32 << 10) + 10));
}

void TSourceTextTest::Decodes_data()
{
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<QString>("Text");
    QTest::addColumn<bool>("Utf8");
    const QString Sample = QString::fromUtf8("é€😀");
    QTest::newRow("8-bit") << QByteArray("\xe9\x80") << QString::fromUtf8("é€") << false;
    QTest::newRow("UTF-8 without mark, read as 8-bit")
        << QByteArray("\xc3\xa9") << QString::fromUtf8("Ã©") << false;
    QTest::newRow("UTF-8 mark") << QByteArray("\xef\xbb\xbf") + Sample.toUtf8() << Sample << true;
    QByteArray Le("\xff\xfe"), Be("\xfe\xff");
    for (QChar C : Sample) {
        Le += char(C.unicode() & 0xFF), Le += char(C.unicode() >> 8);
        Be += char(C.unicode() >> 8), Be += char(C.unicode() & 0xFF);
    }
    QTest::newRow("UTF-16 LE") << Le << Sample << true;
    QTest::newRow("UTF-16 BE") << Be << Sample << true;
    // The x has no second byte to make a unit with and becomes one U+FFFD; the text before it is
    // unharmed.
    QTest::newRow("UTF-16 odd byte replaced")
        << Le + 'x' << Sample + QChar(QChar::ReplacementCharacter) << true;
    QTest::newRow("UTF-16 lone surrogate") << QByteArray("\xff\xfe\x00\xd8"
                                                         "a\0",
                                                         6)
                                           << QString::fromUtf8("\xef\xbf\xbd"
                                                                "a")
                                           << true;
    QByteArray Le32("\xff\xfe\0\0", 4), Be32("\0\0\xfe\xff", 4);
    // Goes by code point, not by UTF-16 unit, so the emoji is one value: 1F600 is written 00 F6 01
    // 00 in Le32 and 00 01 F6 00 in Be32.
    for (char32_t C : Sample.toUcs4()) {
        for (int Shift : {0, 8, 16, 24})
            Le32 += char(C >> Shift);
        for (int Shift : {24, 16, 8, 0})
            Be32 += char(C >> Shift);
    }
    // FF FE 00 00 begins with FF FE, so the longer mark must be tested first. Otherwise the file
    // would be read as UTF-16 with a NUL in front.
    QTest::newRow("UTF-32 LE, its mark starting UTF-16 LE's") << Le32 << Sample << true;
    QTest::newRow("UTF-32 BE") << Be32 << Sample << true;
    // What remains after the last whole unit is shorter than four bytes and gives a single U+FFFD.
    QTest::newRow("UTF-32 cut unit replaced")
        << Le32 + "x\0" << Sample + QChar(QChar::ReplacementCharacter) << true;
    // After the mark come the units 110000, D800 and 61. The first two are no characters and give
    // one U+FFFD each, and reading goes on at the next unit.
    QTest::newRow("UTF-32 beyond Unicode and surrogates replaced")
        << QByteArray("\xff\xfe\0\0\0\0\x11\0\0\xd8\0\0a\0\0\0", 16)
        << QString::fromUtf8("\xef\xbf\xbd\xef\xbf\xbd"
                             "a")
        << true;
    // The UTF-8 mark is tested first: EF BB BF FF FE is UTF-8.
    QTest::newRow("marks in order") << QByteArray("\xef\xbb\xbf"
                                                  "a")
                                    << QString("a") << true;
}

void TSourceTextTest::Decodes()
{
    QFETCH(QByteArray, Bytes);
    QFETCH(QString, Text);
    QFETCH(bool, Utf8);
    TTextEncoding Encoding;
    qsizetype Invalid = 0;
    // This call fills Encoding, which has no value before it, and Invalid, so it must stay ahead
    // of the two comparisons below.
    QCOMPARE(ReadLines(Bytes, &Encoding, &Invalid), QStringList {Text});
    QCOMPARE(Invalid, qsizetype(-1));
    // UTF-16 and UTF-32 rows expect teUtf8 too: what counts is whether the text was marked as
    // Unicode or read with the 8-bit page.
    QCOMPARE(Encoding == teUtf8, Utf8);
}

void TSourceTextTest::MapsEveryByteToOneCharacter()
{
    QByteArray Every;
    for (int Byte = 0; Byte < 256; ++Byte)
        Every += char(Byte);
    const QString Text = AnsiCodePage().ToString(Every);
    QCOMPARE(Text.size(), qsizetype(256));
    // The set drops duplicates, so 256 here means that no two bytes share a character.
    QCOMPARE(QSet<QChar>(Text.begin(), Text.end()).size(), qsizetype(256));
    QCOMPARE(Text[0x80], QChar(0x20AC));
    QCOMPARE(Text[0x81], QChar(0x81));
    QCOMPARE(Text[0x9D], QChar(0x9D));
    QCOMPARE(Text[0xE9], QChar(0xE9));
    QByteArray Utf8;
    AnsiCodePage().AppendAsUtf8(Every, Utf8);
    // Both ways out of the code page, to a string and to UTF-8, must give the same text for every
    // byte.
    QCOMPARE(QString::fromUtf8(Utf8), Text);
}

void TSourceTextTest::ReadsCodePagesAsWindowsDoes_data()
{
    QTest::addColumn<uint>("CodePage");
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<QString>("Text");
    // 98 has no character in this page and comes out as the control U+0098 instead of being
    // replaced.
    QTest::newRow("1251") << 1251u << QByteArray("\xcf\xf0\xe8 \x98")
                          << QString::fromUtf16(u"При \u0098");
    QTest::newRow("932 pair") << 932u << QByteArray("\x93\xfa\x96\x7b")
                              << QString::fromUtf16(u"日本");
    QTest::newRow("932 lead byte at the end")
        << 932u << QByteArray("A\x81") << QString::fromUtf16(u"A・");
    // The space is taken together with the lead byte: three bytes, 81 20 41, give two characters,
    // the default one and A.
    QTest::newRow("932 lead byte before a byte that cannot follow it")
        << 932u << QByteArray("\x81 A") << QString::fromUtf16(u"・A");
    QTest::newRow("932 pair the code page lacks")
        << 932u << QByteArray("\x85\x40") << QString::fromUtf16(u"・");
    // A0, FD, FE and FF go to private-use characters, F8F0 to F8F3, while B1 is a half-width
    // katakana in one byte.
    QTest::newRow("932 single bytes")
        << 932u << QByteArray("\x1a\x1c\x7f\x80\xa0\xb1\xfd\xfe\xff")
        << QString::fromUtf16(u"\x1a\x1c\x7f\u0080\uF8F0ｱ\uF8F1\uF8F2\uF8F3");
    QTest::newRow("1255, a point ICU leaves out")
        << 1255u << QByteArray("\xca\xd9") << QString::fromUtf16(u"\u05BA\uF88D");
    QTest::newRow("936 pair") << 936u << QByteArray("\xd6\xd0\x80") << QString::fromUtf16(u"中€");
    // The default character depends on the page: a question mark in the rows for 936, 949 and 950,
    // a katakana middle dot in those for 932.
    QTest::newRow("936 lead byte at the end")
        << 936u << QByteArray("A\x81") << QString::fromUtf16(u"A?");
    QTest::newRow("949 lead byte at the end")
        << 949u << QByteArray("\xb0\xa1\x81") << QString::fromUtf16(u"가?");
    QTest::newRow("950 lead byte at the end")
        << 950u << QByteArray("\xa4\xa4\xfe") << QString::fromUtf16(u"中?");
}

// Each line is read whole, and its last byte may be a lead byte: Windows reads it as the code
// page's default character, as it reads a pair the code page lacks.
void TSourceTextTest::ReadsCodePagesAsWindowsDoes()
{
    QFETCH(uint, CodePage);
    QFETCH(QByteArray, Bytes);
    QFETCH(QString, Text);
    const TAnsiCodePage Tables = LoadCodePage(CodePage);
    QCOMPARE(Tables.ToString(Bytes), Text);
    // Not empty on purpose: AppendAsUtf8 must add to what is there, so the x has to be found again
    // in front.
    QByteArray Utf8 = "x";
    Tables.AppendAsUtf8(Bytes, Utf8);
    QCOMPARE(Utf8, "x" + Text.toUtf8());
    // No byte comes out as nothing, alone or followed by another.
    for (int Byte = 0; Byte < 256; ++Byte) {
        QCOMPARE(Tables.ToString(QByteArray(1, char(Byte))).size(), 1);
        // A lead byte may take the A as its second half, so one character or two are both right.
        // Only an empty result is wrong.
        QVERIFY(!Tables.ToString(QByteArray(1, char(Byte)) + "A").isEmpty());
    }
}

void TSourceTextTest::FindsInvalidUtf8_data()
{
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<int>("Offset");
    QTest::newRow("ASCII") << QByteArray("0123456789abcdefg") << -1;
    QTest::newRow("every length") << QByteArray("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80") << -1;
    QTest::newRow("lone continuation") << QByteArray("0123456789\x80") << 10;
    QTest::newRow("truncated at end") << QByteArray("ab\xe2\x82") << 2;
    QTest::newRow("overlong") << QByteArray("\xc0\xaf") << 0;
    QTest::newRow("overlong three bytes") << QByteArray("a\xe0\x80\xaf") << 1;
    QTest::newRow("surrogate") << QByteArray("a\xed\xa0\x80") << 1;
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << 0;
    QTest::newRow("Latin-1") << QByteArray("D\xe9j\xe0") << 1;
    // Across the 16-byte steps of the check
    QTest::newRow("accents on a step's edge") << QByteArray("0123456789abcd\xc3\xa9\xc3\xa9"
                                                            "0123456789abc\xc3\xa9")
                                              << -1;
    // C3 is the last byte of the first step, so the missing continuation shows only in the next
    // one; the offset must still point back to the lead, 15.
    QTest::newRow("lead ends a step, no continuation") << QByteArray("0123456789abcde\xc3"
                                                                     "a123456789abcdef")
                                                       << 15;
    QTest::newRow("lead ends the text") << QByteArray("0123456789abcdef0123\xc3") << 20;
    // Eight pairs fill one step, then a and b stand at 16 and 17, which puts the lone E9 at 18.
    QTest::newRow("Latin-1 after a step of accents")
        << QByteArray("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
                      "ab\xe9")
        << 18;
    // The three-byte character shifts the pairs after it to odd offsets, so one of them has C3 at
    // 15 and A9 at 16, across the step's end.
    QTest::newRow("three bytes in a step of accents") << QByteArray(
        "\xc3\xa9\xe2\x80\x99\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9")
                                                      << -1;
}

void TSourceTextTest::FindsInvalidUtf8()
{
    QFETCH(QByteArray, Bytes);
    QFETCH(int, Offset);
    QCOMPARE(FindInvalidUtf8(Bytes), qsizetype(Offset));
    // Two functions answer the same question, so a text is valid exactly when no offset is found.
    QCOMPARE(IsValidUtf8(Bytes), Offset < 0);
}

// The quick check says what Qt's does, on random mixes of the bytes that matter, of every length
// around the 16-byte steps.
void TSourceTextTest::ChecksUtf8AsQtDoes()
{
    const char Pool[]
        = "a\n\xc3\xa9\xe2\x80\x99\xf0\x9f\x98\x80\xc0\xc1\xed\xbf\xf4\x90\xe0\xa0\xff\xc2\xdf";
    // A fixed seed makes the same cases on each run, so a failure can be repeated.
    std::mt19937 Random(20261216);
    for (int Case = 0; Case < 300000; ++Case) {
        QByteArray Bytes;
        // Length is 0 to 47. An accent adds two bytes at once, so the text may end one byte
        // longer, at 48 bytes or three whole steps at most.
        for (int Length = int(Random() % 48); Bytes.size() < Length;) {
            if (Random() % 4) // mostly well-formed text: ASCII and "é"
                Bytes += Random() % 3 ? "e" : "\xc3\xa9";
            else
                Bytes += Pool[Random() % (sizeof Pool - 1)];
        }
        // Compared by hand rather than with QCOMPARE, so that the message can show the bytes in
        // hexadecimal.
        if (IsValidUtf8(Bytes) != QByteArrayView(Bytes).isValidUtf8())
            QFAIL(qPrintable("differs from Qt on " + Bytes.toHex(' ')));
    }
}

// Of the lines of a source, a run holds the current one and the next one.
void TSourceTextTest::RaisesListError()
{
    QTemporaryDir Folder;
    WriteAll(Folder.filePath("f"), "a\nb\nc\n");
    TSourceText Source;
    Source.Open(Folder.filePath("f"));
    Source.Examine();
    QVERIFY(Source.Advance());
    QCOMPARE(Source.LineAt(0), "a");
    QCOMPARE(Source.LineAt(1), "b");
    for (qsizetype Index : {qsizetype(-1), qsizetype(2)}) {
        try {
            Source.LineAt(Index);
            QFAIL("no exception");
        } catch (const EListError &E) {
            QCOMPARE(E.Message(), QString("Index de liste hors limites (%1)").arg(Index));
        }
    }
}

void TSourceTextTest::WritesWithCrLf()
{
    QTemporaryDir Folder;
    for (bool Utf8 : {false, true}) {
        const QString Name = Folder.filePath(Utf8 ? "utf8" : "as-is");
        TNewFile File = TNewFile::Beside(Name);
        TDestText Dest;
        // With a code page the lines are converted, so E9 becomes C3 A9, and the mark goes first.
        // With nullptr the bytes pass through unchanged and no mark is written.
        Dest.Begin(File, Utf8, Utf8 ? &AnsiCodePage() : nullptr, Utf8);
        for (const char *Line : {"a", "", "\xe9"})
            Dest.Add(Line);
        // Flush must come before Commit, so that the last lines are in the file when it takes its
        // name.
        Dest.Flush();
        File.Commit(Name);
        QCOMPARE(ReadAll(Name),
                 Utf8 ? QByteArray("\xef\xbb\xbf"
                                   "a\r\n\r\n\xc3\xa9\r\n")
                      : QByteArray("a\r\n\r\n\xe9\r\n"));
    }
}

QTEST_GUILESS_MAIN(TSourceTextTest)
#include "tst_SourceText.moc"
