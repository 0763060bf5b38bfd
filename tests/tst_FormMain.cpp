#include "TTestConversion.h"
#ifdef Q_OS_UNIX
#include "TLatin1Names.h"
#endif
#include "uApplication.h"
#include "uFormMain.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QDialogButtonBox>
#include <QListView>
#include <QScrollBar>
#include <QStyle>
#include <QXmlStreamReader>
#include <QtTest>
#include <functional>
#ifdef Q_OS_WIN
#include <windows.h>
#include <commctrl.h>
#endif

// The window, driven headless: real widgets, real dialogs answered as they open.
class TFormMainTest : public QObject
{
    Q_OBJECT

public slots:
    void OpenUrl(const QUrl &Url) { FOpened << Url.toString(); }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void HasItsLayout_data();
    void HasItsLayout();
    void IsAFixedWindow();
    void DrawsPicturesForTheScreen();
    void NamesItsPicturesAndLink();
    void ClosesOnEscapeRelease_data();
    void ClosesOnEscapeRelease();
    void OpenButtonCancelled();
    void OpenDialogKeepsNothing();
#ifdef Q_OS_WIN
    void OpenDialogStartsInTheDocuments();
#endif
    void OpenButtonConverts();
    void DropsOneFile();
    void DropsSeveralFiles();
    void DropsAnOtherKindOfFile();
    void DropsALongPathWhole();
    void DropsAnywhereOnTheWindow_data();
    void DropsAnywhereOnTheWindow();
    void NeverTakesADroppedText();
#ifdef Q_OS_UNIX // names are bytes there
    void DropsANameThatIsNotUtf8();
#endif
    void HeldEscapeClosesOnlyTheDialog_data();
    void HeldEscapeClosesOnlyTheDialog();
    void OpenDialogStartsAfresh();
    void OpenDialogShowsEveryFile();
    void SpeaksFrench();
    void TabMovesThroughTheControls();
    void NeverClipsText();
    void DrawsEveryLetterWhole_data();
    void DrawsEveryLetterWhole();
    void AsksForANameInADialog_data();
    void AsksForANameInADialog();
    void AsksToReadTimeFieldsAsPlayers_data();
    void AsksToReadTimeFieldsAsPlayers();
    void ShowsFailuresInAMessageBox();
    void EveryIntakeStartsWithAnEmptyLog();
    void PaintsEachLogLineAtOnce();
    void ShortensHugeLogLines();
    void OpensTheAddresses();

private:
    // Answers the next modal dialog of type T with Answer, as soon as it is shown.
    template<typename T> void WhenShown(std::function<void(T *)> Answer);
    // Cancels the next file dialog as soon as it is shown, after Look has seen it.
    void CancelTheOpenDialog(std::function<void()> Look = {});
    // Drops Files as the window system does: onto the window, at the place of Onto (the log
    // unless told), where the window finds the widget that takes it; then lets the intake run.
    void Drop(const QStringList &Files, QWidget *Onto = nullptr);
    void DropUrls(const QList<QUrl> &Urls, QWidget *Onto = nullptr);
    // Sends a key event as the keyboard does: to the active window, which hands it to its focus.
    void SendKey(QWidget *Window, QEvent::Type Type, bool Repeat, quint64 Time);
    QStringList Log() const
    {
        return FForm->Memo->toPlainText().split(u'\n');
    }
    // As the program shows a path: with the system's separators.
    QString Path(const QString &Name) const
    {
        return QDir::toNativeSeparators(FFolder->filePath(Name));
    }

    std::unique_ptr<QTemporaryDir> FFolder;
    std::unique_ptr<TFormMain> FForm;
    QStringList FOpened;
};

const QString Success = "Conversion terminée avec SUCCÈS.";

// On Windows the file dialog is the system's own, with no Qt widget in it to look at or type
// into: the end-to-end test under Wine drives it with real input.
#ifdef Q_OS_WIN
#define SKIP_WITH_THE_SYSTEMS_FILE_DIALOG() QSKIP("the system's own file dialog")
#else
#define SKIP_WITH_THE_SYSTEMS_FILE_DIALOG()
#endif

#ifdef Q_OS_WIN
// The system's open dialog of this program, once it shows, found by its title.
HWND SystemsOpenDialog()
{
    HWND Found = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND Window, LPARAM Result) {
            wchar_t Title[256];
            ::GetWindowTextW(Window, Title, 256);
            if (!::IsWindowVisible(Window)
                || QString::fromWCharArray(Title)
                    != "Sélectionner un fichier de sous-titres à convertir...")
                return TRUE;
            *reinterpret_cast<HWND *>(Result) = Window;
            return FALSE;
        },
        LPARAM(&Found));
    return Found;
}

