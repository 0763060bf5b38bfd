#include "uLabelFit.h"

#include <QImage>
#include <QLabel>
#include <algorithm>
#include <cmath>

namespace {

// How far the ink of a label's one line of text reaches above and below the line the font gives
// it, in whole pixels: the label, its text of the size Text, drawn at the given density with a
// line's room above and below.
QMargins InkOvershoot(QLabel *Label, QSize Text, qreal Density)
{
    const int Room = Label->fontMetrics().height();
    Label->setContentsMargins(0, Room, 0, Room);
    Label->resize(Text.grownBy(Label->contentsMargins()));
    QImage Canvas(QSizeF(QSizeF(Label->size()) * Density).toSize(),
                  QImage::Format_ARGB32_Premultiplied);
    Canvas.setDevicePixelRatio(Density);
    Canvas.fill(Qt::transparent);
    Label->render(&Canvas, {}, {}, QWidget::DrawChildren);
    int Top = Canvas.height(), Bottom = -1;
    for (int Y = 0; Y < Canvas.height(); ++Y) {
        const auto *Row = reinterpret_cast<const QRgb *>(Canvas.constScanLine(Y));
        if (std::any_of(Row, Row + Canvas.width(), [](QRgb Pixel) { return qAlpha(Pixel); })) {
            Top = qMin(Top, Y);
            Bottom = Y;
        }
    }
    if (Bottom < 0)
        return {};
    const int Above = qMax(0, int(std::ceil(Room - Top / Density)));
    const int Below = qMax(0, int(std::ceil((Bottom + 1) / Density - Room - Text.height())));
    return QMargins(0, Above, 0, Below);
}

} // namespace

void FitLabels(QWidget *Window, QHash<const QLabel *, QRect> &Designed)
{
    // Labels size themselves to their text, about the same centre (or left edge). The design is
    // for Tahoma; a wider font makes a label smaller rather than wider than its panel.
    for (QLabel *Label : Window->findChildren<QLabel *>()) {
        if (!Label->pixmap().isNull())
            continue; // a picture
        if (!Designed.contains(Label))
            Designed.insert(Label, Label->geometry());
        const QRect Place = Designed.value(Label);
        const int Room = Label->parentWidget()->width() - 4;
        while (Label->sizeHint().width() > Room && Label->font().pointSizeF() > 6) {
            QFont Smaller = Label->font();
            Smaller.setPointSizeF(Smaller.pointSizeF() - 0.5);
            Label->setFont(Smaller);
        }
        // A label's size is its text's and its margins': the text is laid out once for its font,
        // not again for each margin tried.
        const QSize Text = Label->sizeHint().shrunkBy(Label->contentsMargins());
        // A box one line of the font high holds the font's ascent and descent, but some glyphs
        // reach past them: the accent of "É" in Tahoma as FreeType draws it, unhinted. The box
        // grows by what the ink overshoots, as drawn on this screen, the text staying put.
        const QMargins Overshoot = InkOvershoot(Label, Text, Window->devicePixelRatioF());
        Label->setContentsMargins(Overshoot);
        Label->resize(Text.grownBy(Overshoot));
        const int Left = Label->alignment() & Qt::AlignHCenter
            ? Place.center().x() - Label->width() / 2
            : Place.x();
        Label->move(Left, Place.y() - Overshoot.top());
    }
}
