#pragma once

#include <QWidget>

class QLabel;
class QTimer;

// Recording time badge of a video pane: an orange dot and the elapsed time ("mm:ss", "hh:mm:ss" from an
// hour on), counted once a second. The pane places, shows and hides it.
class UI_LiveFlowBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTickMs = 1000;

    explicit UI_LiveFlowBar(QWidget* parent = nullptr);
    ~UI_LiveFlowBar() override;

    // Count from 0: text "00:00", timer started.
    void StartCount();
    // Timer stopped; the text stays.
    void StopCount();
    // true stops the timer, false starts it again from the current count.
    void SetPause(bool bPause);

    int Elapsed() const;
    bool IsCounting() const;
    QString Text() const;

    // Text of an elapsed time in seconds.
    static QString FormatElapsed(int seconds);

public slots:
    // One second more.
    void Tick();

private:
    QLabel* m_pPoint = nullptr;
    QLabel* m_pTime = nullptr;
    QTimer* m_pTimer = nullptr;
    int m_nElapsed = 0;
};
