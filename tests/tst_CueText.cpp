#include "uSubRipCueText.h"
#include "uWebVttCueText.h"
#include "uFileSystem.h"

#include <QtTest>

// Cue text between the formats, line by line within one cue: what each construct becomes.
class TCueTextTest : public QObject
{
    Q_OBJECT

private slots:
    void Translates_data();
    void Translates();
    void ReadsInTheCodePage_data();
    void ReadsInTheCodePage();
    void Places_data();
    void Places();
    void ReadsLineSettingsAsBrowsers_data();
    void ReadsLineSettingsAsBrowsers();
    void ReadsTheW3CLineSettings();
    void FindsMarkupWhereverItStands();
};

// A cue's lines as the cue pass writes them with the reader of the source's format: kept as they
// are where they can be, translated otherwise; or, if Translating, every one translated.
template<class TReader>
QByteArrayList Written(const QByteArrayList &Cue, bool Translating, const TAnsiCodePage *CodePage)
{
    TReader Text;
    if (CodePage)
        Text.ReadInCodePage(*CodePage);
    Text.BeginCue({});
    QByteArrayList Lines;
    for (const QByteArray &Line : Cue) {
        QByteArray Out;
        if (!Translating && Text.TakeAsItIs(Line))
            Lines << Line;
        else if (Text.Translate(Line, Out, &Line == &Cue.last()))
            Lines << Out;
    }
    return Lines;
}

QByteArrayList Written(bool FromSubRip, const QByteArrayList &Cue, bool Translating,
                       const TAnsiCodePage *CodePage = nullptr)
{
    return FromSubRip ? Written<TSubRipCueText>(Cue, Translating, CodePage)
                      : Written<TWebVttCueText>(Cue, Translating, CodePage);
}

