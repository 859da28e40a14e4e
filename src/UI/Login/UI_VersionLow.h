#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// Shown when the cloud refuses a login because the client is too old: offers the download page and an
// OK button. Closing only hides it.
class UI_VersionLow : public QWidget {
    Q_OBJECT
public:
    explicit UI_VersionLow(QWidget* parent = nullptr);
    ~UI_VersionLow() override;

private:
    QLabel* m_title = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_line = nullptr;
    QLabel* m_tips = nullptr;
    QPushButton* m_no = nullptr;
    QPushButton* m_yes = nullptr;
};
