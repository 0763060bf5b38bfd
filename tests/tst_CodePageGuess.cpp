#include "TTestConversion.h"
#include "uCodePageGuess.h"
#include "uEncoding.h"
#include "uFileSystem.h"

#include <QtTest>
#include <random>

// The code page of a text without a mark that is not UTF-8: another script than the system's is
// read in its own code page, and a Western text on a Western system never is.
class TCodePageGuessTest : public QObject
{
    Q_OBJECT

private slots:
    void ReadsEachCodePage_data();
    void ReadsEachCodePage();
    void ReadsRealTextRightOrNotAtAll_data();
    void ReadsRealTextRightOrNotAtAll();
    void NeverReadsWesternTextOtherwise_data();
    void NeverReadsWesternTextOtherwise();
    void KeepsTheSystemsOwnScript_data();
    void KeepsTheSystemsOwnScript();
    void ReadsOthersFilesInTheirScript_data();
    void ReadsOthersFilesInTheirScript();
    void NamesCodePages();
};

// Text in a code page, "?" where it has no character.
QByteArray Encoded(const QString &Text, uint CodePage)
{
    const TAnsiCodePage &Table = CodePageTables(CodePage);
    QByteArray Bytes(2 * Text.size(), Qt::Uninitialized);
    char *At = Bytes.data();
    for (const char32_t Code : Text.toUcs4())
        At = Code < 0x80 ? (*At = char(Code), At + 1) : Table.WriteCharacter(Code, At);
    Bytes.truncate(At - Bytes.constData());
    return Bytes;
}

// A SubRip file of the sentences, one cue each.
QByteArray SubRip(const QStringList &Sentences)
{
    QByteArray Text;
    for (int I = 0; I < Sentences.size(); ++I)
        Text += QByteArray::number(I + 1) + "\r\n00:00:0" + QByteArray::number(I % 10)
            + ",000 --> 00:00:0" + QByteArray::number(I % 10) + ",900\r\n" + Sentences[I].toUtf8()
            + "\r\n\r\n";
    return Text;
}

