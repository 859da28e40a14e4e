#pragma once

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// Rows shared by the small confirmation dialogs of the personal centre.

// The title centred after a spacer, then a nested row with a spacer and the main window's close button
// "CloseButton". The title is "TitleLabel".
QHBoxLayout* MakeTitleCloseRow(QWidget* parent, QLabel** title, QPushButton** close);

// The separator "LineLabel", fixed width x 1.
QLabel* MakeLineLabel(QWidget* parent, int width);

// "ConfirmButton" centred between spacers, at least 64 x 40.
QHBoxLayout* MakeConfirmRow(QWidget* parent, QPushButton** confirm);
