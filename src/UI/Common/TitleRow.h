#pragma once

#include <QString>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// The borderless 20 x 20 close button of the dialogs, with the close icon.
QPushButton* MakeCloseButton(QWidget* parent, const QString& objectName);

// A dialog's title row: "label_Title" centred between two spacers and the close button on the right,
// margins 16, 8, 6, 8; the title is at least 24 px high in the application font.
struct CentredTitleRow {
    QHBoxLayout* row = nullptr;
    QLabel* title = nullptr;
    QPushButton* close = nullptr;

    static CentredTitleRow Build(QWidget* parent, const QString& rowName, const QString& closeName);
};

// The 480 x 176 notice frame: the dialog's grid, without spacing or margins, with the centred title row
// (close button "pushButton_close") in row 0.
QGridLayout* BuildNoticeFrame(QWidget* dialog, const QString& titleRowName, QLabel** title, QPushButton** close);

// The notice text row: "label_Tips" between two fixed 22 px spacers.
QHBoxLayout* MakeTipsRow(QWidget* parent, const QString& rowName, QLabel** tips);

// The button row: a 64 x 32 "pushButton_ok" (12 pt, pointing hand) centred, margins 0, 10, 0, 25.
QHBoxLayout* MakeOkRow(QWidget* parent, const QString& rowName, QPushButton** ok);
