/*
 * Centres a widget by giving it equal expanding spacers on both sides; the row is created without
 * a parent, so the caller must add it to a layout.
 */
#include "UI/Login/CentredRow.h"

#include <QHBoxLayout>

QHBoxLayout* CentredRow(QWidget* widget, int top, int bottom, int spacerWidth) {
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, top, 0, bottom);
    row->addItem(new QSpacerItem(spacerWidth, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(widget);
    row->addItem(new QSpacerItem(spacerWidth, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return row;
}
