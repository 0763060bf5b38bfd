#include "uFormMain.h"
#include "uApplication.h"
#include "uErrors.h"
#include "uFileSystem.h"
#include "uMessages.h"
#include "uDesktop.h"
#include "uLabelFit.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QUrl>

namespace {

// The outside addresses, settings of the build.
const QString SContactEmail = QStringLiteral(SUBLEXA_CONTACT_EMAIL);
const QString SWebsite = QStringLiteral(SUBLEXA_WEBSITE);
const QString SDonationPage
    = QStringLiteral("https://www.paypal.com/cgi-bin/webscr?cmd=_s-xclick&hosted_button_id=")
    + QStringLiteral(SUBLEXA_PAYPAL_BUTTON_ID);

constexpr int MaxPromptLength = 255;
constexpr qsizetype MaxLogLineLength = 5000;

// The frame a window has been given, as the system says it now: QWidget keeps the first one it
// was told until the window moves.
QMargins FrameOf(const QWidget *Widget)
{
    return Widget->windowHandle() ? Widget->windowHandle()->frameMargins() : QMargins();
}

// Centres a window, its frame included when the window manager has given it one, on the
// available area of its screen.
void CentreOnScreen(QWidget *Widget)
{
    const QScreen *Screen = Widget->screen() ? Widget->screen() : QGuiApplication::primaryScreen();
    const QMargins Margins = FrameOf(Widget);
    QRect Frame = Widget->geometry().marginsAdded(Margins);
    Frame.moveCenter(Screen->availableGeometry().center());
    // move() places the frame by the one QWidget knows: what it adds, it takes away here.
    const QPoint Client = Frame.topLeft() + QPoint(Margins.left(), Margins.top());
    Widget->move(Client - Widget->geometry().topLeft() + Widget->pos());
}

} // namespace

template<typename THandler> void TFormMain::Guarded(THandler &&Handler)
{
    std::optional<QString> Message;
    try {
        Handler();
        return;
    } catch (...) {
        Message = CurrentExceptionMessage();
    }
    if (!Message)
        return;
    QMessageBox Box(QMessageBox::Critical, SApplicationTitle, *Message, QMessageBox::Ok, this);
    Box.exec();
}

TFormMain::TFormMain(QWidget *Parent) : QWidget(Parent)
{
    setupUi(this);
    FormCreate();
}

TFormMain::~TFormMain() = default;

void TFormMain::FormCreate()
{
    // A fixed dialog border: a title and a close box, no resizing, no minimise or maximise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
    // Laid out for Tahoma; where it is missing (Wine without its fonts), the system's own
    // sans-serif, never a serif fallback.
    QFont Font = font();
    Font.setFamilies(
        {QStringLiteral("Tahoma"), QStringLiteral("MS Shell Dlg 2"), QStringLiteral("Segoe UI")});
    Font.setStyleHint(QFont::SansSerif);
    setFont(Font);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // The whole window takes drops: the log, which would take them as text, leaves them to it.
    setAcceptDrops(true);
    Memo->setAcceptDrops(false);
    Memo->viewport()->setAcceptDrops(false);
    Memo->setTabChangesFocus(true);
    ShowPictures();
    LabelVersion->setText(SVersionLine.arg(QStringLiteral(SUBLEXA_SHORT_VERSION)));
    LinkLabelEmail->setText(
        QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(SContactEmail.toHtmlEscaped()));
    FitTexts();
    FCreated = true;

    // All wiring in one place, but the screen's, which the window has once it is shown.
    connect(ButtonOpen, &QPushButton::clicked, this,
            [this] { Guarded([this] { ButtonOpenClick(); }); });
    connect(LinkLabelEmail, &QLabel::linkActivated, this,
            [this] { Guarded([this] { LinkLabelEmailClick(); }); });
    FFrameWatched = WatchFrame(this, [this] { CentreWithFrame(); });
    // Key preview and the pictures' clicks: a filter on the window's own controls (dialogs,
    // created later, keep their keys).
    for (QWidget *Child : findChildren<QWidget *>())
        Child->installEventFilter(this);
}

// Drawn for the density of the screen the window is on, and again when it moves to a screen of
// another density. Pictures and the text's ink are the screen's own.
void TFormMain::ScreenChanged()
{
    if (devicePixelRatioF() == FDensity)
        return; // drawn for it already
    ShowPictures();
    FitTexts();
}

void TFormMain::ShowPictures()
{
    const qreal Density = FDensity = devicePixelRatioF();
    ImageIcone->setPixmap(QApplication::windowIcon().pixmap(QSize(32, 32), Density));
    ImageKorvane->setPixmap(BuiltInPicture(QStringLiteral("logo"), QSize(120, 145), Density));
    ImagePayPal->setPixmap(BuiltInPicture(QStringLiteral("paypal"), QSize(230, 58), Density));
}

