#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// "No updates available": the answer of an upgrade check that found nothing newer.
class UI_UpgradeNotFound : public QWidget {
    Q_OBJECT
public:
    explicit UI_UpgradeNotFound(QWidget* parent = nullptr);
    ~UI_UpgradeNotFound() override;

private:
    void InitUi();

    QLabel* TitleLabel = nullptr;
    QLabel* LineLabel = nullptr;
    QLabel* NotFonudTipLabel = nullptr;
    QPushButton* CloseButton = nullptr;
    QPushButton* ConfirmButton = nullptr;
};