void TCodePageGuessTest::ReadsEachCodePage_data()
{
    QTest::addColumn<uint>("System");
    QTest::addColumn<uint>("CodePage");
    QTest::addColumn<QByteArray>("Sample");
    QTest::addColumn<uint>("Expected"); // 0: the system's code page is kept

    struct TLanguage
    {
        uint CodePage;
        const char *Name;
        QStringList Sentences; // the first alone, the first three, all of them
    };
    // clang-format off
    const TLanguage Languages[] = {
        {874, "Thai", {"ฉันไม่รู้จะพูดอะไร", "คุณไปอยู่ไหนมาทั้งคืน", "เราตามหาคุณทุกที่", "พรุ่งนี้เจอกันนะ", "ขอบคุณมาก", "สวัสดีครับ"}},
        {932, "Japanese", {"こんにちは", "何と言えばいいかわからない。", "一晩中どこにいたの？", "みんなで探したんだよ！", "明日また会おう。", "ありがとう。"}},
        {936, "Simplified Chinese", {"我不知道该说什么。", "你整晚都去哪儿了？", "我们到处找你！", "明天见。", "谢谢你的帮助。", "你好，朋友。"}},
        {949, "Korean", {"뭐라고 말해야 할지 모르겠어요.", "밤새 어디 있었어?", "우리가 사방으로 찾았어!", "내일 만나요.", "정말 고마워요.", "안녕하세요"}},
        {950, "Traditional Chinese", {"我不知道該說什麼。", "你整晚都去哪兒了？", "我們到處找你！", "明天見。", "謝謝你的幫助。", "你好，朋友。"}},
        {1250, "Polish", {"Cześć, mały, jak się masz?", "Nie wiem, co powiedzieć.", "Gdzie byłeś całą noc?", "Szukaliśmy cię wszędzie!", "Może jutro się zobaczymy.", "Dziękuję bardzo."}},
        {1251, "Russian", {"Я не знаю, что сказать.", "Привет!", "Где ты был всю ночь?", "Мы тебя искали везде!", "Увидимся завтра.", "Большое спасибо."}},
        {1252, "French", {"Ça va, tu es déjà là ?", "Je ne sais pas quoi dire.", "Où étais-tu toute la nuit ?", "On t'a cherché partout !", "À demain, hé.", "Merci beaucoup."}},
        {1253, "Greek", {"Δεν ξέρω τι να πω.", "Πού ήσουν όλη τη νύχτα;", "Σε ψάχναμε παντού!", "Τα λέμε αύριο.", "Ευχαριστώ πολύ.", "Γεια σου!"}},
        {1254, "Turkish", {"Merhaba, nasılsın?", "Ne söyleyeceğimi bilmiyorum.", "Bütün gece neredeydin?", "Seni her yerde aradık!", "Yarın görüşürüz.", "Çok teşekkür ederim."}},
        {1255, "Hebrew", {"אני לא יודע מה להגיד.", "איפה היית כל הלילה?", "חיפשנו אותך בכל מקום!", "נתראה מחר.", "תודה רבה.", "שלום!"}},
        {1256, "Arabic", {"لا أعرف ماذا أقول.", "أين كنت طوال الليل؟", "بحثنا عنك في كل مكان!", "أراك غدا.", "شكرا جزيلا.", "مرحبا!"}},
        {1257, "Lithuanian", {"Labas, kaip sekasi?", "Nežinau, ką pasakyti.", "Kur buvai visą naktį?", "Mes tavęs ieškojome visur!", "Iki rytojaus.", "Labai ačiū."}},
        {1258, "Vietnamese", {"Xin chao", "Toi khong biet noi gi.", "Ban o dau ca dem?", "Chung toi tim ban khap noi!", "Hen gap lai ngay mai.", "Cam on rat nhieu."}},
    };
    // clang-format on
    for (const uint System : {1252u, 1251u, 932u})
        for (const TLanguage &Language : Languages)
            for (const int Count : {1, 3, 6}) {
                const QByteArray Sample = Encoded(
                    QString::fromUtf8(SubRip(Language.Sentences.first(Count))), Language.CodePage);
                // Where the bytes alone cannot tell: Turkish in 1252 reads as Icelandic letters
                // would; Baltic and Vietnamese have no reading of their own here. On a system of
                // another script, the few accented letters of one or three French or Turkish
                // sentences do not tell one Latin code page from another; a system of two-byte
                // characters reads other scripts' bytes as its own characters, and the letters
                // of one short Greek or Hebrew sentence fit other alphabets nearly as well: one
                // sentence is too little to leave the system's code page.
                const QList<std::pair<uint, uint>> OneCueTooLittle
                    = {{874, 932},   {936, 932},   {950, 932},   {1253, 932},
                       {1254, 932},  {1256, 932},  {1253, 1252}, {1255, 1252},
                       {1253, 1251}, {1255, 1251}, {1255, 932}};
                const bool FewAccents = (Language.CodePage == 1252 || Language.CodePage == 1254)
                    && System != 1252 && Count < 6;
                const bool Told = Language.CodePage != System
                    && !(Language.CodePage == 1254 && System == 1252) && Language.CodePage != 1257
                    && Language.CodePage != 1258 && !FewAccents
                    && !(Count == 1 && OneCueTooLittle.contains({Language.CodePage, System}));
                QTest::addRow("%s, %d cue(s), on %u", Language.Name, Count, System)
                    << System << Language.CodePage << Sample << (Told ? Language.CodePage : 0u);
            }
    // A cue of a word or two gives the detector too little to tell one script from another: in
    // doubt, the system's code page.
    for (const auto &[CodePage, Word] : {std::pair {1255u, "שלום!"},
                                         {1256u, "مرحبا!"},
                                         {874u, "สวัสดีครับ"},
                                         {936u, "你好，朋友。"},
                                         {949u, "안녕하세요"},
                                         {1251u, "Привет!"},
                                         {1253u, "Γεια σου!"}})
        QTest::addRow("one word in %u, on 1252", CodePage)
            << 1252u << CodePage
            << Encoded(QString::fromUtf8(SubRip({QString::fromUtf8(Word)})), CodePage) << 0u;
}

void TCodePageGuessTest::ReadsEachCodePage()
{
    QFETCH(uint, System);
    QFETCH(QByteArray, Sample);
    QFETCH(uint, Expected);
    QCOMPARE(GuessCodePage(Sample, System), Expected);
}

