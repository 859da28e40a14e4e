/*
 * Supplies the layout pieces of small notice dialogs: a title row, a text row and an OK row.
 * BuildNoticeFrame sizes the dialog, installs its grid and places the title row, while the tips
 * and OK rows come back unattached, for the caller to add to a layout. Widgets belong to the given
 * parent at once, whereas a row has no owner until it is added. Texts and connections are left to
 * the caller, who reaches the widgets through the returned pointers.
 */
#include "UI/Common/TitleRow.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "Common/IconPaths.h"

QPushButton* MakeCloseButton(QWidget* parent, const QString& objectName) {
    auto* close = new QPushButton(parent);
    close->setObjectName(objectName);
    close->setFixedSize(20, 20);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("border:none;"));
    close->setIcon(QIcon(ICON_LOGINWIN_CLOSE));
    close->setIconSize(QSize(20, 20));
    return close;
}

CentredTitleRow CentredTitleRow::Build(QWidget* parent, const QString& rowName, const QString& closeName) {
    CentredTitleRow bar;
    bar.row = new QHBoxLayout();
    bar.row->setObjectName(rowName);
    bar.row->setContentsMargins(16, 8, 6, 8);
    bar.row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bar.title = new QLabel(parent);
    bar.title->setObjectName(QStringLiteral("label_Title"));
    bar.title->setMinimumHeight(24);
    bar.title->setFont(QFont(QStringLiteral("微软雅黑")));
    bar.row->addWidget(bar.title);
    bar.row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bar.close = MakeCloseButton(parent, closeName);
    bar.row->addWidget(bar.close);
    return bar;
}

// Needs a dialog without a layout, and title and close must not be null, as both are written
// unchecked. The row struct is a local whose pointers are copied out; the widgets live on with the
// dialog.
QGridLayout* BuildNoticeFrame(QWidget* dialog, const QString& titleRowName, QLabel** title,
                              QPushButton** close) {
    dialog->resize(480, 176);
    dialog->setMinimumSize(480, 176);
    auto* grid = new QGridLayout(dialog);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    const CentredTitleRow top =
        CentredTitleRow::Build(dialog, titleRowName, QStringLiteral("pushButton_close"));
    *title = top.title;
    *close = top.close;
    grid->addLayout(top.row, 0, 0);
    return grid;
}

QHBoxLayout* MakeTipsRow(QWidget* parent, const QString& rowName, QLabel** tips) {
    auto* row = new QHBoxLayout();
    row->setObjectName(rowName);
    // Fixed spacers, unlike the expanding ones of the title and OK rows, keep the inset constant
    // and leave the remaining width to the label.
    row->addItem(new QSpacerItem(22, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    *tips = new QLabel(parent);
    (*tips)->setObjectName(QStringLiteral("label_Tips"));
    (*tips)->setFont(QFont(QStringLiteral("微软雅黑")));
    row->addWidget(*tips);
    row->addItem(new QSpacerItem(22, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    return row;
}

QHBoxLayout* MakeOkRow(QWidget* parent, const QString& rowName, QPushButton** ok) {
    auto* row = new QHBoxLayout();
    row->setObjectName(rowName);
    row->setContentsMargins(0, 10, 0, 25);
    // The button has a fixed size, so the expanding spacers on both sides take up the extra width
    // and keep it centred.
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    *ok = new QPushButton(parent);
    (*ok)->setObjectName(QStringLiteral("pushButton_ok"));
    (*ok)->setFixedSize(64, 32);
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(12);
    (*ok)->setFont(font);
    (*ok)->setCursor(Qt::PointingHandCursor);
    row->addWidget(*ok);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return row;
}
