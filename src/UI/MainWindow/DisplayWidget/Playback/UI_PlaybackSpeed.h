#pragma once

#include <QWidget>

class QPushButton;

// Pop-up column of playback speeds: 16x down to 1/8x for the cloud, 8x to 1x for the storage card.
class UI_PlaybackSpeed : public QWidget {
    Q_OBJECT
public:
    explicit UI_PlaybackSpeed(QWidget* parent = nullptr);
    ~UI_PlaybackSpeed() override;

    // Offers all eight speeds (cloud) or 8x, 4x, 2x and 1x (card).
    void SetCloud(bool bCloud);
    // Emits the speed the source allows for speed, as a click on that button would.
    void SetSpeed(bool bAll, double speed);

    // The button of a speed (16, 8, 4, 2, 1, 0.5, 0.25, 0.125), or null.
    QPushButton* ButtonOf(double speed) const;

signals:
    void sig_ChangeSpeed(double speed);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void InitConnect();

    QPushButton* m_buttons[8] = {};  // btn1 (1/8x) .. btn8 (16x)
};
