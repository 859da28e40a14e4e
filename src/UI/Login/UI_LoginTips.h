#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;

// Error toast of the login window: an icon and one line of text under the login card, hidden again
// four ticks of one second after the latest tip.
class UI_LoginTips : public QWidget {
    Q_OBJECT
public:
    explicit UI_LoginTips(QWidget* parent = nullptr);

    // Shows the tip of the type (0..6); any other type keeps the previous text. Restarts the countdown.
    void SetTipsType(int type, bool hidden);
    // The text that replaces %1 in tip type 3.
    void SetTipsArg(const QString& arg);

    int tickCount() const { return m_ticks; }
    QTimer* hideTimer() { return &m_hideTimer; }

    static constexpr int kTickMs = 1000;

public slots:
    // One tick of the hide timer; the fourth hides the toast.
    void slot_HideTick();

private:
    void BuildForm();

    QLabel* label = nullptr;
    QLabel* label_text = nullptr;
    QTimer m_hideTimer;
    int m_ticks = 0;
    QString m_arg;
};
