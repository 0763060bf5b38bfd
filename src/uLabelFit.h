#pragma once

// Labels fitted to the ink of their text, whatever font and screen density draw it.

#include <QHash>
#include <QRect>

class QLabel;
class QWidget;

// Sizes each label of Window that shows a text to that text, about its designed centre (or left
// edge), a smaller font where the text would not fit its panel, the box grown by what the ink
// reaches beyond the font's line; Designed keeps each label's place as designed, from the first
// fit on.
void FitLabels(QWidget *Window, QHash<const QLabel *, QRect> &Designed);
