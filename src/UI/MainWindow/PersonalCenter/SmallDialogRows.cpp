#include "UI/MainWindow/PersonalCenter/SmallDialogRows.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "Common/IconPathsMain.h"

QHBoxLayout* MakeTitleCloseRow(QWidget* parent, QLabel** title, QPushButton** close) {
    auto* row = new QHBoxLayout();
    *title = new QLabel(parent);
    (*title)->setObjectName(QStringLiteral("TitleLabel"));
    *close = new QPushButton(parent);
    (*close)->setObjectName(QStringLiteral("CloseButton"));
    (*close)->setIcon(QIcon(ICON_MAIN_CLOSE));
    auto* closeRow = new QHBoxLayout();
    closeRow->setContentsMargins(0, 0, 0, 0);
    closeRow->addStretch();
    closeRow->addWidget(*close);
    row->addStretch();
    row->addWidget(*title);
    row->addLayout(closeRow);
    return row;
}

QLabel* MakeLineLabel(QWidget* parent, int width) {
    auto* line = new QLabel(parent);
    line->setObjectName(QStringLiteral("LineLabel"));
    line->setFixedSize(width, 1);
    return line;
}

QHBoxLayout* MakeConfirmRow(QWidget* parent, QPushButton** confirm) {
    auto* row = new QHBoxLayout();
    *confirm = new QPushButton(parent);
    (*confirm)->setObjectName(QStringLiteral("ConfirmButton"));
    (*confirm)->setMinimumSize(64, 40);
    row->addStretch();
    row->addWidget(*confirm);
    row->addStretch();
    return row;
}
