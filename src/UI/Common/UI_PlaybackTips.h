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
    // Styles of SetUserStyle.
    enum Style {
        StyleChooseDevice = 0,
        StyleNoCloudGrant = 1,
        StyleCloudNotActivated = 2,
        StyleCloudNotSupported = 3,
        StyleNotSupport = 4,
        StylePlayError = 5,
        StyleOverLimit = 6,
        StylePause = 7,
        StyleEnd = 8,
        StyleEmpty = 9,
        StyleNoCardGrant = 10,
        StyleNoCard = 11,
        StyleCardNotFormatted = 12,
        StyleCardFormatting = 13,
        StyleCardError = 14,
        StyleCardFormatFailed = 15,
        StyleNoDisk = 16,
        StyleDiskError = 17,
        StyleDiskNotFormatted = 18,
    };
    // What a pane records as its style while the offline page (SetOfflineTime) is shown.
    static constexpr int kOfflineStyle = -1;

    // The style of a storage-card status, -1 standing for no playback grant; unknown values read as no card.
    static int CardStatusStyle(int status);
    // The style of a cloud-storage status, -1 standing for no cloud grant; false for a status without one.
    static bool CloudStatusStyle(int status, int* style);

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
