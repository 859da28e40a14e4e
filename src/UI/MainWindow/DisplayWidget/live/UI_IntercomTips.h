#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// Translucent hint why an intercom attempt failed; hides 5 s after each error.
class UI_IntercomTips : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHideMs = 5000;

    explicit UI_IntercomTips(QWidget* parent = nullptr);
    ~UI_IntercomTips() override;

    // Sets the text of the code (2, 3, 5..10), shows the hint and arms a 5 s hide. Every call arms its
    // own hide; an earlier one can end a later hint.
    void SetCode(int code, QString message);
    void SetError(int errorCode, QString sErrorMsg);  // same as SetCode

    QString Text() const;
    // Text of a code, empty for a code without one.
    static QString CodeText(int code);
};
