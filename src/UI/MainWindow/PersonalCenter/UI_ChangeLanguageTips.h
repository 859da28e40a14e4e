#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// Confirms a language change, which restarts the program. It closes itself after answering.
class UI_ChangeLanguageTips : public QWidget {
    Q_OBJECT
public:
    explicit UI_ChangeLanguageTips(QWidget* parent = nullptr);
    ~UI_ChangeLanguageTips() override;

signals:
    // true: switch now; false: keep the current language.
    void sig_SwitchLanguage(bool bChange);

private:
    void InitUi();
    void Answer(bool bChange);

    QLabel* Title = nullptr;
    QLabel* Line = nullptr;
    QLabel* LabelTips = nullptr;
    QPushButton* pushButton_Close = nullptr;
    QPushButton* pushButton_No = nullptr;
    QPushButton* pushButton_Yes = nullptr;
};
