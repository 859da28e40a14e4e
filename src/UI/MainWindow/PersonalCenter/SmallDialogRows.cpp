/*
 * Builds the frame, title rows, separators and confirm row that the small dialogs share. The
 * helpers create and name the widgets but leave texts, click handlers and style sheets to the
 * caller. A returned row has no owner until the caller adds it to a layout.
 */
#include "UI/MainWindow/PersonalCenter/SmallDialogRows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Common/IconPathsLogin.h"
#include "Common/IconPathsMain.h"
#include "Common/Translate.h"

// Constructing the grid with the dialog installs it as the dialog's layout, so this may run once,
// on a dialog without a layout.
QGridLayout* MakeDialogGrid(QWidget* dialog, const char* name, const QSize& size, const QSize& minimum) {
    dialog->setWindowTitle(ProgramTitle());
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->resize(size);
    dialog->setMinimumSize(minimum);
    auto* grid = new QGridLayout(dialog);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    return grid;
}

// titleRow must not belong to another layout yet: head takes it over, and grid then takes head.
QLabel* AddHeadOverLine(QGridLayout* grid, QWidget* parent, QHBoxLayout* titleRow, int belowLine) {
    auto* head = new QVBoxLayout();
    head->setSpacing(0);
    head->setContentsMargins(0, 0, 0, belowLine);
    head->addLayout(titleRow);
    auto* line = new QLabel(parent);
    line->setObjectName(QStringLiteral("label_Line"));
    line->setFixedHeight(1);
    head->addWidget(line);
    grid->addLayout(head, 0, 0);
    return line;
}

QHBoxLayout* TitleCloseRow(QLabel* title, QPushButton* close, int spacing) {
    auto* row = new QHBoxLayout();
    auto* closeRow = new QHBoxLayout();
    // A negative value leaves the style's own spacing in place, while 0 is a real setting and
    // closes the gaps.
    if (spacing >= 0) {
        row->setSpacing(spacing);
        closeRow->setSpacing(spacing);
    }
    closeRow->addStretch();
    closeRow->addWidget(close);
    // This stretch and the one inside closeRow share the free width evenly, which keeps the title
    // in the middle although only the right side has a button.
    row->addStretch();
    row->addWidget(title);
    row->addLayout(closeRow);
    return row;
}

QPushButton* MakeLoginCloseButton(QWidget* parent) {
    auto* close = new QPushButton(parent);
    close->setObjectName(QStringLiteral("pushButton_Close"));
    close->setFixedSize(32, 32);
    close->setIcon(QIcon(ICON_LOGINWIN_CLOSE));
    close->setIconSize(QSize(20, 20));
    return close;
}

QHBoxLayout* MakeTitleCloseRow(QWidget* parent, QLabel** title, QPushButton** close) {
    *title = new QLabel(parent);
    (*title)->setObjectName(QStringLiteral("TitleLabel"));
    *close = new QPushButton(parent);
    (*close)->setObjectName(QStringLiteral("CloseButton"));
    (*close)->setIcon(QIcon(ICON_MAIN_CLOSE));
    return TitleCloseRow(*title, *close);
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
