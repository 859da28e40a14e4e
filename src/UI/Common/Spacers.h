#pragma once

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QSize>
#include <QSpacerItem>
#include <QString>
#include <QWidget>

// Spacers, centred rows and the stacked-page frame of the hand-built forms.
inline QSpacerItem* HSpacer(int w = 40, int h = 20) {
    return new QSpacerItem(w, h, QSizePolicy::Expanding, QSizePolicy::Minimum);
}
inline QSpacerItem* VSpacer(int w = 20, int h = 40) {
    return new QSpacerItem(w, h, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

// A row holding widget between two expanding spacers of the given sizes, named name unless it is null.
// Spacers of 0 x 0 are what addStretch() adds.
inline QHBoxLayout* CentredInRow(const char* name, QWidget* widget, QSize left = QSize(40, 20),
                                 QSize right = QSize(40, 20)) {
    auto* row = new QHBoxLayout();
    if (name) row->setObjectName(QString::fromLatin1(name));
    row->addItem(HSpacer(left.width(), left.height()));
    row->addWidget(widget);
    row->addItem(HSpacer(right.width(), right.height()));
    return row;
}

// The same row without spacing, with the given top and bottom margins and spacers of spacerWidth x 20.
inline QHBoxLayout* CentredRow(QWidget* widget, int top = 0, int bottom = 0, int spacerWidth = 20) {
    auto* row = CentredInRow(nullptr, widget, QSize(spacerWidth, 20), QSize(spacerWidth, 20));
    row->setSpacing(0);
    row->setContentsMargins(0, top, 0, bottom);
    return row;
}

// Names the form and gives it its default size and title, then fills it with one stacked widget
// ("stackedWidget") in a grid ("gridLayout_2"); the caller adds the pages.
inline QStackedWidget* StackedForm(QWidget* form, const char* name, QSize size, const QString& title) {
    form->setObjectName(QString::fromLatin1(name));
    form->resize(size);
    form->setWindowTitle(title);
    auto* outer = new QGridLayout(form);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    auto* stack = new QStackedWidget(form);
    stack->setObjectName(QStringLiteral("stackedWidget"));
    outer->addWidget(stack, 0, 0);
    return stack;
}
