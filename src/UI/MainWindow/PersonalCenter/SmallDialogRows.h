#pragma once

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSize;
class QWidget;

// Frames and rows shared by the dialogs of the personal centre.

// Names the dialog, gives it the program's title, its size and minimum size, and lays it out in a grid
// without spacing or margins.
QGridLayout* MakeDialogGrid(QWidget* dialog, const char* name, const QSize& size, const QSize& minimum);

// The head in row 0 of grid: titleRow over the 1 px separator "label_Line", without spacing; belowLine
// is the gap under the separator.
QLabel* AddHeadOverLine(QGridLayout* grid, QWidget* parent, QHBoxLayout* titleRow, int belowLine = 0);

// The title centred after a stretch, then a nested row with a stretch and the close button. A spacing
// that is not negative is that of both rows.
QHBoxLayout* TitleCloseRow(QLabel* title, QPushButton* close, int spacing = -1);

// The 32 x 32 "pushButton_Close" with the 20 x 20 close icon of the login dialogs.
QPushButton* MakeLoginCloseButton(QWidget* parent);

// TitleCloseRow with "TitleLabel" and the main window's close button "CloseButton".
QHBoxLayout* MakeTitleCloseRow(QWidget* parent, QLabel** title, QPushButton** close);

// The separator "LineLabel", fixed width x 1.
QLabel* MakeLineLabel(QWidget* parent, int width);

// "ConfirmButton" centred between spacers, at least 64 x 40.
QHBoxLayout* MakeConfirmRow(QWidget* parent, QPushButton** confirm);
