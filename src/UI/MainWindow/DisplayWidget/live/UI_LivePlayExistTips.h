#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// Notice of the live page when dropped devices cannot be played: the device already plays, or no free
// pane is left. Its two buttons hide it.
class UI_LivePlayExistTips : public QWidget {
    Q_OBJECT
public:
    enum Variant { VariantAlreadyPlaying = 0, VariantNoFreePane = 1 };

    explicit UI_LivePlayExistTips(QWidget* parent = nullptr);
    ~UI_LivePlayExistTips() override;

    // Title and text of the variant; other values change nothing. Does not show the notice.
    void SetUserStyle(int variant);

private:
    void BuildForm();

    QLabel* label_Title = nullptr;
    QPushButton* pushButton_close = nullptr;
    QLabel* label_Line = nullptr;
    QLabel* label_Tips = nullptr;
    QPushButton* pushButton_ok = nullptr;
};
