#pragma once

#include <QMargins>
#include <QSize>
#include <QString>

class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;

// The top of the movable dialogs: a grid layout on the dialog whose row 0 holds a centred
// "label_Title", a borderless "pushButton_Close" on the right and a "label_Line" separator under them.
// The dialog adds its own rows to the grid from row 1 on.
struct DialogTitleBar {
    QGridLayout* grid = nullptr;
    QLabel* title = nullptr;
    QPushButton* close = nullptr;
    QLabel* line = nullptr;

    // Names the dialog and gives it size as its size and minimum size, then builds the grid and row 0.
    // barMargins frame the title and close button, belowLine is the gap under the separator.
    static DialogTitleBar Build(QWidget* dialog, const QString& objectName, const QSize& size,
                                const QMargins& barMargins, int belowLine, const QSize& closeSize);
};
