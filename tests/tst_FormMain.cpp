#include "TTestConversion.h"
#include "uFormMain.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QtTest>
#include <functional>

// The window, driven headless: real widgets, real dialogs answered as they open.
class TFormMainTest : public QObject
{
    Q_OBJECT

public slots:
    void OpenUrl(const QUrl &Url) { FOpened << Url.toString(); }

private slots:
    void init();
    void cleanup();
    void HasItsLayout_data();
    void HasItsLayout();
    void IsAFixedWindow();
    void ClosesOnEscapeRelease_data();
    void ClosesOnEscapeRelease();
    void OpenButtonCancelled();
    void OpenButtonConverts();
    void DropsOneFile();
    void DropsSeveralFiles();
    void DropsAnOtherKindOfFile();
    void DropsALongPathWhole();
    void AsksForANameInADialog_data();
    void AsksForANameInADialog();
    void ShowsFailuresInAMessageBox();
    void EveryIntakeStartsWithAnEmptyLog();
    void PaintsEachLogLineAtOnce();
    void ShortensHugeLogLines();
    void OpensTheAddresses();

private:
    // Answers the next modal dialog of type T with Answer, as soon as it is shown.
    template<typename T> void WhenShown(std::function<void(T *)> Answer);
    void Drop(const QStringList &Files);
    QStringList Log() const { return FForm->Memo->toPlainText().split(u'\n'); }
    QString Path(const QString &Name) const { return FFolder->filePath(Name); }

    std::unique_ptr<QTemporaryDir> FFolder;
    std::unique_ptr<TFormMain> FForm;
    QStringList FOpened;
};

const QByteArray SimpleVtt = "WEBVTT\n\n00:01.000 --> 00:02.000\nA\n";
const QByteArray SimpleSrt = "1\r\n00:00:01,000 --> 00:00:02,000\r\nA\r\n";
const QString Success = "Conversion terminée avec SUCCÈS.";

template<typename T> void TFormMainTest::WhenShown(std::function<void(T *)> Answer)
{
    auto *Timer = new QTimer(this);
    connect(Timer, &QTimer::timeout, this, [Timer, Answer] {
        if (auto *Dialog = qobject_cast<T *>(QApplication::activeModalWidget());
            Dialog && Dialog->isVisible()) {
            Timer->stop();
            Timer->deleteLater();
            Answer(Dialog);
        }
    });
    Timer->start(10);
}

