#pragma once

#include <QHBoxLayout>

class QWidget;

// A row holding widget between two expanding spacers of spacerWidth x 20, with no spacing and the given
// top and bottom margins.
QHBoxLayout* CentredRow(QWidget* widget, int top = 0, int bottom = 0, int spacerWidth = 20);
