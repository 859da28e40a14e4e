#pragma once

#include <QString>

#include "UI/Common/UI_MoveWidget.h"

class QCloseEvent;
class QLabel;
class QPushButton;
class QScrollArea;

// Modal notice with three personalities: a planned server stop (type 1000), an optional upgrade
// (2001) and a forced upgrade (2002). The two buttons and the close button mean different things in
// each; a forced upgrade cannot be dismissed.
class UI_UpgradeNotice : public UI_MoveWidget {
    Q_OBJECT
public:
    enum : int { kServerStop = 1000, kOptionalUpgrade = 2001, kForcedUpgrade = 2002 };

    explicit UI_UpgradeNotice(QWidget* parent = nullptr);
    ~UI_UpgradeNotice() override;

    // Sets the content text (plain text), the type with its title and button texts, and shows the
    // notice if it is hidden.
    void SetNoticeType(const QString& text, int type);
    // The download address that the upgrade button hands on; set before SetNoticeType.
    void SetUpgradeUrl(const QString& url);
    // An upgrade offer as both checks show it: the address, "Version: V<version>", the description.
    void ShowOffer(const QString& version, const QString& description, const QString& url, bool forced);

    int GetNoticeType() const { return m_type; }
    QString GetUpgradeUrl() const { return m_upgradeUrl; }

signals:
    void sig_Known();
    void sig_ContactUs();
    void sig_StartUpgrade(const QString& url);
    void sig_CancelUpgrade();
    void sig_ForceExit();

public slots:
    void Confirm();  // right button
    void Cancel();   // left button
    void Close();    // close button

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildUi();

    QLabel* m_title = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_line = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_content = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_ok = nullptr;
    int m_type = 0;
    QString m_upgradeUrl;
};