// The names the system's dialog lists: the items of its shell view, as a person reads them.
QStringList ListedNames(HWND Dialog)
{
    HWND List = nullptr;
    ::EnumChildWindows(
        Dialog,
        [](HWND Window, LPARAM Result) {
            wchar_t Class[64];
            ::GetClassNameW(Window, Class, 64);
            if (QString::fromWCharArray(Class) != "SysListView32")
                return TRUE;
            *reinterpret_cast<HWND *>(Result) = Window;
            return FALSE;
        },
        LPARAM(&List));
    QStringList Names;
    const int Count = List ? int(::SendMessageW(List, LVM_GETITEMCOUNT, 0, 0)) : 0;
    for (int Item = 0; Item < Count; ++Item) {
        wchar_t Text[MAX_PATH] = {};
        LVITEMW Row = {};
        Row.iSubItem = 0;
        Row.pszText = Text;
        Row.cchTextMax = MAX_PATH;
        ::SendMessageW(List, LVM_GETITEMTEXTW, Item, LPARAM(&Row));
        Names << QString::fromWCharArray(Text);
    }
    return Names;
}
#endif

#ifdef Q_OS_WIN
// As the system classes the family: a sans-serif (FF_SWISS).
bool IsSansSerif(const QString &Family)
{
    LOGFONTW Font = {};
    Font.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(Font.lfFaceName, reinterpret_cast<const wchar_t *>(Family.utf16()), LF_FACESIZE - 1);
    BYTE Kind = 0xFF;
    const HDC Screen = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(
        Screen, &Font,
        [](const LOGFONTW *Found, const TEXTMETRICW *, DWORD, LPARAM Result) {
            *reinterpret_cast<BYTE *>(Result) = Found->lfPitchAndFamily & 0xF0;
            return 0;
        },
        LPARAM(&Kind), 0);
    ::ReleaseDC(nullptr, Screen);
    return Kind == FF_SWISS;
}

#endif

void TFormMainTest::CancelTheOpenDialog(std::function<void()> Look)
{
#ifdef Q_OS_WIN
    auto *Timer = new QTimer(this);
    connect(Timer, &QTimer::timeout, this, [Timer, Look] {
        if (const HWND Dialog = SystemsOpenDialog()) {
            Timer->stop();
            Timer->deleteLater();
            if (Look)
                Look();
            ::PostMessageW(Dialog, WM_COMMAND, IDCANCEL, 0);
        }
    });
    Timer->start(10);
#else
    WhenShown<QFileDialog>([Look](QFileDialog *Dialog) {
        if (Look)
            Look();
        Dialog->reject();
    });
#endif
}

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

void TFormMainTest::Drop(const QStringList &Files, QWidget *Onto)
{
    QList<QUrl> Urls;
    for (const QString &File : Files)
        Urls << QUrl::fromLocalFile(File);
    DropUrls(Urls, Onto);
}

void TFormMainTest::DropUrls(const QList<QUrl> &Urls, QWidget *Onto)
{
    QMimeData Data;
    Data.setUrls(Urls);
    Onto = Onto ? Onto : FForm->Memo->viewport();
    const QPoint At = Onto->mapTo(FForm.get(), Onto->rect().center());
    QWindow *Window = FForm->windowHandle();
    QDragEnterEvent Enter(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Window, &Enter);
    QVERIFY(Enter.isAccepted());
    QDropEvent Drop(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Window, &Drop);
    QVERIFY(Drop.isAccepted());
    QCoreApplication::sendPostedEvents(FForm.get(), QEvent::MetaCall);
}

void TFormMainTest::SendKey(QWidget *Window, QEvent::Type Type, bool Repeat, quint64 Time)
{
    QKeyEvent Key(Type, Qt::Key_Escape, Qt::NoModifier, QString(), Repeat);
    Key.setTimestamp(Time);
    QCoreApplication::sendEvent(Window->windowHandle(), &Key);
}

void TFormMainTest::initTestCase()
{
#ifndef Q_OS_WIN
    // The user's configuration folder, watched: nothing may be written there.
    static QTemporaryDir Settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Settings.path()));
#endif
    InitializeApplication(*qApp);
}

void TFormMainTest::init()
{
    FOpened.clear();
    FFolder = std::make_unique<QTemporaryDir>();
    FForm = std::make_unique<TFormMain>();
    FForm->show();
    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
}

void TFormMainTest::cleanup()
{
    FForm.reset();
}

