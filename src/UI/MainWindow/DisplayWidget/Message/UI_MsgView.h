#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QMouseEvent;
class UI_PushButton;

// One tile of the message page: thumbnail, title, device-local time, unread dot and tick button. A
// click on the tile opens the message; the tick selects it for the page's actions.
class UI_MsgView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTicked = 66;
    static constexpr int kUnticked = 67;

    explicit UI_MsgView(QWidget* parent = nullptr);
    ~UI_MsgView() override;

    void SetData(QString sThumbUrl, QString sTitle, QString sTime, bool bRead, QString sEventId);
    bool IsChecked() const;
    void SetChecked(bool bChecked);
    void SetRead(bool bRead);
    void SetTitle(const QString& sTitle);
    QString GetEventId() const { return m_sEventId; }

    // Inspection: whether the unread dot shows, and whether the thumbnail (not the error picture) is in.
    bool ShowsUnread() const;
    bool HasThumbnail() const { return m_bThumbnail; }
    QString Title() const;

signals:
    void sig_CheckState();
    void sig_showMsg(QString sEventId);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void BuildForm();

    QLabel* label_Pic = nullptr;
    QLabel* label_Title = nullptr;
    QLabel* label_Time = nullptr;
    QLabel* label_Read = nullptr;
    UI_PushButton* pushButton_Check = nullptr;
    QString m_sEventId;
    bool m_bThumbnail = false;
};
