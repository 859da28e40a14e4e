#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

// State overlay of a playback pane: why there is no picture (no device, refused device, play error, no
// recording, offline). Styles 0 to 18 choose the page and texts; the pane shows and hides the overlay.
class UI_PlaybackTips : public QWidget {
    Q_OBJECT
public:
    enum Page { PageText = 0, PageVodEmpty = 1, PageOffline = 2 };

    explicit UI_PlaybackTips(QWidget* parent = nullptr);
    ~UI_PlaybackTips() override;

    void SetUserStyle(int style);
    // The offline page with the time the device went offline.
    void SetOfflineTime(QString time);

    int CurrentPage() const;

signals:
    void sig_Refresh();
    void sig_VodEmptyTips();

private:
    QStackedWidget* m_pStack = nullptr;
    QLabel* m_pText = nullptr;
    QLabel* m_pTips = nullptr;
    QPushButton* m_pRetry = nullptr;
    QLabel* m_pVodEmpty = nullptr;
    QLabel* m_pOffTitle = nullptr;
    QLabel* m_pOffTime = nullptr;
};