void TFormMain::FitTexts()
{
    FitLabels(this, FDesigned);
    ButtonOpen->resize(qMax(265, ButtonOpen->sizeHint().width()), ButtonOpen->height());
}

void TFormMain::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::FontChange && FCreated)
        FitTexts();
}

void TFormMain::FormShow()
{
    Memo->clear();
}

void TFormMain::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    if (Event->spontaneous())
        return;
    ScreenChanged(); // the screen it shows on is known now
    CentreOnScreen(this);
    connect(windowHandle(), &QWindow::screenChanged, this, &TFormMain::ScreenChanged,
            Qt::UniqueConnection);
    Guarded([this] { FormShow(); });
}

// Placed by the program itself, not left to the window manager: centred before it shows, then
// once more when its frame is known, so that the frame too is centred. Where the system draws the
// frame, that is at the first paint, the window placed as the system places it; where a window
// manager frames it (X11), when the window manager says how wide the frame is, which may come
// after the last paint. Until then Qt may find the frame in the window tree while it is being
// made, one pixel wide.
void TFormMain::CentreWithFrame()
{
    if (FFramed || FrameOf(this).isNull())
        return;
    FFramed = true;
    CentreOnScreen(this);
}

void TFormMain::paintEvent(QPaintEvent *Event)
{
    if (!FFrameWatched)
        CentreWithFrame();
    QWidget::paintEvent(Event);
}

void TFormMain::AddMessage(const QString &Text)
{
    // A quoted source line can be megabytes long, and laying out such a line takes the text
    // view minutes: it shows the start of it and says how much is left out.
    if (Text.size() > MaxLogLineLength)
        Memo->appendPlainText(Text.left(MaxLogLineLength)
                              + SLogLineCut.arg(Text.size() - MaxLogLineLength));
    else
        Memo->appendPlainText(Text);
    // The run holds the event loop: paint now, so that each step shows before the next.
    Memo->viewport()->repaint();
}

bool TFormMain::InputQuery(const QString &Caption, const QString &Prompt, QString &Value)
{
    QInputDialog Dialog(this);
    Dialog.setWindowTitle(Caption);
    Dialog.setLabelText(Prompt);
    Dialog.setOkButtonText(SOk);
    Dialog.setCancelButtonText(SCancel);
    Dialog.setTextValue(Value);
    QLineEdit *Edit = Dialog.findChild<QLineEdit *>();
    Edit->setMaxLength(MaxPromptLength);
    Edit->selectAll();
    Dialog.adjustSize();
    Dialog.winId(); // created now, so that its frame is known where the system tells it first
    CentreOnScreen(&Dialog);
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    Value = Dialog.textValue();
    return true;
}

// Converts FileName; where the run stops at malformed time fields that players read, asks
// whether to read them so, and runs again with the repairs on « Convertir ».
void TFormMain::ConvertFile(const QString &FileName)
{
    RepairTimeFields(false);
    try {
        OpenSubtitleFile(FileName);
        return;
    } catch (const EAbort &) {
        if (!StoppedAtTimeFields() || !AskToRepair())
            throw;
    }
    AddMessage(QString());
    RepairTimeFields(true);
    OpenSubtitleFile(FileName);
}

bool TFormMain::AskToRepair()
{
    QMessageBox Box(QMessageBox::Question, SApplicationTitle,
                    SRepairQuestion.arg(Traits(FSourceSubtitleFileFormat).DisplayName),
                    QMessageBox::NoButton, this);
    QPushButton *Convert = Box.addButton(SConvert, QMessageBox::AcceptRole);
    QPushButton *Cancel = Box.addButton(SCancel, QMessageBox::RejectRole);
    // Nothing is repaired unless asked for: Enter, Escape and the close box cancel.
    Box.setDefaultButton(Cancel);
    Box.setEscapeButton(Cancel);
    // A message box sizes itself as it is shown: centred once it has.
    QTimer::singleShot(0, &Box, [&Box] { CentreOnScreen(&Box); });
    Box.exec();
    return Box.clickedButton() == Convert;
}

void TFormMain::ButtonOpenClick()
{
    Memo->clear();
    const QString FileName = ChooseFileToOpen(this); // set up afresh for each intake
    if (!FileName.isEmpty()) {
        ConvertFile(FileName);
        return;
    }
    AddMessage(SCancelled);
}

void TFormMain::WMDropFiles(qsizetype Count, const QString &FirstName)
{
    Memo->clear();
    if (Count > 1) {
        AddMessage(SDropTooMany.arg(Count));
        Abort();
    }
    ConvertFile(FirstName);
}

