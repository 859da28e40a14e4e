#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>

// The message page of the main window (page 2). For now an empty page: it offers the signals and
// operations through which the main window routes alarm-message requests and results; tiles, pager and
// the message video dialog come later. Every operation the main window calls is recorded in calls().
class UI_MsgStackWidget : public QWidget {
    Q_OBJECT
public:
    explicit UI_MsgStackWidget(QWidget* parent = nullptr);
    ~UI_MsgStackWidget() override;

    // Forgets the current device and asks to choose one.
    void ResetMsgPage();
    // On switching to the page: reloads page 1 of the current device's messages.
    void RefreshMsgList();
    // Chooses the device and asks for its alarm events of the day shown.
    void QueryEventMsg(QString sIotId);
    // Sets the current device and reloads page 1.
    void SetMsgIot(QString sIotId);

    // Results of the message-clip player, for the message video dialog.
    void MsgVodPlayStatus(QString sIotId, int nPlayStatus);
    void MsgVodEmpty(int nPlayId, QString sIotId);
    void MsgVodPlayError();
    void MsgVodFirstFrameArrived();
    void MsgVodCompletion();

    QString CurrentIot() const { return m_sCurIotId; }
    // The day shown on the date button.
    QDate CurrentDate() const { return m_date; }

    // The operations called so far, as "Name" or "Name(arg,...)".
    const QStringList& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

signals:
    void sig_QueryEventMsg(QString sIotId, QDate date);
    void sig_ReadMsg(QString sIotId, QString sEventId);
    void sig_DeleteMsg(QString sIotId, QString sEventId);
    void sig_MsgPlayVod(QString sIotId, QDate date, bool bCloud, QString sDevTime);
    void sig_MsgVodMute(int nPlayId, bool bMute);
    void sig_MsgVodPause(int nPlayId, bool bPause);
    void sig_MsgVodStop(int nPlayId);

private:
    void Note(const QString& call) { m_calls << call; }

    QString m_sCurIotId;
    QDate m_date;
    QStringList m_calls;
};