void TFormMainTest::Drop(const QStringList &Files)
{
    QMimeData Data;
    QList<QUrl> Urls;
    for (const QString &File : Files)
        Urls << QUrl::fromLocalFile(File);
    Data.setUrls(Urls);
    const QPoint At(300, 200);
    QDragEnterEvent Enter(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(FForm.get(), &Enter);
    QVERIFY(Enter.isAccepted());
    QDropEvent Drop(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(FForm.get(), &Drop);
}

void TFormMainTest::init()
{
    FFolder = std::make_unique<QTemporaryDir>();
    FForm = std::make_unique<TFormMain>();
    FForm->show();
    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
}

void TFormMainTest::cleanup()
{
    FForm.reset();
}

void TFormMainTest::HasItsLayout_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Parent");
    QTest::addColumn<QRect>("Geometry");
    QTest::addColumn<QString>("Text");
    auto Row = [](const char *Name, const char *Parent, QRect Geometry, const char *Text = "") {
        QTest::newRow(Name) << Name << Parent << Geometry << QString(Text);
    };
    Row("ButtonOpen", "TFormMain", {8, 8, 265, 25},
        "Sélectionner un fichier de sous-titres à convertir...");
    Row("Memo", "TFormMain", {8, 39, 754, 397});
    Row("Label7", "TFormMain", {147, 442, 476, 13},
        "Cette application supporte le drag and drop d'un fichier, et peut être quittée par la "
        "touche [Échap].");
    Row("Panel1", "TFormMain", {768, 0, 250, 460});
    Row("ImageIcone", "Panel1", {108, 10, 32, 32});
    Row("LabelAppli", "Panel1", {41, 38, 167, 39}, "Sublexa");
    Row("LabelVersion", "Panel1", {59, 76, 131, 13}, "Donationware - Version 1.0");
    Row("Label5", "Panel1", {35, 99, 178, 13}, "Conversion d'un fichier de sous-titres");
    Row("Label6", "Panel1", {22, 113, 204, 13}, "au format VTT vers le format SRT (SubRip)");
    Row("Label8", "Panel1", {85, 127, 78, 13}, "ou inversement.");
    Row("PanelLogo", "Panel1", {59, 151, 122, 147});
    Row("ImageKorvane", "PanelLogo", {1, 1, 120, 145});
    Row("Label3", "Panel1", {18, 303, 213, 16}, "Aidez-moi en me faisant un don :");
    Row("ImagePayPal", "Panel1", {9, 323, 230, 58});
    Row("Label1", "Panel1", {52, 390, 144, 13}, "Si vous avez des questions ou");
    Row("Label2", "Panel1", {10, 404, 228, 13}, "des problèmes techniques avec cette apllication");
    Row("Label4", "Panel1", {65, 419, 118, 13}, "n'hésitez pas à m'écrire :");
    Row("LinkLabelEmail", "Panel1", {62, 437, 124, 17});
}

void TFormMainTest::HasItsLayout()
{
    QFETCH(QString, Name);
    QFETCH(QString, Parent);
    QFETCH(QRect, Geometry);
    QFETCH(QString, Text);
    auto *Widget = FForm->findChild<QWidget *>(Name);
    QVERIFY(Widget);
    QCOMPARE(Widget->parent()->objectName(), Parent);
    if (Geometry.isNull())
        return;
    auto *Label = qobject_cast<QLabel *>(Widget);
    if (Label && !Label->text().isEmpty()) {
        // A label sizes itself to its text, about its designed centre (or its left edge).
        QCOMPARE(Label->text().contains("mailto:") ? QString() : Label->text(), Text);
        QCOMPARE(Label->size(), Label->sizeHint());
        QCOMPARE(Label->y(), Geometry.y());
        if (Label->alignment() & Qt::AlignHCenter)
            QVERIFY(qAbs(Label->geometry().center().x() - Geometry.center().x()) <= 1);
        else
            QCOMPARE(Label->x(), Geometry.x());
    } else {
        QCOMPARE(Widget->geometry(), Geometry);
        if (auto *Button = qobject_cast<QPushButton *>(Widget))
            QCOMPARE(Button->text(), Text);
    }
}

void TFormMainTest::IsAFixedWindow()
{
    QCOMPARE(FForm->windowTitle(), QString("Sublexa"));
    QCOMPARE(FForm->size(), QSize(1018, 460));
    QCOMPARE(FForm->minimumSize(), FForm->maximumSize());
    QVERIFY(
        !(FForm->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(FForm->font().family(), QString("Tahoma"));
    QCOMPARE(QFontInfo(FForm->font()).family(), QString("Tahoma")); // installed by the set-up
    QCOMPARE(FForm->font().pointSize(), 8);
    QCOMPARE(FForm->LabelAppli->font().pointSize(), 24);
    QVERIFY(FForm->Label3->font().bold());
    QCOMPARE(FForm->Memo->toPlainText(), QString()); // "Memo1" is cleared when shown
    QCOMPARE(FForm->ImageIcone->pixmap().size(), QSize(32, 32));
    QCOMPARE(FForm->ImageKorvane->pixmap().size(), QSize(120, 145));
    QCOMPARE(FForm->ImagePayPal->pixmap().size(), QSize(230, 58));
    QCOMPARE(FForm->ImagePayPal->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(FForm->ImageKorvane->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(FForm->focusWidget(), FForm->ButtonOpen); // first in the tab order
}

void TFormMainTest::ClosesOnEscapeRelease_data()
{
    QTest::addColumn<QString>("Focus");
    QTest::addColumn<int>("Key");
    QTest::addColumn<bool>("Press");
    QTest::addColumn<bool>("Release");
    QTest::addColumn<bool>("Closes");
    QTest::newRow("Escape on the log") << "Memo" << int(Qt::Key_Escape) << true << true << true;
    QTest::newRow("Escape on the button")
        << "ButtonOpen" << int(Qt::Key_Escape) << true << true << true;
    QTest::newRow("press alone") << "Memo" << int(Qt::Key_Escape) << true << false << false;
    QTest::newRow("release of a press elsewhere")
        << "Memo" << int(Qt::Key_Escape) << false << true << false;
    QTest::newRow("other key") << "Memo" << int(Qt::Key_A) << true << true << false;
    QTest::newRow("Enter on the button")
        << "ButtonOpen" << int(Qt::Key_Space) << false << true << false;
}

void TFormMainTest::ClosesOnEscapeRelease()
{
    QFETCH(QString, Focus);
    QFETCH(int, Key);
    QFETCH(bool, Press);
    QFETCH(bool, Release);
    QFETCH(bool, Closes);
    auto *Widget = FForm->findChild<QWidget *>(Focus);
    Widget->setFocus();
    if (Press)
        QTest::keyPress(Widget, Qt::Key(Key));
    if (Release)
        QTest::keyRelease(Widget, Qt::Key(Key));
    QCOMPARE(FForm->isVisible(), !Closes);
}

void TFormMainTest::OpenButtonCancelled()
{
    FForm->Memo->setPlainText("typed by the user");
    WhenShown<QFileDialog>([](QFileDialog *Dialog) { Dialog->reject(); });
    QTest::mouseClick(FForm->ButtonOpen, Qt::LeftButton);
    QCOMPARE(Log(), QStringList {"Conversion annulée à la demande de l'utilisateur."});
}

void TFormMainTest::OpenButtonConverts()
{
    WriteAll(Path("a.vtt"), SimpleVtt);
    WhenShown<QFileDialog>([this](QFileDialog *Dialog) {
        // Typed into the name field, then Enter.
        auto *Name = Dialog->findChild<QLineEdit *>("fileNameEdit");
        Name->setText(Path("a.vtt"));
        QTest::keyClick(Name, Qt::Key_Return);
    });
    QTest::mouseClick(FForm->ButtonOpen, Qt::LeftButton);
    QCOMPARE(Log().first(), "Fichier source : " + Path("a.vtt"));
    QCOMPARE(Log().last(), Success);
    QCOMPARE(ReadAll(Path("a.srt")), SimpleSrt);
}

void TFormMainTest::DropsOneFile()
{
    WriteAll(Path("a.vtt"), SimpleVtt);
    Drop({Path("a.vtt")});
    QCOMPARE(Log().size(), 10);
    QCOMPARE(Log().last(), Success);
    QCOMPARE(ReadAll(Path("a.srt")), SimpleSrt);
}

void TFormMainTest::DropsSeveralFiles()
{
    for (const char *Name : {"a.vtt", "b.vtt", "c.vtt"})
        WriteAll(Path(Name), SimpleVtt);
    Drop({Path("a.vtt"), Path("b.vtt"), Path("c.vtt")});
    QCOMPARE(Log(), QStringList {"ERREUR : Vous avez sélectionné 3 fichiers au lieu d'un seul."});
    QVERIFY(!QFile::exists(Path("a.srt")));
}

void TFormMainTest::DropsAnOtherKindOfFile()
{
    WriteAll(Path("notes.txt"), SimpleVtt);
    Drop({Path("notes.txt")});
    QCOMPARE(Log(), QStringList {"ERREUR : Format de fichier non reconnu : .txt"});
}

void TFormMainTest::DropsALongPathWhole()
{
    QString Folder = FFolder->path();
    while (Folder.size() < 300)
        Folder += "/" + QString(60, u'd');
    QVERIFY(QDir().mkpath(Folder));
    WriteAll(Folder + "/a.vtt", SimpleVtt);
    Drop({Folder + "/a.vtt"});
    QCOMPARE(Log().first(), "Fichier source : " + Folder + "/a.vtt");
    QCOMPARE(Log().last(), Success);
    QVERIFY(QFile::exists(Folder + "/a.srt"));
}

void TFormMainTest::AsksForANameInADialog_data()
{
    QTest::addColumn<bool>("Ok");
    QTest::newRow("answered") << true;
    QTest::newRow("cancelled") << false;
}

void TFormMainTest::AsksForANameInADialog()
{
    QFETCH(bool, Ok);
    WriteAll(Path("a.vtt"), SimpleVtt);
    WriteAll(Path("a.srt"), "old");
    QStringList Seen;
    QPoint Offset;
    WhenShown<QInputDialog>([&](QInputDialog *Dialog) {
        auto *Edit = Dialog->findChild<QLineEdit *>();
        Seen << Dialog->windowTitle() << Dialog->labelText() << Edit->text() << Edit->selectedText()
             << QString::number(Edit->maxLength()) << Dialog->okButtonText()
             << Dialog->cancelButtonText();
        Offset = Dialog->frameGeometry().center() - Dialog->screen()->availableGeometry().center();
        if (Ok) {
            Edit->setText("b");
            QTest::keyClick(Edit, Qt::Key_Return); // OK is the default button
        } else {
            QTest::keyClick(Edit, Qt::Key_Escape);
        }
    });
    Drop({Path("a.vtt")});
    QCOMPARE(Seen,
             QStringList({"Le fichier \"a.srt\" existe déjà",
                          "Saisissez un nouveau nom SANS extension :", "a", "a", "255", "OK",
                          "Annuler"}));
    QVERIFY2(qAbs(Offset.x()) <= 2 && qAbs(Offset.y()) <= 2,
             qPrintable(QString("off centre by %1, %2").arg(Offset.x()).arg(Offset.y())));
    QCOMPARE(ReadAll(Path("a.srt")), QByteArray("old"));
    if (Ok) {
        QCOMPARE(Log().last(), Success);
        QCOMPARE(ReadAll(Path("b.srt")), SimpleSrt);
    } else {
        QCOMPARE(Log().last(), QString("Conversion annulée à la demande de l'utilisateur."));
        QVERIFY(FForm->isVisible()); // the Escape that cancelled does not close the window
    }
}

void TFormMainTest::ShowsFailuresInAMessageBox()
{
    QString Shown;
    WhenShown<QMessageBox>([&](QMessageBox *Box) {
        Shown = Box->windowTitle() + "|" + Box->text();
        Box->accept();
    });
    Drop({Path("missing.vtt")});
    QCOMPARE(Shown,
             "Sublexa|Impossible d'ouvrir le fichier \"" + Path("missing.vtt")
                 + "\". Le fichier spécifié est introuvable.");
    QCOMPARE(Log().last(), QString("- Lecture du fichier..."));
    // The window goes on.
    WriteAll(Path("a.vtt"), SimpleVtt);
    Drop({Path("a.vtt")});
    QCOMPARE(Log().last(), Success);
}

void TFormMainTest::EveryIntakeStartsWithAnEmptyLog()
{
    WriteAll(Path("a.vtt"), SimpleVtt);
    Drop({Path("a.vtt")});
    FForm->Memo->appendPlainText("typed by the user");
    QFile::remove(Path("a.srt"));
    Drop({Path("a.vtt")});
    QCOMPARE(Log().size(), 10);
    QCOMPARE(Log().first(), "Fichier source : " + Path("a.vtt"));
}

// Each log line is on screen before the run goes on: the log paints inside AddMessage.
void TFormMainTest::PaintsEachLogLineAtOnce()
{
    struct TPaintCounter : QObject
    {
        QStringList PaintedWith;
        QPlainTextEdit *Memo;
        bool eventFilter(QObject *, QEvent *Event) override
        {
            if (Event->type() == QEvent::Paint)
                PaintedWith << Memo->toPlainText().split('\n').last();
            return false;
        }
    } Counter;
    Counter.Memo = FForm->Memo;
    QTest::qWait(50);
    FForm->Memo->viewport()->installEventFilter(&Counter);
    WriteAll(Path("a.vtt"), SimpleVtt);
    Drop({Path("a.vtt")});
    for (const QString &Line :
         QStringList {"- Lecture du fichier...", "- Analyse terminée.", Success})
        QVERIFY2(Counter.PaintedWith.contains(Line), qPrintable(Line));
}

// A malformed timing line of a megabyte is quoted in the log without freezing the window.
void TFormMainTest::ShortensHugeLogLines()
{
    const QByteArray Huge(1 << 20, 'x');
    WriteAll(Path("a.vtt"), "WEBVTT\n\n" + Huge + " --> 00:01.000\n");
    Drop({Path("a.vtt")});
    QCOMPARE(Log().last(),
             "Les millièmes sont erronés dans le 1er champ de temps : " + QString(5000 - 56, u'x')
                 + " […] (1043646 caractères de plus)");
}

void TFormMainTest::OpensTheAddresses()
{
    QDesktopServices::setUrlHandler("mailto", this, "OpenUrl");
    QDesktopServices::setUrlHandler("https", this, "OpenUrl");
    QTest::mouseClick(FForm->ImagePayPal, Qt::LeftButton);
    QTest::mouseClick(FForm->ImageKorvane, Qt::LeftButton);
    emit FForm->LinkLabelEmail->linkActivated(QString());
    QDesktopServices::unsetUrlHandler("mailto");
    QDesktopServices::unsetUrlHandler("https");
    QCOMPARE(FOpened,
             QStringList({"https://www.paypal.com/cgi-bin/webscr?cmd=_s-xclick&hosted_button_id="
                          "EXAMPLEBUTTONID",
                          "https://www.example.com/", "mailto:contact@example.com"}));
}

QTEST_MAIN(TFormMainTest)
#include "tst_FormMain.moc"
