#include "uCueText.h"

#include <QtTest>

// Cue text between the formats, line by line within one cue: what each construct becomes.
class TCueTextTest : public QObject
{
    Q_OBJECT

private slots:
    void Translates_data();
    void Translates();
    void Places_data();
    void Places();
    void FindsMarkupWhereverItStands();
};

void TCueTextTest::Translates_data()
{
    QTest::addColumn<bool>("FromSubRip");
    QTest::addColumn<QByteArrayList>("Cue");      // its text lines, in the source format
    QTest::addColumn<QByteArrayList>("Expected"); // as written; a line left out is absent

    auto Row = [](const QByteArray &Name, bool FromSubRip, QByteArrayList Cue,
                  QByteArrayList Expected) {
        QTest::newRow(Name.constData()) << FromSubRip << Cue << Expected;
    };
    // SubRip to WebVTT
    Row("plain text as it is", true, {"Hello, world."}, {"Hello, world."});
    Row("lower-case tags as they are", true, {"<i>a</i> <b>b</b> <u>c</u>"},
        {"<i>a</i> <b>b</b> <u>c</u>"});
    Row("capital tags in lower case", true, {"<I>a</I> <B>b</b>"}, {"<i>a</i> <b>b</b>"});
    Row("{\\an8} left to the cue settings", true, {"{\\an8}Top"}, {"Top"});
    Row("a line of nothing but an override block left out", true, {"{\\an8}", "Top"}, {"Top"});
    Row("override switches as tags", true, {"{\\i1}a{\\i0} {\\b1\\u1}b{\\b0\\u0}"},
        {"<i>a</i> <b><u>b</u></b>"});
    Row("overrides no WebVTT reader draws removed", true,
        {"{\\pos(10,20)}{\\c&H00FFFF&}{\\fad(200,200)}Text"}, {"Text"});
    Row("{ without a backslash is text", true, {"{note} a"}, {"{note} a"});
    Row("an unclosed override block is text", true, {"a {\\i1 b"}, {"a {\\i1 b"});
    Row("a bare < escaped", true, {"If a < b, then b > a."}, {"If a &lt; b, then b > a."});
    Row("a < opening no SubRip tag escaped", true, {"I <3 you <s>"}, {"I &lt;3 you "});
    Row("a & that would start a reference escaped", true, {"&amp; &lt; &#65;"},
        {"&amp;amp; &amp;lt; &amp;#65;"});
    Row("a bare & as it is", true, {"Tom & Jerry &"}, {"Tom & Jerry &"});
    Row("font removed, its text kept", true, {"<font color=\"#FF0000\">Red</font> <FONT>x</FONT>"},
        {"Red x"});
    Row("misnested tags nested", true, {"<i>one <b>two</i> three</b> four"},
        {"<i>one <b>two</b></i><b> three</b> four"});
    Row("a tag open across the lines of a cue", true, {"<i>one", "two</i>"}, {"<i>one", "two</i>"});
    Row("a close without an open dropped", true, {"a</i> b"}, {"a b"});
    // WebVTT to SubRip
    Row("references decoded", false, {"&amp; &lt; &gt; &nbsp;&lrm;&rlm;&#65;&#x1F600; &amp"},
        {"& < > \u00a0\u200e\u200fA\xf0\x9f\x98\x80 &"});
    Row("an unknown reference as it is", false, {"&bogus; & x"}, {"&bogus; & x"});
    Row("class spans removed", false, {"<c.yellow.bg_blue>Y</c> <c>Z</c>"}, {"Y Z"});
    Row("voices removed", false, {"<v Bob>Hi</v> <v.loud Roger Bingham>Yes"}, {"Hi Yes"});
    Row("lang removed", false, {"<lang fr>Oui</lang>"}, {"Oui"});
    Row("classes on a style dropped, the style kept", false, {"<i.loud>x</i> <b.a.b>y</b>"},
        {"<i>x</i> <b>y</b>"});
    Row("inline timestamps removed", false, {"so<00:00:01.280><c> we</c><00:01.500><c> went</c>"},
        {"so we went"});
    Row("ruby as base(reading)", false, {"<ruby>東京<rt>とうきょう</rt></ruby>"},
        {"東京(とうきょう)"});
    Row("ruby closed without its rt", false, {"<ruby>No <rt>way!</ruby>"}, {"No (way!)"});
    Row("unknown tags dropped, their text kept", false, {"<foo>bar</foo> <3 you"}, {"bar "});
    Row("an end tag for another element ignored", false,
        {"<i>one <b>two</i> three</b> four"}, {"<i>one <b>two three</b> four"});
    Row("nested same styles kept to the outer end", false, {"<i>a <i>b</i> c</i> d"},
        {"<i>a b c</i> d"});
    Row("a tag open at the end of the cue left open", false, {"<i>open"}, {"<i>open"});
    Row("a line of only spaces left out", false, {"one", "  \t ", "two"}, {"one", "two"});
    Row("leading spaces of a line kept", false, {"  indented"}, {"  indented"});
    for (const bool FromSubRip : {true, false}) {
        const QByteArray Way = FromSubRip ? " (SubRip)" : " (WebVTT)";
        Row("styles well nested across lines kept" + Way, FromSubRip,
            {"<i>one <b>two</b>", "three</i> <u>four</u>"},
            {"<i>one <b>two</b>", "three</i> <u>four</u>"});
        Row("a style opened at a line's end opens with the next line's text" + Way, FromSubRip,
            {"a <i>", "b</i>"}, {"a ", "<i>b</i>"});
        Row("a style opened at a line's end opens with a plain line after it" + Way, FromSubRip,
            {"a <i>", "b", "c</i>"}, {"a ", "<i>b", "c</i>"});
        Row("an empty pair left out" + Way, FromSubRip, {"a<i></i> b"}, {"a b"});
        Row("a style closed around another" + Way, FromSubRip, {"<i>a <b>b</i> c</b>"},
            {FromSubRip ? "<i>a <b>b</b></i><b> c</b>" : "<i>a <b>b c</b>"});
    }
}

