/*
 * Builds pictures from raw pixels in the program's resources and sets up the application object.
 * The window icon and BuiltInPicture share one raw reader, which gives an empty image for data of
 * the wrong size instead of failing.
 */
#include "uApplication.h"
#include "uDesktop.h"
#include "uMessages.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QResource>
#include <QTranslator>

namespace {

QImage RawPicture(const QString &Name, QSize Size)
{
    const QByteArray Pixels
        = QResource(QStringLiteral(":/images/") + Name + QStringLiteral(".rgba"))
              .uncompressedData();
    if (Pixels.size() != 4 * Size.width() * Size.height())
        return {};
    // QImage only refers to the bytes it is given, and Pixels goes away on return, so the picture
    // needs its own copy.
    return QImage(reinterpret_cast<const uchar *>(Pixels.constData()), Size.width(), Size.height(),
                  QImage::Format_RGBA8888)
        .copy();
}

} // namespace

QPixmap BuiltInPicture(const QString &Name, QSize Size, qreal DevicePixelRatio)
{
    if (DevicePixelRatio <= 1)
        return QPixmap::fromImage(RawPicture(Name, Size));
    const QImage Dense = RawPicture(Name + QStringLiteral("@2x"), 2 * Size);
    // A 32 x 32 picture at a ratio of 1.25 takes 40 x 40 pixels, scaled down from 64 x 64; at 2 it
    // is used unscaled.
    const QSize Pixels = (QSizeF(Size) * DevicePixelRatio).toSize();
    QPixmap Picture
        = QPixmap::fromImage(Pixels == Dense.size() ? Dense
                                                    : Dense.scaled(Pixels, Qt::IgnoreAspectRatio,
                                                                   Qt::SmoothTransformation));
    // Without the ratio, the picture would be laid out larger than Size, by its pixel count.
    Picture.setDevicePixelRatio(DevicePixelRatio);
    return Picture;
}

void InitializeApplication(QApplication &Application)
{
    Application.setApplicationName(SApplicationTitle);
    auto *Translator = new QTranslator(&Application);
    if (Translator->load(QStringLiteral("qtbase_fr"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        Application.installTranslator(Translator);
    QIcon Icon(BuiltInPicture(QStringLiteral("icon-32"), QSize(32, 32)));
    Icon.addPixmap(QPixmap::fromImage(RawPicture(QStringLiteral("icon-32@2x"), QSize(64, 64))));
    Application.setWindowIcon(Icon);
    AddWindowFonts();
}