// Real messages of programs, a cue each, in their language's code page: read in it, or, where
// they are too little to tell, in the system's; never in a third code page that garbles them.
void TCodePageGuessTest::ReadsRealTextRightOrNotAtAll_data()
{
    QTest::addColumn<uint>("System");
    QTest::addColumn<uint>("CodePage");
    QTest::addColumn<QStringList>("Cues");
    QTest::addColumn<uint>("Expected"); // 0: the system's code page is kept
    auto Row = [](const char *Name, uint System, uint CodePage, const QStringList &Cues,
                  uint Expected) { QTest::newRow(Name) << System << CodePage << Cues << Expected; };
    // clang-format off
    const QStringList RussianCapitals = {"ИНФОРМАЦИЯ О СИМВОЛЕ", "ПРОИЗВОДНЫЙ ТИП", "ОШИБКА СЖАТИЯ"};
    const QStringList SerbianCapitals = {"УКЛОНИ ОБЕЛЕЖИВАЧ", "УКЛОНИ ИЗАБРАНИ ОБЕЛЕЖИВАЧ", "Преименуј датотеку"};
    const QStringList French = {"Le mot de passe NIS n’a pas pu être changé.", "La valeur retournée devrait être ignorée par la répartition PAM", "Permettre aux paquets d'être rétrogradés pendant la transaction", "Permettre aux paquets d'être réinstallés pendant la transaction", "Requête de données"};
    Row("Russian in capitals", 1252, 1251, RussianCapitals, 1251);
    Row("Bulgarian in capitals, one cue", 1252, 1251, {"ПРОВЕРКА НА ВРЪЗКИТЕ"}, 0);
    Row("Serbian in capitals, on its own system", 1251, 1251, SerbianCapitals, 0);
    Row("Serbian in capitals", 1252, 1251, SerbianCapitals, 1251);
    Row("Serbian in capitals, on a Greek system", 1253, 1251, SerbianCapitals, 1251);
    Row("Bulgarian with „…“", 1252, 1251, {"Пакетно ядро, което да се ползва, напр. „dummy“", "Задаване на филтър, напр. „инсталирани“", "Прикажи го менито „Методи на внесување“"}, 1251);
    Row("Russian with a Latin o (OCR)", 1252, 1251, {"Значoк программы в области уведомлений", "ИНФОРМАЦИЯ О СИМВОЛЕ", "Не удалось открыть файл"}, 1251);
    Row("Hebrew with geresh, gershayim and maqaf", 1252, 1255, {"נדרשת הפעלה מחדש של תוכנה ע״י:", "אין דרך לשוחח עם משתמשים אחרים בצ׳אט", "היישום צריך לקרוא ל־libpam שוב"}, 1255);
    Row("Hebrew with a Latin word after a prefix", 1252, 1255, {"תמונת EPS (מכווץ בbzip)", "נדרש אתחול של המערכת ע״י:", "צורות אמצעיות מס׳ 2"}, 1255);
    Row("Persian with zero-width non-joiners", 1252, 1256, {"شرح دسترسی‌پذیری", "لایهٔ دسترسی‌پذیری", "شرح یک شی، که برای دسترسی به فناوری یاری‌دهنده قالب‌بندی شده"}, 1256);
    Row("Arabic with tatweel and commas", 1252, 1256, {"تعذر تغيير كلمة السر الخاصة بـ NIS.", "لم يعد الرمز المميز للتصديق صالحًا، مطلوب رمز مميز جديد", "عذرًا، يوجد عدم تطابق بين كلمات السر."}, 1256);
    Row("Greek with a Latin word glued (OCR)", 1252, 1253, {"Πρέπει να οριστεί ένα όνομα αρχείοPDF", "Πρέπει να οριστεί έγκυρη ενέργεια", "(δευτερόλεπτα)"}, 1253);
    Row("Thai with a Latin word glued (OCR)", 1252, 874, {"ไฟล์PDF", "ยอมรับข้อตกลงสัญญาอนุญาต", "คำสั่งล้มเหลว"}, 874);
    Row("Chinese, on a Greek system", 1253, 936, {"...对不起，您的时间已经耗尽！", "...时间即将耗尽...", "应用程序需要再次调用 libpam"}, 936);
    Row("French, on a Russian system", 1251, 1252, French, 1252);
    Row("French, on a Greek system", 1253, 1252, French, 1252);
    Row("French, on a Japanese system", 932, 1252, French, 1252);
    Row("French, one cue, on a Russian system", 1251, 1252, {"Le mot de passe NIS n’a pas pu être changé."}, 1252);
    Row("French, a few words, on a Russian system", 1251, 1252, {"Requête de données"}, 1252);
    // "contraseña" reads as Polish would in 1250, "contraseńa": too few letters to tell.
    Row("Spanish, three cues, on a Russian system", 1251, 1252, {"Error de comprobación preliminar del servicio de contraseña", "Debes elegir una contraseña más corta.", "Sólo root puede añadir un usuario o un grupo al sistema."}, 0);
    Row("Icelandic, on a Greek system", 1253, 1252, {"Lýsing í aðgengi", "Hlutverk í aðgengi", "Reyndi samhæft kall þegar slíkt er bannað"}, 1252);
    // Its letters are 1252's too: read alike, never as Chinese.
    Row("Estonian, on a Russian system", 1251, 1257, {"Ühtegi käsku pole määratud.", "TÜÜP on üks või enam järgnevaid:", "NÄITEKS"}, 1252);
    Row("Lithuanian, on a Russian system", 1251, 1257, {"Nauja eilutė", "Valensijos gestų kalba", "Ar mnemonikos šiuo metu šiame lange yra matomos"}, 0);
    // clang-format on
}