void TCueTextTest::Translates_data()
{
    QTest::addColumn<bool>("FromSubRip");
    QTest::addColumn<QByteArrayList>("Cue"); // its text lines, in the source format
    QTest::addColumn<QByteArrayList>("Expected"); // as written; a line left out is absent

    auto Row
        = [](const QByteArray &Name, bool FromSubRip, QByteArrayList Cue, QByteArrayList Expected) {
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
    Row("tags with spaces inside, as ffmpeg reads them", true,
        {"<i >a</i > < b>b</ b> <u x>c</U >"}, {"<i>a</i> <b>b</b> <u>c</u>"});
    Row("a tag holding a < is text", true, {"<i <b>x</b>"}, {"&lt;i <b>x</b>"});
    Row("{\\r} ends every style", true, {"<i>{\\b1}a{\\r}b", "c"}, {"<i><b>a</b></i>b", "c"});
    Row("{\\rStyle} too", true, {"{\\u1}a{\\rAlt}b"}, {"<u>a</u>b"});
    // WebVTT to SubRip
    Row("references decoded", false, {"&amp; &lt; &gt; &nbsp;&lrm;&rlm;&#65;&#x1F600; &amp"},
        {"& < > \u00a0\u200e\u200fA\xf0\x9f\x98\x80 &"});
    Row("an unknown reference as it is", false, {"&bogus; & x"}, {"&bogus; & x"});
    Row("every named reference of HTML", false,
        {"&eacute; &copy;&euro; &Aring;&ETH &NotEqualTilde; &zwnj;|"},
        {"\u00e9 \u00a9\u20ac \u00c5\u00d0 \u2242\u0338 \u200c|"});
    Row("the longest legacy name a word starts with", false, {"&notit; &copycat"},
        {"\u00acit; \u00a9cat"});
    Row("numeric references 128 to 159 as Windows-1252", false, {"&#128;&#x9f;&#129;&#150;"},
        {"\u20ac\u0178\u0081\u2013"});
    Row("a long run of digits is one U+FFFD", false, {"&#99999999999999999999;x &#x110000"},
        {"\ufffdx \ufffd"});
    Row("an end tag with a space before > closes nothing", false, {"<i>x</i >y</i>z"},
        {"<i>xy</i>z"});
    Row("a line that comes to spaces only left out", false, {"a", "<c> </c>", "&#32;\t", "b"},
        {"a", "b"});
    Row("a ruby reading open at the end of the cue closed", false,
        {"<ruby>\u6771<rt>\u3068", "\u3046"}, {"\u6771(\u3068", "\u3046)"});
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
    Row("an end tag for another element ignored", false, {"<i>one <b>two</i> three</b> four"},
        {"<i>one <b>two three</b> four"});
    Row("nested same styles kept to the outer end", false, {"<i>a <i>b</i> c</i> d"},
        {"<i>a b c</i> d"});
    Row("a tag open at the end of the cue left open", false, {"<i>open"}, {"<i>open"});
    Row("a line of only spaces left out", false, {"one", "  \t ", "two"}, {"one", "two"});
    Row("a line of only spaces left out, the style waiting for the next text", false,
        {"<b>", " ", "x</b>"}, {"<b>x</b>"});
    Row("a line of only spaces that closes a style kept", false, {"<b>x", " </b>", "y"},
        {"<b>x", " </b>", "y"});
    Row("nested ruby readings open at the end of the cue closed each", false,
        {"<ruby>a<rt>b<ruby>c<rt>d"}, {"a(bc(d))"});
    // As a browser lays the cue out: a line feed breaks the line, a carriage return is a space;
    // no line that draws nothing, which would end a SubRip cue.
    Row("a decoded line feed breaks the line", false, {"a&#10;b&NewLine;<i>c</i>"},
        {"a\r\nb\r\n<i>c</i>"});
    Row("a decoded carriage return a space", false, {"a&#13;b&#x0D;c"}, {"a b c"});
    Row("line feeds that would leave an empty line dropped", false,
        {"&#10;a&#10;&#10; &#10;<i>b&#10;</i>", "&#10;"}, {"a\r\n <i>b</i>"});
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
    QCOMPARE(Written(FromSubRip, Cue, false), Expected);
    QCOMPARE(Written(FromSubRip, Cue, true), Expected);
}

// Text read in an 8-bit code page: a lead byte takes the byte after it, whatever it is, so that
// none is taken for markup; the decoded references are written in the code page.
void TCueTextTest::ReadsInTheCodePage_data()
{
    QTest::addColumn<uint>("CodePage");
    QTest::addColumn<bool>("FromSubRip");
    QTest::addColumn<QByteArray>("Line");
    QTest::addColumn<QByteArray>("Expected");
    QTest::newRow("932, a lead byte before &")
        << 932u << true << QByteArray("a\x81&b") << QByteArray("a\x81&b");
    QTest::newRow("932, a lead byte before <")
        << 932u << false << QByteArray("a\x81<b") << QByteArray("a\x81<b");
    QTest::newRow("932, a second byte that is {")
        << 932u << true << QByteArray("\x83{\\i1}x") << QByteArray("\x83{\\i1}x");
    QTest::newRow("932, markup between characters")
        << 932u << true << QByteArray("{\\i1}\x95\x5c{\\i0} a < b")
        << QByteArray("<i>\x95\x5c</i> a &lt; b");
    QTest::newRow("932, a reference")
        << 932u << false << QByteArray("&#x65E5;&amp;") << QByteArray("\x93\xfa&");
    QTest::newRow("1252, references") << 1252u << false << QByteArray("caf&eacute; &euro; &#x41;")
                                      << QByteArray("caf\xe9 \x80 A");
    QTest::newRow("1251, a reference it has not")
        << 1251u << false << QByteArray("&#1055;&eacute;") << QByteArray("\xcf?");
}

void TCueTextTest::ReadsInTheCodePage()
{
    QFETCH(uint, CodePage);
    QFETCH(bool, FromSubRip);
    QFETCH(QByteArray, Line);
    QFETCH(QByteArray, Expected);
    const TAnsiCodePage Tables = LoadCodePage(CodePage);
    QCOMPARE(Written(FromSubRip, {Line}, false, &Tables), QByteArrayList {Expected});
    QCOMPARE(Written(FromSubRip, {Line}, true, &Tables), QByteArrayList {Expected});
}

void TCueTextTest::Places_data()
{
    QTest::addColumn<QByteArrayList>("Cue"); // a SubRip cue's lines
    QTest::addColumn<QByteArray>("Settings"); // the WebVTT cue settings it gives
    QTest::addColumn<QByteArray>("Back"); // the {\anN} those settings give SubRip
    auto Row = [](const char *Name, QByteArrayList Cue, QByteArray Settings, QByteArray Back) {
        QTest::newRow(Name) << Cue << Settings << Back;
    };
    Row("bottom centre, the default", {"{\\an2}a"}, {}, {});
    Row("no tag", {"a"}, {}, {});
    Row("bottom left", {"{\\an1}a"}, " align:start position:0%", {});
    Row("middle", {"{\\an5}a"}, " line:50%", "{\\an5}");
    Row("top", {"{\\an8}a"}, " line:0", "{\\an8}");
    Row("top left, with another switch", {"{\\an7\\i1}a"}, " line:0 align:start position:0%",
        "{\\an7}");
    Row("top right", {"{\\an9}a"}, " line:0 align:end position:100%", "{\\an9}");
    // As ffmpeg's SubRip decoder places a cue: its first {\anN}, wherever it is.
    Row("at the end of a line", {"a{\\an8}"}, " line:0", "{\\an8}");
    Row("on a later line", {"a", "{\\an8}b"}, " line:0", "{\\an8}");
    Row("after another override block", {"{\\pos(192,50)}{\\an8}Text"}, " line:0", "{\\an8}");
    Row("the first of the cue", {"{\\an8}a", "{\\an2}b"}, " line:0", "{\\an8}");
    // As libass reads the first: its number, where it is not 1 to 9 the bottom.
    Row("the first not a place", {"{\\an0}{\\an8}a"}, {}, {});
    Row("the first of two digits", {"{\\an10}a{\\an8}"}, {}, {});
    Row("the first with a letter after its digit", {"{\\an8x}a"}, " line:0", "{\\an8}");
}

void TCueTextTest::Places()
{
    QFETCH(QByteArrayList, Cue);
    QFETCH(QByteArray, Settings);
    QFETCH(QByteArray, Back);
    TSubRipCueText Text;
    Text.BeginCue({});
    QByteArray Taken, Out;
    for (const QByteArray &Line : Cue) {
        Text.Translate(Line, Out);
        Taken += Text.TakePlace().toByteArray();
    }
    QCOMPARE(Taken, Settings);
    QCOMPARE(TWebVttCueText::SubRipPlacement(Settings).toByteArray(), Back);
}

void TCueTextTest::ReadsLineSettingsAsBrowsers_data()
{
    QTest::addColumn<QByteArray>("Settings");
    QTest::addColumn<QByteArray>("Placement");
    QTest::newRow("a tenth from the top") << QByteArray("line:10%") << QByteArray("{\\an8}");
    QTest::newRow("aligned at the end") << QByteArray("align:end line:2") << QByteArray("{\\an9}");
    QTest::newRow("an alignment after the comma")
        << QByteArray("line:50%,center") << QByteArray("{\\an5}");
    QTest::newRow("from the bottom") << QByteArray("line:-1 align:start") << QByteArray();
    QTest::newRow("near the bottom") << QByteArray("line:90%") << QByteArray();
    QTest::newRow("no line") << QByteArray("vertical:rl size:50%") << QByteArray();
    QTest::newRow("a tiny line") << QByteArray("line:0.0000002") << QByteArray("{\\an8}");
    QTest::newRow("a tiny percentage") << QByteArray("line:0.0000002%") << QByteArray("{\\an8}");
    // Not valid: left at the bottom by browsers
    for (const char *Invalid : {"line:-10%", "line:0,foo", "line:+1", "line:1e2", "line:.5",
                                "line:5.", "line:101%", "line:0x1", "line:", "line:1%%"})
        QTest::newRow(Invalid) << QByteArray(Invalid) << QByteArray();
    QTest::newRow("the last valid one counts")
        << QByteArray("line:0 line:+1 align:nowhere") << QByteArray("{\\an8}");
}

void TCueTextTest::ReadsLineSettingsAsBrowsers()
{
    QFETCH(QByteArray, Settings);
    QFETCH(QByteArray, Placement);
    QCOMPARE(TWebVttCueText::SubRipPlacement("00:00:02.000 " + Settings).toByteArray(), Placement);
    // As browsers read the settings after the end time's three digits of milliseconds.
    QCOMPARE(TWebVttCueText::SubRipPlacement(" 0:2.000" + Settings).toByteArray(), Placement);
}

void TCueTextTest::ReadsTheW3CLineSettings()
{
    // The W3C parsing tests' line settings, each named valid or invalid by its cue's text: a
    // valid one moves a cue out of the middle, an invalid one leaves it there.
    QFile Tests(SUBLEXA_WPT "/settings-line.vtt");
    if (!Tests.open(QIODevice::ReadOnly))
        QSKIP("No W3C parsing tests beside the checkout (" SUBLEXA_WPT "): their settings unread");
    const QByteArrayList Lines = Tests.readAll().split('\n');
    int Read = 0;
    for (qsizetype I = 0; I + 1 < Lines.size(); ++I) {
        const qsizetype Arrow = Lines[I].indexOf("-->");
        if (Arrow < 0)
            continue;
        const QByteArray After = Lines[I].sliced(Arrow + 3).trimmed();
        const QByteArray Setting = After.sliced(After.indexOf(' ') + 1);
        const bool Valid = !Lines[I + 1].startsWith("invalid");
        QVERIFY2((TWebVttCueText::SubRipPlacement("line:50% " + Setting) != "{\\an5}") == Valid,
                 Lines[I].constData());
        ++Read;
    }
    QVERIFY(Read > 40);
}

// The markup of a line is looked for many bytes at a time: a tag or a "<" at any place of a line
// of any length up to three such steps, at their edges above all, is seen.
void TCueTextTest::FindsMarkupWhereverItStands()
{
    for (qsizetype Length = 1; Length <= 48; ++Length)
        for (qsizetype At = 0; At < Length; ++At) {
            const QByteArray Before(At, 'a'), After(Length - At - 1, 'z');
            TSubRipCueText Text;
            Text.BeginCue({});
            QByteArray Out;
            const QByteArray Bare = Before + '<' + After;
            QVERIFY2(!Text.TakeAsItIs(Bare), Bare);
            QVERIFY(Text.Translate(Bare, Out));
            QCOMPARE(Out, Before + "&lt;" + After);
            const QByteArray Styled = Before + "<i>" + After + "</i>";
            QVERIFY2(After.isEmpty() ? !Text.TakeAsItIs(Styled) : Text.TakeAsItIs(Styled), Styled);
            const QByteArray Misnested = Before + "<i>b<b>" + After + "</i>";
            QVERIFY2(!Text.TakeAsItIs(Misnested), Misnested);
        }
}

QTEST_GUILESS_MAIN(TCueTextTest)
#include "tst_CueText.moc"