void TFormMain::dragEnterEvent(QDragEnterEvent *Event)
{
    const QList<QUrl> Urls = Event->mimeData()->urls();
    if (!Urls.isEmpty() && Urls.first().isLocalFile())
        Event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent *Event)
{
    const QList<QUrl> Urls = Event->mimeData()->urls();
    if (Urls.isEmpty())
        return;
    Event->acceptProposedAction();
    QStringList Files;
    for (const QUrl &Url : Urls)
        Files << LocalFileName(Url);
    // As the shell posts its drop message: the drop ends first, so that the program it came
    // from is not kept waiting while the run, and perhaps its name prompt, goes on.
    QMetaObject::invokeMethod(
        this, [this, Files] { OpenFiles(Files); }, Qt::QueuedConnection);
}

void TFormMain::OpenFiles(const QStringList &Files)
{
    // The whole path, however long.
    Guarded([&] { WMDropFiles(Files.size(), QDir::toNativeSeparators(Files.value(0))); });
}

void TFormMain::FormKeyUp(int Key)
{
    if (Key == Qt::Key_Escape)
        close();
}

void TFormMain::keyPressEvent(QKeyEvent *Event)
{
    if (!focusWidget())
        PreviewKey(Event);
    QWidget::keyPressEvent(Event);
}

void TFormMain::keyReleaseEvent(QKeyEvent *Event)
{
    if (!focusWidget())
        PreviewKey(Event);
    QWidget::keyReleaseEvent(Event);
}

// Key preview: every key of the window, before the control that has the focus.
void TFormMain::PreviewKey(QKeyEvent *Key)
{
    if (!isActiveWindow())
        return;
    if (Key->key() != Qt::Key_Escape) // the only key the window acts on
        return;
    const bool Press = Key->type() == QEvent::KeyPress;
    // Escape closes the window on the release of a press made here. Held down to close a
    // dialog, it goes on arriving here as repeats: flagged, or (on X11, when the program is
    // busy) as a release and a press of one same time, which no hand makes.
    const bool Repeat = Key->isAutoRepeat() || (Press && FEscapeReleasedAt == Key->timestamp());
    if (Repeat)
        return;
    if (Press) {
        FEscapePressed = true;
        return;
    }
    FEscapeReleasedAt = Key->timestamp();
    if (std::exchange(FEscapePressed, false))
        Guarded([&] { FormKeyUp(Key->key()); });
}

bool TFormMain::eventFilter(QObject *Watched, QEvent *Event)
{
    const QEvent::Type Type = Event->type();
    if ((Type == QEvent::KeyPress || Type == QEvent::KeyRelease) && Watched == focusWidget())
        return ChildKey(Watched, static_cast<QKeyEvent *>(Event))
            || QWidget::eventFilter(Watched, Event);
    if (Type == QEvent::FocusIn && Watched == LinkLabelEmail)
        LinkLabelEmailFocusIn(static_cast<QFocusEvent *>(Event)->reason());
    else if (Type == QEvent::MouseButtonRelease
             && (Watched == ImagePayPal || Watched == ImageKorvane))
        PictureMouseUp(static_cast<QWidget *>(Watched), static_cast<QMouseEvent *>(Event));
    return QWidget::eventFilter(Watched, Event);
}

bool TFormMain::ChildKey(QObject *Watched, QKeyEvent *Key)
{
    PreviewKey(Key);
    // One stop for the link label, as for any control: Tab leaves it from its only link.
    if (Watched == LinkLabelEmail && Key->type() == QEvent::KeyPress
        && (Key->key() == Qt::Key_Tab || Key->key() == Qt::Key_Backtab)
        && LinkLabelEmail->hasSelectedText()) {
        focusNextPrevChild(Key->key() == Qt::Key_Tab);
        return true;
    }
    return false;
}

// Reached by Tab, the label shows its link at once, ready for Enter.
void TFormMain::LinkLabelEmailFocusIn(Qt::FocusReason Reason)
{
    if (Reason != Qt::TabFocusReason && Reason != Qt::BacktabFocusReason)
        return;
    QKeyEvent Tab(QEvent::KeyPress, Reason == Qt::TabFocusReason ? Qt::Key_Tab : Qt::Key_Backtab,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(LinkLabelEmail, &Tab);
}

void TFormMain::PictureMouseUp(QWidget *Picture, QMouseEvent *Mouse)
{
    if (Mouse->button() == Qt::LeftButton && Picture->rect().contains(Mouse->position().toPoint()))
        Guarded([&] { Picture == ImagePayPal ? ImagePayPalClick() : ImageKorvaneClick(); });
}

void TFormMain::OpenAddress(const QString &Address)
{
    QDesktopServices::openUrl(QUrl(Address)); // as a shell would: a failure shows nothing
}

void TFormMain::LinkLabelEmailClick()
{
    OpenAddress(QStringLiteral("mailto:") + SContactEmail);
}

void TFormMain::ImagePayPalClick()
{
    OpenAddress(SDonationPage);
}

void TFormMain::ImageKorvaneClick()
{
    OpenAddress(SWebsite);
}
