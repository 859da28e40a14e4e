#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class QWidget;

// The form of the small notice dialogs: a centred "Title" with a "pushButton_Close" on the right, a
// separator "Line", a centred "LabelTips" text and a centred row of 80x32 buttons. The dialog sets the
// texts, styles its buttons and connects them.
struct NoticeDialogForm {
    QLabel* title = nullptr;
    QPushButton* close = nullptr;
    QLabel* line = nullptr;
    QLabel* tips = nullptr;
    QList<QPushButton*> buttons;  // left to right, one for each name given to Build

    // Names and sizes the dialog, lays the form out on it, makes it a frameless application-modal
    // sub-window and styles everything but the buttons; frameStyle styles the dialog itself.
    static NoticeDialogForm Build(QWidget* dialog, const QString& objectName, const QStringList& buttonNames,
                                  const QString& frameStyle);
};
