#include "uFormMain.h"
#include "uErrors.h"
#include "uFileSystem.h"
#include "uMessages.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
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

void CentreOnScreen(QWidget *Widget)
{
    const QScreen *Screen = Widget->screen() ? Widget->screen() : QGuiApplication::primaryScreen();
    QRect Frame = Widget->frameGeometry();
    Frame.moveCenter(Screen->availableGeometry().center());
    Widget->move(Frame.topLeft());
}

// The file's own name: a URL holds the name's bytes percent-encoded, and toLocalFile() would
// read them as UTF-8, turning a Latin-1 name into another one.
QString LocalFileName(const QUrl &Url)
{
#ifdef Q_OS_WIN
    return Url.toLocalFile(); // names are UTF-16 there
#else
    if (!Url.isLocalFile())
        return Url.toString();
    return DecodeFileName(
        QByteArray::fromPercentEncoding(Url.path(QUrl::FullyEncoded).toLatin1()));
#endif
}

} // namespace

template<typename THandler> void TFormMain::Guarded(THandler &&Handler)
{
    QString Message;
    try {
        Handler();
        return;
    } catch (const EAbort &) {
        return;
    } catch (const Exception &E) {
        Message = E.Message();
    } catch (const std::bad_alloc &) {
        Message = SErrorNoMemory;
    } catch (const std::exception &E) {
        Message = QString::fromLocal8Bit(E.what());
    }
    QMessageBox Box(QMessageBox::Critical, SApplicationTitle, Message, QMessageBox::Ok, this);
    Box.exec();
}

TFormMain::TFormMain(QWidget *Parent) : QWidget(Parent)
{
    setupUi(this);
    FormCreate();
}

TFormMain::~TFormMain()
{
    qApp->removeEventFilter(this);
}

void TFormMain::FormCreate()
{
    // A fixed dialog border: a title and a close box, no resizing, no minimise or maximise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setAcceptDrops(true);
    ImageIcone->setPixmap(windowIcon().pixmap(32, 32));
    LinkLabelEmail->setText(
        QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(SContactEmail.toHtmlEscaped()));
    // Labels size themselves to their text, about the same centre (or left edge).
    for (QLabel *Label : findChildren<QLabel *>()) {
        if (Label->text().isEmpty() && Label != LinkLabelEmail)
            continue; // a picture
        const QRect Designed = Label->geometry();
        Label->adjustSize();
        if (Label->alignment() & Qt::AlignHCenter)
            Label->move(Designed.center().x() - Label->width() / 2, Designed.y());
    }

    // All wiring in one place. The application-wide filter gives key preview and the pictures'
    // clicks.
    connect(ButtonOpen, &QPushButton::clicked, this,
            [this] { Guarded([this] { ButtonOpenClick(); }); });
    connect(LinkLabelEmail, &QLabel::linkActivated, this,
            [this] { Guarded([this] { LinkLabelEmailClick(); }); });
    qApp->installEventFilter(this);
}

void TFormMain::FormShow()
{
    Memo->clear();
}

void TFormMain::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    if (!Event->spontaneous())
        Guarded([this] { FormShow(); });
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
    CentreOnScreen(&Dialog);
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    Value = Dialog.textValue();
    return true;
}

// The dialog is costly to build: built on first use, it does not slow the start.
void TFormMain::CreateFileOpenDialog()
{
    FileOpenDialog = new QFileDialog(this, SOpenDialogTitle);
    FileOpenDialog->setObjectName(QStringLiteral("FileOpenDialog"));
    FileOpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    FileOpenDialog->setFileMode(QFileDialog::AnyFile); // a typed name is taken as it is
    FileOpenDialog->setNameFilters(SOpenDialogFilters);
    FileOpenDialog->selectNameFilter(SOpenDialogFilters[2]);
    FileOpenDialog->setDefaultSuffix(QStringLiteral("vtt"));
}

void TFormMain::ButtonOpenClick()
{
    Memo->clear();
    if (!FileOpenDialog)
        CreateFileOpenDialog();
    if (FileOpenDialog->exec() == QDialog::Accepted && !FileOpenDialog->selectedFiles().isEmpty()) {
        OpenSubtitleFile(FileOpenDialog->selectedFiles().first());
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
    OpenSubtitleFile(FirstName);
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
    OpenFiles(Files);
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

bool TFormMain::eventFilter(QObject *Watched, QEvent *Event)
{
    const QEvent::Type Type = Event->type();
    if (Type == QEvent::KeyPress || Type == QEvent::KeyRelease) {
        // Key preview: a key event of this window goes first to its focus widget (or to the
        // window itself), then bubbles up; it is taken there, once.
        auto *Key = static_cast<QKeyEvent *>(Event);
        QWidget *Receiver = focusWidget() ? focusWidget() : this;
        if (Watched == Receiver && isActiveWindow() && !Key->isAutoRepeat()) {
            if (Type == QEvent::KeyPress) {
                FEscapePressed = Key->key() == Qt::Key_Escape;
            } else if (Key->key() != Qt::Key_Escape || FEscapePressed) {
                // The release of an Escape that closed a dialog arrives here: it does not count.
                FEscapePressed = false;
                Guarded([&] { FormKeyUp(Key->key()); });
            }
        }
    } else if (Type == QEvent::MouseButtonRelease
               && (Watched == ImagePayPal || Watched == ImageKorvane)) {
        auto *Mouse = static_cast<QMouseEvent *>(Event);
        auto *Picture = static_cast<QWidget *>(Watched);
        if (Mouse->button() == Qt::LeftButton
            && Picture->rect().contains(Mouse->position().toPoint()))
            Guarded([&] { Watched == ImagePayPal ? ImagePayPalClick() : ImageKorvaneClick(); });
    }
    return QWidget::eventFilter(Watched, Event);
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