void TCueTextTest::Translates()
{
    QFETCH(bool, FromSubRip);
    QFETCH(QByteArrayList, Cue);
    QFETCH(QByteArrayList, Expected);
    // As the cue pass does it, a line kept as it is where it can be; and every line translated,
    // which must come to the same.
    TCueText Text(FromSubRip ? sffSrt : sffVtt), Translating(FromSubRip ? sffSrt : sffVtt);
    Text.BeginCue({}, {});
    Translating.BeginCue({}, {});
    QByteArrayList Written, Translated;
    for (const QByteArray &Line : Cue) {
        QByteArray Out;
        if (Text.KeepsAsItIs(Line))
            Written << Line;
        else if (Text.Translate(Line, Out))
            Written << Out;
        if (Translating.Translate(Line, Out))
            Translated << Out;
    }
    QCOMPARE(Written, Expected);
    QCOMPARE(Translated, Expected);
}

void TCueTextTest::Places_data()
{
    QTest::addColumn<QByteArray>("FirstLine"); // of a SubRip cue
    QTest::addColumn<QByteArray>("Settings");  // the WebVTT cue settings it gives
    QTest::addColumn<QByteArray>("Back");      // the {\anN} those settings give SubRip
    QTest::newRow("bottom centre, the default") << QByteArray("{\\an2}a") << QByteArray()
                                                << QByteArray();
    QTest::newRow("no tag") << QByteArray("a") << QByteArray() << QByteArray();
    QTest::newRow("bottom left") << QByteArray("{\\an1}a")
                                 << QByteArray(" align:start position:0%") << QByteArray();
    QTest::newRow("middle") << QByteArray("{\\an5}a") << QByteArray(" line:50%")
                            << QByteArray("{\\an5}");
    QTest::newRow("top") << QByteArray("{\\an8}a") << QByteArray(" line:0")
                         << QByteArray("{\\an8}");
    QTest::newRow("top left, with another switch")
        << QByteArray("{\\an7\\i1}a") << QByteArray(" line:0 align:start position:0%")
        << QByteArray("{\\an7}");
    QTest::newRow("top right") << QByteArray("{\\an9}a")
                               << QByteArray(" line:0 align:end position:100%")
                               << QByteArray("{\\an9}");
    QTest::newRow("not at the start") << QByteArray("a{\\an8}") << QByteArray() << QByteArray();
}

void TCueTextTest::Places()
{
    QFETCH(QByteArray, FirstLine);
    QFETCH(QByteArray, Settings);
    QFETCH(QByteArray, Back);
    QCOMPARE(TCueText::WebVttSettings(FirstLine).toByteArray(), Settings);
    QCOMPARE(TCueText::SubRipPlacement(Settings).toByteArray(), Back);
    // WebVTT's own ways of saying where
    QCOMPARE(TCueText::SubRipPlacement("line:10%").toByteArray(), QByteArray("{\\an8}"));
    QCOMPARE(TCueText::SubRipPlacement("align:end line:2").toByteArray(), QByteArray("{\\an9}"));
    QCOMPARE(TCueText::SubRipPlacement("line:50%,center").toByteArray(), QByteArray("{\\an5}"));
    QCOMPARE(TCueText::SubRipPlacement("line:-1 align:start").toByteArray(), QByteArray());
    QCOMPARE(TCueText::SubRipPlacement("line:90%").toByteArray(), QByteArray());
    QCOMPARE(TCueText::SubRipPlacement("vertical:rl size:50%").toByteArray(), QByteArray());
}

// The markup of a line is looked for many bytes at a time: a tag or a "<" at any place of a line
// of any length up to three such steps, at their edges above all, is seen.
void TCueTextTest::FindsMarkupWhereverItStands()
{
    for (qsizetype Length = 1; Length <= 48; ++Length)
        for (qsizetype At = 0; At < Length; ++At) {
            const QByteArray Before(At, 'a'), After(Length - At - 1, 'z');
            TCueText Text(sffSrt);
            Text.BeginCue({}, {});
            QByteArray Out;
            const QByteArray Bare = Before + '<' + After;
            QVERIFY2(!Text.KeepsAsItIs(Bare), Bare);
            QVERIFY(Text.Translate(Bare, Out));
            QCOMPARE(Out, Before + "&lt;" + After);
            const QByteArray Styled = Before + "<i>" + After + "</i>";
            QVERIFY2(After.isEmpty() ? !Text.KeepsAsItIs(Styled) : Text.KeepsAsItIs(Styled),
                     Styled);
            const QByteArray Misnested = Before + "<i>b<b>" + After + "</i>";
            QVERIFY2(!Text.KeepsAsItIs(Misnested), Misnested);
        }
}

QTEST_GUILESS_MAIN(TCueTextTest)
#include "tst_CueText.moc"
