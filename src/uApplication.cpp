#include "uApplication.h"
#include "uMessages.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QResource>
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

QPixmap BuiltInPicture(const QString &Name, QSize Size)
{
    const QByteArray Pixels
        = QResource(QStringLiteral(":/images/") + Name + QStringLiteral(".rgba")).uncompressedData();
    if (Pixels.size() != 4 * Size.width() * Size.height())
        return {};
    return QPixmap::fromImage(QImage(reinterpret_cast<const uchar *>(Pixels.constData()),
                                     Size.width(), Size.height(), QImage::Format_RGBA8888));
}

void InitializeApplication(QApplication &Application)
{
    Application.setApplicationName(SApplicationTitle);
    auto *Translator = new QTranslator(&Application);
    if (Translator->load(QStringLiteral("qtbase_fr"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        Application.installTranslator(Translator);
    Application.setWindowIcon(QIcon(BuiltInPicture(QStringLiteral("icon-32"), QSize(32, 32))));
    LoadTahoma();
}
