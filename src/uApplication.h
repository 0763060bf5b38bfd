#pragma once

#include <QPixmap>

class QApplication;

// What the whole program needs before its window: Qt's own texts in French (file dialog, message
// boxes), whatever the system's language; the application's icon, which every dialog shows; and
// the font the window is laid out for, where the system has it without saying so.
// Each is optional: without it the program still runs.
void InitializeApplication(QApplication &Application);

// A picture built into the program as raw RGBA pixels, of the given size: decoding nothing and
// loading no image plugin, it costs nothing at start. On a screen denser than 1x (125 %, 150 %,
// 200 %) it is drawn from its picture of twice the density, scaled down to the screen's pixels.
QPixmap BuiltInPicture(const QString &Name, QSize Size, qreal DevicePixelRatio = 1);
