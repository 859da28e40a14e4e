#pragma once

#include <QWidget>

class QKeyEvent;
class QLabel;
class QTimer;

// Translucent hint "Press ESC to exit fullscreen" over a page in full screen. Hides itself 5 s after it
// was last shown; Esc asks the page to leave full screen.
class UI_FullScreenTips : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHideMs = 5000;

    explicit UI_FullScreenTips(QWidget* parent = nullptr);
    ~UI_FullScreenTips() override;

    // (Re)starts the hide timer and shows the hint; the page centres it afterwards.
    void ShowTips();
    // Stops the hide timer and hides the hint.
    void HideTips();

    bool IsHideTimerActive() const;

signals:
    void sig_FullScreen(bool bfull);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnHideTimeout();

    QLabel* m_pLabel = nullptr;
    QTimer* m_pHideTimer = nullptr;
};
