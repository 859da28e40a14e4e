#pragma once

#include <QString>
#include <QUrl>
#include <functional>

#include "UI/Common/UI_MoveWidget.h"

class QLabel;
class QPushButton;
class QTimer;

// Notice after a snapshot or a local recording: title, one line, the saved picture (a recording's
// thumbnail with its length over it) and a button that opens the file's folder or closes the notice.
// It hides itself 6 s after it was last filled.
class UI_LiveReminder : public UI_MoveWidget {
    Q_OBJECT
public:
    // Opens a folder; the desktop's handler unless replaced (tests install one).
    using FolderOpener = std::function<bool(const QUrl&)>;
    // An empty opener restores the desktop handler.
    static void SetFolderOpener(FolderOpener opener);

    static constexpr int kHideTickMs = 1000;
    // Results of SetStatus.
    enum Status {
        Reminder_PhotoSaved = 0,
        Reminder_PhotoFailed = 1,
        Reminder_RecordSaved = 2,
        Reminder_RecordTooShort = 3,
        Reminder_RecordInterrupted = 4,
    };
    static constexpr int kHideAfterTicks = 5;  // hides on the tick after this count

    static const QString kAccentButtonStyle;
    static const QString kPlainButtonStyle;

    explicit UI_LiveReminder(QWidget* parent = nullptr);
    ~UI_LiveReminder() override;

    // The saved file and, for a recording, its length in ms (0 or less: no length).
    void SetFile(QString sFilePath, int nDuration);
    // Any value shows the notice for 6 s.
    void SetStatus(int nStatus);

    QString FilePath() const;
    int Status() const;
    bool IsHideTimerActive() const;

public slots:
    // One tick of the hide timer.
    void OnHideTick();

private:
    void OnShowClicked();
    void ShowFile();
    static FolderOpener& opener();

    QLabel* m_pTitle = nullptr;
    QLabel* m_pLine = nullptr;
    QLabel* m_pText = nullptr;
    QLabel* m_pPhoto = nullptr;
    QPushButton* m_pClose = nullptr;
    QPushButton* m_pShow = nullptr;
    QLabel* m_pDuration = nullptr;
    QTimer* m_pHideTimer = nullptr;
    int m_nTickCount = 0;
    QString m_sFilePath;
    int m_nStatus = -1;
};
