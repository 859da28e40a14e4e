#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;

// One row of the device tree: device icon, name, online state and the shared-from-friend mark. A left
// release emits the row's drag list with the global release point; a left double click asks for the
// device card and then either folds the row (it has channels) or reports the double click.
class UI_DeviceTreeLabel : public QWidget {
    Q_OBJECT
public:
    // status: 1 online, anything else offline. owned: 1 own device, anything else shared.
    // bNvr: recorder icon (ignored for two-lens and mcs devices). bHaveChild: the row has channel rows.
    UI_DeviceTreeLabel(const QString& sIotId, const QString& name, int status, int owned, bool bNvr,
                       bool bHaveChild, QWidget* parent = nullptr);

    QString GetsIotId() const { return m_sIotId; }
    QString GetsNickName() const { return m_sNickName; }
    // The width of the row with its whole texts, and the narrowest it can take with its texts cut short.
    int FullWidth() const { return m_nFullWidth; }
    int NarrowestWidth() const;
    int GetnStatus() const { return m_nStatus; }

    // 1 online look, 3 offline look; other values change nothing.
    void SetStatus(int status);
    void SetSelected(bool selected);
    // A row out of normal state (a channel without device) ignores releases and answers double clicks
    // only with the card request.
    void SetNormalState(bool normal);
    void SetList(const QStringList& list);

    QStringList GetList() const { return m_List; }
    bool IsNormalState() const { return m_bNormal; }
    bool IsSelected() const { return m_bSelected; }
    bool HasChild() const { return bHaveChild; }
    bool IsRecorderIcon() const { return m_bNvrIcon; }

signals:
    void sig_DragList(QPoint pos, QStringList list);
    void sig_DoubleClicked(QString sIotId);
    void sig_FoldTreeItem(QString sIotId);
    void sig_ShowDevInfoCard(QString sIotId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void BuildForm();
    void ApplyLook(bool online);
    // Shows the name in the width the name label has, cut with an ellipsis and in full as its tool tip.
    void FitName();

    QLabel* label_DeviceIcon = nullptr;
    QLabel* label_nickName = nullptr;
    QLabel* label_stateIcon = nullptr;
    QLabel* label_stateText = nullptr;
    QLabel* label_line = nullptr;
    QLabel* label_friend = nullptr;

    QString m_sIotId;
    QString m_sNickName;
    int m_nFullWidth = 0;
    QStringList m_List;
    int m_nStatus = 1;
    bool bHaveChild = false;
    bool m_bNormal = true;
    bool m_bNvrIcon = false;
    bool m_bSelected = false;
};
