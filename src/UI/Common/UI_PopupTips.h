#pragma once

#include <QWidget>

class QLabel;
class QTimer;

// Self-hiding one-line notice (toast). Its user moves it, sets the text and shows it for some seconds;
// a show while the timer still runs neither shows it again nor extends the time.
class UI_PopupTips : public QWidget {
    Q_OBJECT
public:
    explicit UI_PopupTips(QWidget* parent = nullptr);
    ~UI_PopupTips() override;

    void SetText(const QString& text);
    QString Text() const;
    void ShowTips(int seconds);
    // Hides the toast; the timer keeps running.
    void HideTips();

    QTimer* Timer() const { return m_timer; }

public slots:
    void slot_ClosePopupTips();

private:
    QLabel* m_label = nullptr;
    QTimer* m_timer = nullptr;
    int m_seconds = 0;
};