// Where the layout puts each widget: the rectangles of the .ui file, read from it.
static QHash<QString, QRect> DesignedGeometry()
{
    QFile Form(SUBLEXA_FORM_UI);
    if (!Form.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", SUBLEXA_FORM_UI);
    QXmlStreamReader Xml(&Form);
    QHash<QString, QRect> Geometry;
    QString Widget;
    while (Xml.readNextStartElement() || !Xml.atEnd()) {
        if (!Xml.isStartElement())
            continue;
        if (Xml.name() == u"widget") {
            Widget = Xml.attributes().value("name").toString();
        } else if (Xml.name() == u"property" && Xml.attributes().value("name") == u"geometry") {
            Xml.readNextStartElement(); // rect
            int Values[4];
            for (int &Value : Values) {
                Xml.readNextStartElement();
                Value = Xml.readElementText().toInt();
            }
            Geometry.insert(Widget, QRect(Values[0], Values[1], Values[2], Values[3]));
        }
    }
    return Geometry;
}

void TFormMainTest::HasItsLayout_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Text");
    auto Row = [](const char *Name, const char *Text = "") {
        QTest::newRow(Name) << Name << QString(Text);
    };
    Row("ButtonOpen", "Sélectionner un fichier de sous-titres à convertir...");
    Row("Memo");
    Row("Label7",
        "Cette application supporte le drag and drop d'un fichier, et peut être quittée par la "
        "touche [Échap].");
    Row("Panel1");
    Row("ImageIcone");
    Row("LabelAppli", "Sublexa");
    Row("LabelVersion", "Donationware - Version 1.0");
    Row("Label5", "Conversion d'un fichier de sous-titres");
    Row("Label6", "au format VTT vers le format SRT (SubRip)");
    Row("Label8", "ou inversement.");
    Row("PanelLogo");
    Row("ImageKorvane");
    Row("Label3", "Aidez-moi en me faisant un don :");
    Row("ImagePayPal");
    Row("Label1", "Si vous avez des questions ou");
    Row("Label2", "des problèmes techniques avec cette application");
    Row("Label4", "n'hésitez pas à m'écrire :");
    Row("LinkLabelEmail");
}

void TFormMainTest::HasItsLayout()
{
    QFETCH(QString, Name);
    QFETCH(QString, Text);
    auto *Widget = FForm->findChild<QWidget *>(Name);
    QVERIFY(Widget);
    static const QHash<QString, QRect> Designed = DesignedGeometry();
    QVERIFY(Designed.contains(Name));
    const QRect Geometry = Designed[Name];
    auto *Label = qobject_cast<QLabel *>(Widget);
    if (Label && !Label->text().isEmpty()) {
        // A label sizes itself to its text, about its designed centre (or its left edge); its
        // line of text stays at the designed top, the box reaching past it as far as the ink.
        QCOMPARE(Label->text().contains("mailto:") ? QString() : Label->text(), Text);
        QCOMPARE(Label->size(), Label->sizeHint());
        QCOMPARE(Label->y() + Label->contentsMargins().top(), Geometry.y());
        if (Label->alignment() & Qt::AlignHCenter)
            QVERIFY(qAbs(Label->geometry().center().x() - Geometry.center().x()) <= 1);
        else
            QCOMPARE(Label->x(), Geometry.x());
    } else if (auto *Button = qobject_cast<QPushButton *>(Widget)) {
        // A button keeps its place and height, and widens only as much as its text needs.
        QCOMPARE(Button->text(), Text);
        QCOMPARE(
            Button->geometry(),
            QRect(Geometry.topLeft(),
                  QSize(qMax(Geometry.width(), Button->sizeHint().width()), Geometry.height())));
    } else {
        QCOMPARE(Widget->geometry(), Geometry);
    }
}

// The sum of how much each pixel differs from its four neighbours: what blurring takes away.
static qint64 Detail(const QImage &Picture)
{
    const QImage Grey = Picture.convertToFormat(QImage::Format_Grayscale8);
    qint64 Sum = 0;
    for (int Y = 1; Y < Grey.height() - 1; ++Y)
        for (int X = 1; X < Grey.width() - 1; ++X) {
            auto At = [&](int DX, int DY) { return int(Grey.constScanLine(Y + DY)[X + DX]); };
            Sum += qAbs(4 * At(0, 0) - At(-1, 0) - At(1, 0) - At(0, -1) - At(0, 1));
        }
    return Sum;
}

