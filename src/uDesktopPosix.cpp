#include "uDesktop.h"
#include "uMessages.h"
#include "uSubtitleFormat.h"

#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QSettings>

namespace {

// Where packages of Wine's fonts put Tahoma (Debian's fonts-wine, then other distributions').
// clang-format off
const char *const TahomaFolders[] = {"/usr/share/wine/fonts", "/usr/share/fonts/wine-tahoma-fonts",
                                     "/usr/lib/wine/fonts"};
// clang-format on

} // namespace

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