void TCodePageGuessTest::ReadsRealTextRightOrNotAtAll()
{
    QFETCH(uint, System);
    QFETCH(uint, CodePage);
    QFETCH(QStringList, Cues);
    QFETCH(uint, Expected);
    QCOMPARE(GuessCodePage(Encoded(QString::fromUtf8(SubRip(Cues)), CodePage), System), Expected);
}

// Western text in 1252 on a 1252 system: every file of the corpora that is so written, and short
// files of every Western language, made of words with accents, in capitals, names and numbers.
void TCodePageGuessTest::NeverReadsWesternTextOtherwise_data()
{
    QTest::addColumn<QByteArray>("Sample");
    for (const QString &Folder :
         {QStringLiteral(SUBLEXA_CORPUS), QStringLiteral(SUBLEXA_PEER_FIXTURES)}) {
        QDirIterator It(Folder, QDir::Files, QDirIterator::Subdirectories);
        while (It.hasNext()) {
            const QString Name = It.next();
            const QByteArray Bytes = ReadAll(Name);
            if (Name.contains("1252")
                || (!Name.endsWith(".md") && !Bytes.isValidUtf8() && !Name.contains("hebrew")
                    && !Name.contains("gb2312")))
                QTest::newRow(qPrintable(QFileInfo(Name).fileName())) << Bytes;
        }
    }
    const QStringList Words
        = QString::fromUtf8(
              // French, German, Spanish, Portuguese, Italian, Dutch
              "été déjà où à ça très garçon naïve cœur Noël français hôtel crème après "
              "Grüße größer über schön Mädchen Straße weiß Äpfel Öl müssen "
              "año señor niño mañana canción ¿Qué? ¡Olé! pingüino corazón "
              "não ação coração você está pão informação irmã avô "
              "perché città più così caffè università "
              "één reünie ideeën café"
              // Danish, Swedish, Norwegian, Finnish, Icelandic
              " ærø Øst blåbær på færdig søster "
              " åka fåtölj här sjö räksmörgås "
              " Ærlig brød hjørne blå "
              " hyvää päivää kiitos yö Äiti työ "
              " Þú ég það já Ísland við eða þér Ó Æ æði föður")
              .split(u' ', Qt::SkipEmptyParts);
    const QStringList Plain
        = {"Paris", "Jean", "OK",  "Bonjour", "Hallo",   "yes",  "Mr",   "1984",
           "42",    "-",    "...", "!",       "Hamburg", "Oslo", "NASA", "Reykjavík"};
    std::mt19937 Random(20261218);
    for (int File = 0; File < 2000; ++File) {
        QStringList Cues;
        const int Count = 1 + int(Random() % 3);
        for (int Cue = 0; Cue < Count; ++Cue) {
            QStringList Line;
            const int Length = 1 + int(Random() % 5);
            for (int W = 0; W < Length; ++W) {
                QString Word = Random() % 3 ? Words[Random() % Words.size()]
                                            : Plain[Random() % Plain.size()];
                if (Random() % 6 == 0)
                    Word = Word.toUpper();
                Line << Word;
            }
            Cues << Line.join(u' ');
        }
        QTest::addRow("generated %d", File) << Encoded(QString::fromUtf8(SubRip(Cues)), 1252);
    }
}

