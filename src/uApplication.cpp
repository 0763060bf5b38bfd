#include "uApplication.h"
#include "uMessages.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Where packages of Wine's fonts put Tahoma (Debian's fonts-wine, then other distributions').
const char *const TahomaFolders[] = {"/usr/share/wine/fonts", "/usr/share/fonts/wine-tahoma-fonts",
                                     "/usr/lib/wine/fonts"};

void LoadTahoma()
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

} // namespace

void InitializeApplication(QApplication &Application)
{
    Application.setApplicationName(SApplicationTitle);
    auto *Translator = new QTranslator(&Application);
    if (Translator->load(QStringLiteral("qtbase_fr"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        Application.installTranslator(Translator);
    QIcon Icon;
    for (int Size : {32, 256})
        Icon.addFile(QStringLiteral(":/images/icon-%1.png").arg(Size), QSize(Size, Size));
    Application.setWindowIcon(Icon);
    LoadTahoma();
}
