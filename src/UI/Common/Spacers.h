#pragma once

#include <QHBoxLayout>
#include <QSize>
#include <QSpacerItem>
#include <QString>
#include <QWidget>

// Spacers and centred rows of the hand-built forms.
inline QSpacerItem* HSpacer(int w = 40, int h = 20) {
    return new QSpacerItem(w, h, QSizePolicy::Expanding, QSizePolicy::Minimum);
}
inline QSpacerItem* VSpacer(int w = 20, int h = 40) {
    return new QSpacerItem(w, h, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

// A row named name holding widget between two expanding spacers of the given sizes.
inline QHBoxLayout* CentredInRow(const char* name, QWidget* widget, QSize left = QSize(40, 20),
                                 QSize right = QSize(40, 20)) {
    auto* row = new QHBoxLayout();
    row->setObjectName(QString::fromLatin1(name));
    row->addItem(HSpacer(left.width(), left.height()));
    row->addWidget(widget);
    row->addItem(HSpacer(right.width(), right.height()));
    return row;
}