void TCodePageGuessTest::NeverReadsWesternTextOtherwise()
{
    QFETCH(QByteArray, Sample);
    QCOMPARE(GuessCodePage(Sample, 1252), 0u);
}

// Short files in the system's own script, Cyrillic on 1251 and Japanese on 932, are its own.
void TCodePageGuessTest::KeepsTheSystemsOwnScript_data()
{
    QTest::addColumn<uint>("System");
    QTest::addColumn<QByteArray>("Sample");
    // clang-format off
    const std::pair<uint, QStringList> Scripts[] = {
        {1251, QString::fromUtf8("Привет да нет спасибо Москва Иван ЧТО где когда "
                                 "хорошо пожалуйста 2024 OK ну ёлки Жизнь щука")
                   .split(u' ')},
        {932, QString::fromUtf8("こんにちは ありがとう 東京 はい いいえ カメラ 日本語 OK 2024 "
                                "ラーメン 先生 すみません ＡＢＣ 「本当？」")
                  .split(u' ')}};
    // clang-format on
    std::mt19937 Random(932);
    for (const auto &[System, Words] : Scripts)
        for (int File = 0; File < 1000; ++File) {
            QStringList Cues;
            for (int Cue = 0, Count = 1 + int(Random() % 3); Cue < Count; ++Cue) {
                QStringList Line;
                for (int W = 0, Length = 1 + int(Random() % 4); W < Length; ++W)
                    Line << Words[Random() % Words.size()];
                Cues << Line.join(u' ');
            }
            QTest::addRow("%u, generated %d", System, File)
                << System << Encoded(QString::fromUtf8(SubRip(Cues)), System);
        }
}

void TCodePageGuessTest::KeepsTheSystemsOwnScript()
{
    QFETCH(uint, System);
    QFETCH(QByteArray, Sample);
    QCOMPARE(GuessCodePage(Sample, System), 0u);
}

// Files written by others in another code page than 1252: read on a 1252 system in their own.
void TCodePageGuessTest::ReadsOthersFilesInTheirScript_data()
{
    QTest::addColumn<QString>("File");
    QTest::addColumn<uint>("CodePage");
    QTest::newRow("Hebrew") << "vtt.js/hebrew.vtt" << 1255u;
    QTest::newRow("GB2312") << "python-srt/gb2312.srt" << 936u;
}

void TCodePageGuessTest::ReadsOthersFilesInTheirScript()
{
    QFETCH(QString, File);
    QFETCH(uint, CodePage);
    if (!QFileInfo(SUBLEXA_CORPUS).isDir())
        QSKIP("No corpus beside the checkout (" SUBLEXA_CORPUS "): its files are not read");
    QCOMPARE(GuessCodePage(ReadAll(SUBLEXA_CORPUS "/" + File), 1252), CodePage);
}

void TCodePageGuessTest::NamesCodePages()
{
    QCOMPARE(CodePageNamed(u"1251"), std::optional<uint>(1251));
    QCOMPARE(CodePageNamed(u"cp1251"), std::optional<uint>(1251));
    QCOMPARE(CodePageNamed(u"Windows-1251"), std::optional<uint>(1251));
    QCOMPARE(CodePageNamed(u"CP932"), std::optional<uint>(932));
    for (const char16_t *Unknown :
         {u"1259", u"utf-8", u"koi8-r", u"", u"cp", u"+1251", u"windows1251"})
        QCOMPARE(CodePageNamed(Unknown), std::nullopt);
}

QTEST_GUILESS_MAIN(TCodePageGuessTest)
#include "tst_CodePageGuess.moc"
