#include "uDesktop.h"
#include "uMessages.h"
#include "uSubtitleFormat.h"

#include <QAbstractNativeEventFilter>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSettings>
#include <QWidget>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

// Where packages of Wine's fonts put Tahoma (Debian's fonts-wine, then other distributions').
// clang-format off
const char *const TahomaFolders[] = {"/usr/share/wine/fonts", "/usr/share/fonts/wine-tahoma-fonts",
                                     "/usr/lib/wine/fonts"};
// clang-format on

// The window manager's word on a window's frame: a change of the window's _NET_FRAME_EXTENTS.
// Qt reads the new extents as it takes the event, after this filter: Changed runs after that.
class TFrameWatch : public QObject, public QAbstractNativeEventFilter
{
public:
    TFrameWatch(QWidget *Window, xcb_atom_t FrameExtents, std::function<void()> Changed)
        : QObject(Window), FWindow(Window), FFrameExtents(FrameExtents),
          FChanged(std::move(Changed))
    {
    }

    bool nativeEventFilter(const QByteArray &Type, void *Message, qintptr *) override
    {
        if (Type != "xcb_generic_event_t")
            return false;
        const auto *Event = static_cast<const xcb_generic_event_t *>(Message);
        if ((Event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *Property = static_cast<const xcb_property_notify_event_t *>(Message);
        if (Property->atom == FFrameExtents && Property->window == FWindow->internalWinId())
            QMetaObject::invokeMethod(this, FChanged, Qt::QueuedConnection);
        return false;
    }

private:
    QWidget *FWindow;
    xcb_atom_t FFrameExtents;
    std::function<void()> FChanged;
};

} // namespace

bool WatchFrame(QWidget *Window, std::function<void()> Changed)
{
    auto *X11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *Connection = X11 ? X11->connection() : nullptr;
    if (!Connection)
        return false; // not on X (Qt's offscreen platform answers, with no connection)
    const char Name[] = "_NET_FRAME_EXTENTS";
    xcb_intern_atom_reply_t *Atom = xcb_intern_atom_reply(
        Connection, xcb_intern_atom(Connection, false, sizeof Name - 1, Name), nullptr);
    if (!Atom)
        return false;
    qGuiApp->installNativeEventFilter(new TFrameWatch(Window, Atom->atom, std::move(Changed)));
    std::free(Atom);
    return true;
}

void AddWindowFonts()
{
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
        return;
    for (const char *Folder : TahomaFolders) {
        const QString Regular = QString::fromLatin1(Folder) + QStringLiteral("/tahoma.ttf");
        if (QFontDatabase::addApplicationFont(Regular) < 0)
            continue;
        QFontDatabase::addApplicationFont(QString::fromLatin1(Folder)
                                          + QStringLiteral("/tahomabd.ttf"));
        return;
    }
}

QString ChooseFileToOpen(QWidget *Parent)
{
    // Qt's dialog stores its last folder and history in the settings every Qt program shares
    // (~/.config/QtProject.conf), unasked. This program keeps nothing: its settings are pointed
    // where no file can ever be made.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
    QFileDialog Dialog(Parent, SOpenDialogTitle);
    Dialog.setObjectName(QStringLiteral("FileOpenDialog"));
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    Dialog.setFileMode(QFileDialog::AnyFile); // a typed name is taken as it is
    // "*", as "*.*" would hide the names without a dot
    QStringList Filters;
    for (const TFormatTraits &Format : FormatTraits)
        Filters << Format.DialogFilter;
    Filters << SOpenDialogAll.arg(QStringLiteral("*"));
    Dialog.setNameFilters(Filters);
    Dialog.selectNameFilter(Filters.last());
    Dialog.setDefaultSuffix(Traits(sffVtt).Extension.sliced(1).toString());
    Dialog.setDirectory(QDir::currentPath());
    Dialog.setHistory({});
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(Dialog.selectedFiles().first());
}
