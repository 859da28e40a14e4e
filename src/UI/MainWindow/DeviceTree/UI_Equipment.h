#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include "Common/DeviceTreeRecord.h"
#include "Common/SharedTypes.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class UI_DeviceTreeEmpty;
class UI_DeviceTreeLabel;
class UI_EquipmentLineEdit;

// The device-tree panel at the left of the main window: title, refresh button, search box and a
// two-level tree (devices, and a recorder's channels) drawn by UI_DeviceTreeLabel rows. Row gestures
// become the panel's signals; the main window routes them to the page on show.
class UI_Equipment : public QWidget {
    Q_OBJECT
public:
    explicit UI_Equipment(QWidget* parent = nullptr);

    // Rebuilds every row from the list; an empty result shows the empty page.
    void UpdateDeviceTree(QVector<DeviceTree_t> list);

    // Store the id as the page's current device, then mark it (an empty id unmarks every row).
    void UpdateLiveFocusIot(const QString& sIotId);
    void UpdateCurPlaybackIot(const QString& sIotId);
    void UpdateCurMsgIot(const QString& sIotId);
    // Marks without storing.
    void UpdateCurDeviceIot(const QString& sIotId);

    // 1 online, 3 offline; other values change nothing.
    void UpdateIotStatus(const QString& sIotId, int nStatus);
    // Removes the row widget whose displayed name equals the text.
    void UpdateIotPermission(const QString& sIotId);

    // The name of a channel row.
    static QString GetChannelShowName(const DeviceTree_t& node);

    DisplayWidgetStyle CurrentDisplay() const { return m_eDisplay; }
    QString LiveFocusIot() const { return m_sLiveFocusIot; }
    QString CurPlaybackIot() const { return m_sCurPlaybackIot; }
    QString CurMsgIot() const { return m_sCurMsgIot; }
    QTimer* refreshGuardTimer() { return &m_refreshTimer; }

    static constexpr int kRefreshGuardMs = 2000;

signals:
    void sig_Refresh();
    void sig_TreeDoubleClick(QString sIotId);
    // pos: global release point; fullList: the row's drag list; list: its online ids.
    void sig_DragList(QPoint pos, QStringList list, QStringList fullList);
    void sig_ShowDevInfoCard(QString sIotId);

public slots:
    void slot_DragList(QPoint pos, QStringList list);
    void slot_ChangeDisplay(DisplayWidgetStyle style);
    // End of the refresh guard: the refresh button answers clicks again.
    void slot_UnlockRefresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void BuildForm();
    void InitUi();
    void onRefreshClicked();
    void onSearchDevice(const QString& text);
    void FoldTreeItem(const QString& sIotId);
    void AddChannelItem(const DeviceTree_t& child, QTreeWidgetItem* parentItem, int& maxWidth);
    void MarkCurrent(const QString& sIotId);
    // Column 0 as wide as the widest row, but no wider than the tree shows while the rows can shorten
    // their names: the horizontal bar appears only for rows that cannot become narrow enough.
    void FitColumn();
    static UI_DeviceTreeLabel* LabelOf(QTreeWidget* tree, QTreeWidgetItem* item);

    QLabel* label_Title = nullptr;
    QPushButton* pushButton_Refresh = nullptr;
    UI_EquipmentLineEdit* lineEdit = nullptr;
    QTreeWidget* treeWidget = nullptr;

    UI_DeviceTreeEmpty* m_pEmpty = nullptr;

    QString m_sLiveFocusIot;
    QString m_sCurPlaybackIot;
    QString m_sCurMsgIot;
    DisplayWidgetStyle m_eDisplay = DisplayWidget_Live;

    QTimer m_refreshTimer;
    int m_nWidestRow = 0;     // with the column's margins
    int m_nNarrowestRow = 0;  // every row at its narrowest, names cut short, at its level's indent
};