// On a denser screen (QT_SCALE_FACTOR: a run at 125, 150 and 200 %, tests/CMakeLists.txt) the
// pictures come from pictures of that density: sharper, as shown, than the 1x ones blown up.
void TFormMainTest::DrawsPicturesForTheScreen()
{
    const qreal Density = FForm->devicePixelRatioF();
    if (Density == 1)
        QSKIP("for the runs on denser screens");
    for (QLabel *Picture : {FForm->ImageIcone, FForm->ImageKorvane, FForm->ImagePayPal})
        QCOMPARE(Picture->pixmap().devicePixelRatio(), Density);
    for (QLabel *Picture : {FForm->ImageKorvane, FForm->ImagePayPal}) {
        const QImage Shown = Picture->grab().toImage();
        const QImage BlownUp
            = BuiltInPicture(Picture == FForm->ImageKorvane ? "logo" : "paypal", Picture->size())
                  .toImage()
                  .scaled(Shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY2(Detail(Shown) > Detail(BlownUp) * 11 / 10,
                 qPrintable(QString("%1: %2 against %3")
                                .arg(Picture->objectName())
                                .arg(Detail(Shown))
                                .arg(Detail(BlownUp))));
    }
    // A 1366 x 768 laptop screen at 125 %, with a taskbar.
    if (Density == 1.25)
        QVERIFY(FForm->frameGeometry().width() * Density <= 1366
                && FForm->frameGeometry().height() * Density <= 768 - 48);
}

// A screen reader names what has no text of its own.
void TFormMainTest::NamesItsPicturesAndLink()
{
    for (QWidget *Widget : QList<QWidget *> {FForm->ImageIcone, FForm->ImageKorvane,
                                             FForm->ImagePayPal, FForm->LinkLabelEmail})
        QVERIFY2(!Widget->accessibleName().isEmpty(), qPrintable(Widget->objectName()));
    QCOMPARE(FForm->ImagePayPal->accessibleName(), QString("Faire un don avec PayPal"));
}

void TFormMainTest::IsAFixedWindow()
{
    QCOMPARE(FForm->windowTitle(), QString("Sublexa"));
    QCOMPARE(FForm->size(), DesignedGeometry()["TFormMain"].size());
    QCOMPARE(FForm->minimumSize(), FForm->maximumSize());
    QVERIFY(
        !(FForm->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(FForm->font().family(), QString("Tahoma"));
#ifdef Q_OS_WIN
    QCOMPARE(QApplication::style()->name(), QString("windowsvista"));
#endif
#ifdef Q_OS_WIN
    // Windows' own Tahoma; where the system has none (Wine without its fonts), a sans-serif.
    const QString Family = QFontInfo(FForm->Label3->font()).family();
    if (QFontDatabase::hasFamily("Tahoma"))
        QCOMPARE(Family, QString("Tahoma"));
    else
        QVERIFY2(IsSansSerif(Family), qPrintable(Family));
#else
    QCOMPARE(QFontInfo(FForm->font()).family(), QString("Tahoma")); // Wine's, loaded if need be
#endif
    QCOMPARE(FForm->font().pointSize(), 8);
    QCOMPARE(FForm->LabelAppli->font().pointSize(), 24);
    QVERIFY(FForm->Label3->font().bold());
    QCOMPARE(FForm->Memo->toPlainText(), QString()); // "Memo1" is cleared when shown
    // To the nearest pixel of the screen, at 125 % and 150 % too
    QCOMPARE(FForm->ImageIcone->pixmap().deviceIndependentSize().toSize(), QSize(32, 32));
    QCOMPARE(FForm->ImageKorvane->pixmap().deviceIndependentSize().toSize(), QSize(120, 145));
    QCOMPARE(FForm->ImagePayPal->pixmap().deviceIndependentSize().toSize(), QSize(230, 58));
    QCOMPARE(FForm->ImagePayPal->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(FForm->ImageKorvane->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(FForm->focusWidget(), FForm->ButtonOpen); // first in the tab order
    // Centred on the desktop by the program itself (no window manager here).
    const QPoint Offset
        = FForm->frameGeometry().center() - FForm->screen()->availableGeometry().center();
    QVERIFY2(qAbs(Offset.x()) <= 1 && qAbs(Offset.y()) <= 1,
             qPrintable(QString("off centre by %1, %2").arg(Offset.x()).arg(Offset.y())));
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
    CancelTheOpenDialog();
    QTest::mouseClick(FForm->ButtonOpen, Qt::LeftButton);
    QCOMPARE(Log(), QStringList {"Conversion annulée à la demande de l'utilisateur."});
}

// The program has no settings: opening, cancelling and reopening the dialog leaves nothing in
// the registry (Windows) or the user's configuration folder (Linux).
void TFormMainTest::OpenDialogKeepsNothing()
{
#ifdef Q_OS_WIN
    auto Registry = [this] {
        const QString File = QDir::toNativeSeparators(FFolder->filePath("user.reg"));
        QFile::remove(File);
        const TRunResult Result = RunProgram("reg.exe", {"export", "HKCU", File, "/y"}, ".");
        return Result.Status == 0 ? ReadAll(File) : QByteArray("reg export failed");
    };
#else
    const QString Settings = QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).path();
    auto Registry = [Settings] { return EntriesOf(Settings).join(u'\n').toUtf8(); };
#endif
    const QByteArray Before = Registry();
    for (int Time = 0; Time < 2; ++Time) {
        CancelTheOpenDialog();
        QTest::mouseClick(FForm->ButtonOpen, Qt::LeftButton);
        QCOMPARE(Log(), QStringList {"Conversion annulée à la demande de l'utilisateur."});
    }
    FForm.reset();
    QCOMPARE(Registry(), Before);
}

#ifdef Q_OS_WIN
// The system's dialog starts where Windows starts a program's first one, the user's documents,
// never in the program's own folder, which the Start menu's shortcut makes the current one.
void TFormMainTest::OpenDialogStartsInTheDocuments()
{
    const QString Key
        = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    const QString Documents = QDir::toNativeSeparators(FFolder->filePath("Documents"));
    QVERIFY(QDir().mkpath(Documents));
    WriteAll(Documents + "\\in-the-documents.srt", SimpleSrt);
    const QString Program = FFolder->filePath("Program");
    QVERIFY(QDir().mkpath(Program));
    WriteAll(Program + "/in-the-program.srt", SimpleSrt);
    QCOMPARE(RunProgram(
                 "reg.exe",
                 {"add", Key, "/v", "Personal", "/t", "REG_EXPAND_SZ", "/d", Documents, "/f"}, ".")
                 .Status,
             0);
    const QString Current = QDir::currentPath();
    QVERIFY(QDir::setCurrent(Program));
    QStringList Listed;
    CancelTheOpenDialog(
        [&] { QTRY_VERIFY(!(Listed = ListedNames(SystemsOpenDialog())).isEmpty()); });
    QTest::mouseClick(FForm->ButtonOpen, Qt::LeftButton);
    QDir::setCurrent(Current);
    RunProgram("reg.exe",
               {"add", Key, "/v", "Personal", "/t", "REG_EXPAND_SZ", "/d",
                "%USERPROFILE%\\Documents", "/f"},
               ".");
    QVERIFY2(Listed.filter("in-the-documents").size() == 1, qPrintable(Listed.join(", ")));
    QVERIFY(Listed.filter("in-the-program").isEmpty());
}
#endif

void TFormMainTest::OpenButtonConverts()
{
    SKIP_WITH_THE_SYSTEMS_FILE_DIALOG();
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
    QCOMPARE(Log().first(), "Fichier source : " + QDir::toNativeSeparators(Folder + "/a.vtt"));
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
             << Dialog->cancelButtonText() << QString::number(!Dialog->windowIcon().isNull());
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
                          "Annuler", "1"}));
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

void TFormMainTest::AsksToReadTimeFieldsAsPlayers_data()
{
    QTest::addColumn<QString>("Answer");
    QTest::newRow("Enter: the default cancels") << "Enter";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("Convertir clicked") << "Convertir";
}

// A file that players read but whose fields are malformed: the question, modal and centred;
// nothing is written unless « Convertir » is chosen, then the run is made with the repairs.
void TFormMainTest::AsksToReadTimeFieldsAsPlayers()
{
    QFETCH(QString, Answer);
    WriteAll(Path("a.srt"), "1\n00:00:01.000 --> 00:00:02,000\nA\n");
    QStringList Seen;
    QPoint Offset;
    WhenShown<QMessageBox>([&](QMessageBox *Box) {
        Seen << Box->text();
        for (QAbstractButton *Button : Box->buttons())
            Seen << Button->text();
        Seen << Box->defaultButton()->text();
        Offset = Box->frameGeometry().center() - Box->screen()->availableGeometry().center();
        if (Answer == "Convertir")
            QTest::mouseClick(Box->buttons().first(), Qt::LeftButton);
        else
            QTest::keyClick(Box, Answer == "Enter" ? Qt::Key_Return : Qt::Key_Escape);
    });
    Drop({Path("a.srt")});
    QCOMPARE(Seen,
             QStringList({"Ces champs de temps ne suivent pas le format SubRip (.srt), mais les "
                          "lecteurs les lisent. Convertir en les lisant comme eux ?",
                          "Convertir", "Annuler", "Annuler"}));
    QVERIFY2(qAbs(Offset.x()) <= 2 && qAbs(Offset.y()) <= 2,
             qPrintable(QString("off centre by %1, %2").arg(Offset.x()).arg(Offset.y())));
    if (Answer == "Convertir") {
        QVERIFY(Log().contains("Ligne 2 : « 00:00:01.000 » est lu « 00:00:01,000 »."));
        QCOMPARE(Log().last(),
                 QString("Conversion terminée avec SUCCÈS (1 champ de temps "
                         "corrigé)."));
        QCOMPARE(ReadAll(Path("a.vtt")),
                 QByteArray("WEBVTT\r\n\r\n1\r\n00:00:01.000 --> 00:00:02.000\r\nA\r\n"));
    } else {
        QVERIFY(!QFile::exists(Path("a.vtt")));
        QVERIFY(FForm->isVisible());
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
    WhenShown<QMessageBox>([](QMessageBox *Box) { Box->reject(); }); // not read as players do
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

void TFormMainTest::DropsAnywhereOnTheWindow_data()
{
    QTest::addColumn<QString>("Onto");
    for (const char *Name : {"Memo", "MemoScrollBar", "ButtonOpen", "Label7", "Panel1",
                             "LabelAppli", "ImageKorvane", "ImagePayPal", "LinkLabelEmail"})
        QTest::newRow(Name) << Name;
}

// The log covers most of the window: a file dropped there, or on any other part, is converted.
void TFormMainTest::DropsAnywhereOnTheWindow()
{
    QFETCH(QString, Onto);
    QWidget *Widget = Onto == "Memo" ? FForm->Memo->viewport()
        : Onto == "MemoScrollBar"    ? FForm->Memo->verticalScrollBar()
                                     : FForm->findChild<QWidget *>(Onto);
    QVERIFY(Widget);
    WriteAll(Path("a.vtt"), SimpleVtt);
    Drop({Path("a.vtt")}, Widget);
    QCOMPARE(Log().size(), 10);
    QCOMPARE(Log().first(), "Fichier source : " + Path("a.vtt"));
    QCOMPARE(Log().last(), Success);
    QCOMPARE(ReadAll(Path("a.srt")), SimpleSrt);
}

// A text dragged over the log is not pasted into it, nor taken by the window.
void TFormMainTest::NeverTakesADroppedText()
{
    QMimeData Data;
    Data.setText("file:///etc/passwd");
    const QPoint At = FForm->Memo->viewport()->mapTo(FForm.get(), QPoint(50, 50));
    QDragEnterEvent Enter(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(FForm->windowHandle(), &Enter);
    QVERIFY(!Enter.isAccepted());
    QDropEvent Drop(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(FForm->windowHandle(), &Drop);
    QCOMPARE(FForm->Memo->toPlainText(), QString());
}

#ifdef Q_OS_UNIX
// An old archive's Latin-1 name (byte E9) comes in a drop percent-encoded: that very file is
// converted, not the one its bytes would name if read as UTF-8.
void TFormMainTest::DropsANameThatIsNotUtf8()
{
    const TLatin1Names Names(FFolder->path(), SimpleVtt);
    DropUrls(
        {QUrl::fromEncoded("file://" + Names.Folder().toPercentEncoding("/") + "%E9pisode.vtt")});
    QCOMPARE(Log().last(), Success);
    QCOMPARE(Names.Output(), SimpleSrt);
    QVERIFY(!Names.DecoyConverted());
}
#endif

void TFormMainTest::HeldEscapeClosesOnlyTheDialog_data()
{
    QTest::addColumn<QString>("Dialog");
    QTest::addColumn<bool>("Busy");
    // Idle, the repeats of a held key come flagged; busy, X11 repeats come as a release and a
    // press of one same time that nothing marks.
    QTest::newRow("name prompt, idle") << "prompt" << false;
    QTest::newRow("name prompt, busy") << "prompt" << true;
    QTest::newRow("file dialog, idle") << "file" << false;
    QTest::newRow("file dialog, busy") << "file" << true;
}

// Escape held down in a dialog: its press closes the dialog, its repeats and its release then
// reach the window, which stays open and tells that the run was cancelled.
void TFormMainTest::HeldEscapeClosesOnlyTheDialog()
{
    QFETCH(QString, Dialog);
    QFETCH(bool, Busy);
    WriteAll(Path("a.vtt"), SimpleVtt);
    WriteAll(Path("a.srt"), "old");
    quint64 Time = 1000;
    auto PressInDialog = [&](QDialog *Shown) {
        QVERIFY(Shown->focusWidget());
        SendKey(Shown, QEvent::KeyPress, false, Time);
    };
    if (Dialog == "prompt") {
        WhenShown<QInputDialog>(PressInDialog);
        Drop({Path("a.vtt")});
    } else {
        SKIP_WITH_THE_SYSTEMS_FILE_DIALOG();
        WhenShown<QFileDialog>(PressInDialog);
        QTest::mouseClick(FForm->ButtonOpen, Qt::LeftButton);
    }
    QVERIFY(!QApplication::activeModalWidget());
    FForm->activateWindow(); // as the window manager does when the dialog is gone
    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
    for (int Repeat = 0; Repeat < 20; ++Repeat) {
        Time += 40;
        if (Busy)
            SendKey(FForm.get(), QEvent::KeyRelease, false, Time);
        SendKey(FForm.get(), QEvent::KeyPress, !Busy, Time);
    }
    SendKey(FForm.get(), QEvent::KeyRelease, false, Time + 30);
    QVERIFY(FForm->isVisible());
    QCOMPARE(Log().last(), QString("Conversion annulée à la demande de l'utilisateur."));
    // A press and release of its own then closes the window.
    SendKey(FForm.get(), QEvent::KeyPress, false, Time + 500);
    SendKey(FForm.get(), QEvent::KeyRelease, false, Time + 600);
    QVERIFY(!FForm->isVisible());
}

// Nothing of one intake is kept for the next: folder, file name, filter, history; and no
// completion pop-up stays over the log after a name was typed.
void TFormMainTest::OpenDialogStartsAfresh()
{
    SKIP_WITH_THE_SYSTEMS_FILE_DIALOG();
    WriteAll(Path("a.vtt"), SimpleVtt);
    WhenShown<QFileDialog>([this](QFileDialog *Dialog) {
        // The folder reached, the filter changed, then the name typed on the keyboard, into
        // the focused name field; Enter, until the dialog closes, as a person would press it
        // again after it took a completion.
        Dialog->setDirectory(FFolder->path());
        Dialog->selectNameFilter(".vtt (*.vtt)");
        QVERIFY(QTest::qWaitForWindowActive(Dialog));
        for (char C : QByteArray("a.vtt"))
            QTest::keyClick(Dialog->windowHandle(), C);
        for (int Tries = 0; Tries < 5 && Dialog->isVisible(); ++Tries)
            QTest::keyClick(QApplication::focusWindow(), Qt::Key_Return);
    });
    QTest::mouseClick(FForm->ButtonOpen, Qt::LeftButton);
    QCOMPARE(Log().last(), Success);
    for (QWidget *Widget : QApplication::topLevelWidgets())
        QVERIFY2(Widget == FForm.get() || !Widget->isVisible(), Widget->metaObject()->className());

    QStringList Seen;
    WhenShown<QFileDialog>([&](QFileDialog *Dialog) {
        Seen << Dialog->directory().path() << Dialog->findChild<QLineEdit *>("fileNameEdit")->text()
             << Dialog->selectedNameFilter()
             << QString::number(Dialog->history().contains(FFolder->path()));
        Dialog->reject();
    });
    QTest::mouseClick(FForm->ButtonOpen, Qt::LeftButton);
    QCOMPARE(Seen, QStringList({QDir::currentPath(), "", "Tous les fichiers (*)", "0"}));
}

// "Tous les fichiers" lists names without a dot too.
void TFormMainTest::OpenDialogShowsEveryFile()
{
    SKIP_WITH_THE_SYSTEMS_FILE_DIALOG();
    WriteAll(Path("README"), "x");
    WriteAll(Path("a.vtt"), SimpleVtt);
    QStringList Listed;
    WhenShown<QFileDialog>([&](QFileDialog *Dialog) {
        Dialog->setDirectory(FFolder->path());
        auto *View = Dialog->findChild<QListView *>("listView");
        QTRY_COMPARE(View->model()->rowCount(View->rootIndex()), 2);
        for (int Row = 0; Row < 2; ++Row)
            Listed << View->model()->index(Row, 0, View->rootIndex()).data().toString();
        Dialog->reject();
    });
    QTest::mouseClick(FForm->ButtonOpen, Qt::LeftButton);
    Listed.sort();
    QCOMPARE(Listed, QStringList({"README", "a.vtt"}));
}

// Qt's own texts are French too, whatever the system's language.
void TFormMainTest::SpeaksFrench()
{
    SKIP_WITH_THE_SYSTEMS_FILE_DIALOG();
    QStringList Seen;
    WhenShown<QFileDialog>([&](QFileDialog *Dialog) {
        Seen << Dialog->findChild<QLabel *>("lookInLabel")->text()
             << Dialog->findChild<QLabel *>("fileNameLabel")->text();
        auto *Buttons = Dialog->findChild<QDialogButtonBox *>("buttonBox");
        Seen << Buttons->button(QDialogButtonBox::Cancel)->text()
             << QString::number(!Dialog->windowIcon().isNull());
        Dialog->reject();
    });
    QTest::mouseClick(FForm->ButtonOpen, Qt::LeftButton);
    QCOMPARE(Seen, QStringList({"Voir dans :", "&Nom de fichier :", "Annuler", "1"}));
}

// Tab moves on from the log as from any control, in the window's order, round to the e-mail
// link, where Enter writes an e-mail.
void TFormMainTest::TabMovesThroughTheControls()
{
    QDesktopServices::setUrlHandler("mailto", this, "OpenUrl");
    QStringList Focus {FForm->focusWidget()->objectName()};
    for (int I = 0; I < 3; ++I) {
        QTest::keyClick(FForm->windowHandle(), Qt::Key_Tab);
        Focus << FForm->focusWidget()->objectName();
    }
    QTest::keyClick(FForm->windowHandle(), Qt::Key_Tab);
    QTest::keyClick(FForm->windowHandle(), Qt::Key_Tab);
    QTest::keyClick(FForm->windowHandle(), Qt::Key_Return);
    QDesktopServices::unsetUrlHandler("mailto");
    QCOMPARE(Focus, QStringList({"ButtonOpen", "Memo", "LinkLabelEmail", "ButtonOpen"}));
    QCOMPARE(FForm->Memo->toPlainText(), QString());
    QCOMPARE(FOpened, QStringList {"mailto:contact@example.com"});
}

// In a wider font than the one it is laid out for (Tahoma missing), every text still shows whole.
void TFormMainTest::NeverClipsText()
{
    QFont Wide("DejaVu Sans");
    Wide.setPointSize(9);
    for (QWidget *Widget : FForm->findChildren<QWidget *>())
        if (Widget->font().family() == "Tahoma") {
            QFont Font = Widget->font();
            Font.setFamily("DejaVu Sans");
            Widget->setFont(Font);
        }
    FForm->setFont(Wide);
    QCOMPARE(QFontInfo(FForm->ButtonOpen->font()).family(), QString("DejaVu Sans"));
    QList<QWidget *> Texts {FForm->ButtonOpen};
    for (QLabel *Label : FForm->findChildren<QLabel *>())
        if (Label->pixmap().isNull())
            Texts << Label;
    for (QWidget *Widget : Texts) {
        const QString Name = Widget->objectName();
        QVERIFY2(Widget->width() >= Widget->sizeHint().width(), qPrintable(Name));
        QVERIFY2(Widget->parentWidget()->rect().contains(Widget->geometry()), qPrintable(Name));
    }
}

void TFormMainTest::DrawsEveryLetterWhole_data()
{
    QTest::addColumn<QString>("Name");
    for (const char *Name :
         {"ButtonOpen", "Label7", "LabelAppli", "LabelVersion", "Label5", "Label6", "Label8",
          "Label3", "Label1", "Label2", "Label4", "LinkLabelEmail", "NamePrompt"})
        QTest::newRow(Name) << Name;
}

// Every text drawn whole, accents and descenders included: the widget is drawn again, as it is,
// in the middle of a canvas with room to spare on every side; ink there outside the widget's
// place is ink the window cuts off. The widget as grabbed must hold the same ink as the middle.
void TFormMainTest::DrawsEveryLetterWhole()
{
    QFETCH(QString, Name);
    std::unique_ptr<QInputDialog> Prompt;
    QWidget *Widget = FForm->findChild<QWidget *>(Name);
    if (Name == "NamePrompt") {
        Prompt = std::make_unique<QInputDialog>(FForm.get());
        Prompt->setLabelText("Saisissez un nouveau nom SANS extension :");
        Prompt->show();
        Widget = Prompt->findChild<QLabel *>();
    }
    QVERIFY(Widget);
    const int Room = 8;
    const qreal Density = Widget->devicePixelRatioF();
    const QImage Grabbed = Widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The ground is the colour of most of the grabbed pixels; ink is every pixel of another.
    QHash<QRgb, int> Colours;
    for (int Y = 0; Y < Grabbed.height(); ++Y)
        for (int X = 0; X < Grabbed.width(); ++X)
            ++Colours[Grabbed.pixel(X, Y)];
    QRgb Ground = 0;
    for (auto It = Colours.cbegin(); It != Colours.cend(); ++It)
        if (It.value() > Colours.value(Ground))
            Ground = It.key();
    auto Ink = [Ground](const QImage &Image, const QRect &Inside, bool Outside) {
        int Count = 0;
        for (int Y = 0; Y < Image.height(); ++Y)
            for (int X = 0; X < Image.width(); ++X)
                if (Inside.contains(X, Y) != Outside && Image.pixel(X, Y) != Ground)
                    ++Count;
        return Count;
    };
    // The text alone, without the button's bevel: drawn as the style draws a button's label.
    auto Draw = [&](QSize Size, QPoint At) {
        QImage Canvas((QSizeF(Size) * Density).toSize(), QImage::Format_RGB32);
        Canvas.setDevicePixelRatio(Density);
        Canvas.fill(Ground);
        QPainter Painter(&Canvas);
        if (auto *Button = qobject_cast<QPushButton *>(Widget)) {
            Painter.setFont(Button->font());
            Button->style()->drawItemText(&Painter, QRect(At, Button->size()),
                                          Qt::AlignCenter | Qt::TextShowMnemonic, Button->palette(),
                                          true, Button->text(), QPalette::ButtonText);
        } else {
            auto *Label = qobject_cast<QLabel *>(Widget);
            QLabel Twin;
            Twin.setAttribute(Qt::WA_DontShowOnScreen);
            Twin.setFont(Label->font());
            Twin.setTextFormat(Label->textFormat());
            Twin.setText(Label->text());
            Twin.setAlignment(Label->alignment());
            Twin.setWordWrap(Label->wordWrap());
            Twin.setStyleSheet(Label->styleSheet());
            Twin.setAutoFillBackground(false);
            Twin.setAttribute(Qt::WA_NoSystemBackground);
            const QMargins Margins = Label->contentsMargins();
            Twin.setContentsMargins(Margins
                                    + QMargins(At.x(), At.y(),
                                               Size.width() - At.x() - Label->width(),
                                               Size.height() - At.y() - Label->height()));
            Twin.resize(Size);
            Twin.render(&Painter, {}, {}, QWidget::DrawChildren);
        }
        return Canvas;
    };
    const QSize Size = Widget->size();
    const QImage Spacious = Draw(Size + QSize(2 * Room, 2 * Room), {Room, Room});
    const QRect Place((QPointF(Room, Room) * Density).toPoint(), (QSizeF(Size) * Density).toSize());
    const int Cut = Ink(Spacious, Place, true);
    if (Cut) {
        Spacious.save(QDir::temp().filePath("uncut-" + Name + ".png"));
        Grabbed.save(QDir::temp().filePath("cut-" + Name + ".png"));
    }
    // The drawing again is the widget's own: the same ink where the widget is (a button's text
    // is drawn alone, without its bevel).
    QVERIFY(Ink(Spacious, Place, false) > 0);
    if (!qobject_cast<QPushButton *>(Widget))
        QCOMPARE(Ink(Grabbed, Grabbed.rect(), false), Ink(Spacious, Place, false));
    const QRect Above(0, 0, Spacious.width(), Place.top());
    const QRect Below(0, Place.bottom() + 1, Spacious.width(), Spacious.height());
    QVERIFY2(Cut == 0,
             qPrintable(QString("%1 pixels of ink cut off, %2 above, %3 below, at %4")
                            .arg(Cut)
                            .arg(Ink(Spacious, Above, false))
                            .arg(Ink(Spacious, Below, false))
                            .arg(Density)));
}

QTEST_MAIN(TFormMainTest)
#include "tst_FormMain.moc"
