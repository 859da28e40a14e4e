#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// Page of the login window's stack: the QR code of the mobile app's download page, a line of
// explanation and a link back to the password login.
class UI_DownloadApp : public QWidget {
    Q_OBJECT
public:
    explicit UI_DownloadApp(QWidget* parent = nullptr);
    ~UI_DownloadApp() override;

signals:
    void sig_ShowLoginNext();

private:
    QLabel* m_title = nullptr;
    QLabel* m_code = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_loginNext = nullptr;
};
