#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;

// State overlay of a live pane: the idle page (brand and pane number), the notice page (title, subtitle
// and one action button) and the masked-lens page. The pane chooses the page and shows or hides it.
class UI_LiveTips : public QWidget {
    Q_OBJECT
public:
    // Pages of the stacked widget.
    enum Page { PageError = 0, PageIdle = 1, PageMask = 2 };
    // States of SetUserStyle.
    enum Style {
        StyleIdle = 0,
        StyleOffline = 1,
        StylePlayError = 2,
        StyleOverLimit = 3,
        StylePause = 4,
        Style4GPause = 5,
        StyleMask = 6,
    };
    // Time the button ignores clicks after an accepted one.
    static constexpr int kRetryBlockMs = 2000;

    explicit UI_LiveTips(QWidget* parent = nullptr);
    ~UI_LiveTips() override;

    // Other values change nothing. Visibility is left to the pane.
    void SetUserStyle(int state);
    void SetCompactStyle(bool bCompact);
    void SetSmallFont(bool bSmall);  // same as SetCompactStyle
    // Subtitle "Offline: <time>"; the page is not changed.
    void SetOfflineTime(QString sTime);
    // Shows index + 1 as the pane number of the idle page.
    void SetIndex(int index);
    void SetIotId(QString sIotId);
    QString GetIotId() const;

    int CurrentPage() const;

signals:
    void sig_Retry();

private:
    void OnRetryClicked();

    QString m_sIotId;
    QStackedWidget* m_pStack = nullptr;
    QLabel* m_pTitle = nullptr;
    QLabel* m_pTips = nullptr;
    QPushButton* m_pRetry = nullptr;
    QLabel* m_pNorvik = nullptr;
    QLabel* m_pIndex = nullptr;
    QLabel* m_pMaskIcon = nullptr;
    QLabel* m_pMaskTips = nullptr;
    QTimer* m_pUnblockTimer = nullptr;
};
