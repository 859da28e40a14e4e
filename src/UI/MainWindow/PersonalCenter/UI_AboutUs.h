#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The about dialog: logo, version with the start-date tag, copyright line, and the user agreement and
// privacy policy of the signed-in cloud region.
class UI_AboutUs : public QWidget {
    Q_OBJECT
public:
    explicit UI_AboutUs(QWidget* parent = nullptr);
    ~UI_AboutUs() override;

    // The page address under the cloud base of the stored region.
    static QString PageAddress(const QString& path);

private:
    void InitUi();
    void OpenPage(const QString& path);

    QLabel* label_Title = nullptr;
    QLabel* label = nullptr;
    QLabel* label_Icon = nullptr;
    QLabel* label_Version = nullptr;
    QLabel* label_Company = nullptr;
    QPushButton* pushButton_Close = nullptr;
    QPushButton* pushButton_UserAgreement = nullptr;
    QPushButton* pushButton_PrivacyPolicy = nullptr;
};
