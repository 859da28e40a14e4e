// Every text of the about page, a shared device's row and a shared recorder's channel rows in the tree,
// the PTZ panel and the message page's buttons fits its widget in both languages, with the window at its
// minimum size and the fonts installed.
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include "Common/ConfigMgr.h"
#include "Common/IotModel.h"
#include "TestLanguage.h"
#include "TestSupport.h"
#include "UI/MainWindow/DeviceTree/UI_DeviceTreeLabel.h"
#include "UI/MainWindow/DeviceTree/UI_Equipment.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgStackWidget.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveBar.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveStackWidget.h"
#include "UI/MainWindow/DisplayWidget/live/UI_PTZ.h"
#include "UI/MainWindow/PersonalCenter/UI_AboutUs.h"
#include "UI/MainWindow/UI_MainDlg.h"
#include "UI/MainWindow/UI_MenuBar.h"

namespace {

// Room a button keeps between its text and each side of its frame.
constexpr int kButtonSideRoom = 8;

// Why a label's text does not fit inside it, or nothing when it does: no line is wider than the label,
// and a wrapping label has the height for as many lines as the text takes.
QString LabelMisfit(QLabel* label) {
    const QRect room = label->contentsRect();
    const QFontMetrics fm(label->font());
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect need = fm.boundingRect(room, flags, label->text());
    const int lines = qMax(1, qRound(double(need.height()) / fm.lineSpacing()));
    const int roomLines = qMax(1, qRound(double(room.height()) / fm.lineSpacing()));
    if (need.width() <= room.width() && (!label->wordWrap() || lines <= roomLines)) return QString();
    return QStringLiteral("%1 \"%2\" needs %3 px in %4 lines, has %5 px for %6")
        .arg(label->objectName(), label->text())
        .arg(need.width())
        .arg(lines)
        .arg(room.width())
        .arg(roomLines);
}

// sideRoom: what a framed button keeps between its text and each side; a text link needs none.
QString ButtonMisfit(QPushButton* button, int sideRoom = kButtonSideRoom) {
    const int need = QFontMetrics(button->font()).horizontalAdvance(button->text()) + 2 * sideRoom;
    if (need <= button->width()) return QString();
    return QStringLiteral("%1 \"%2\" needs %3 px, has %4")
        .arg(button->objectName(), button->text())
        .arg(need)
        .arg(button->width());
}

// Why a row's state or friend mark does not fit or is not shown, or nothing when both fit; a text cut
// short ends in an ellipsis and shows whole as its tool tip.
QString StateMisfits(UI_DeviceTreeLabel* row) {
    QStringList misfits;
    for (const char* name : {"label_stateText", "label_friend"}) {
        auto* label = row->findChild<QLabel*>(name);
        if (!label || !label->isVisible()) {
            misfits << QStringLiteral("%1 not shown").arg(name);
            continue;
        }
        misfits << LabelMisfit(label);
        const bool cut = label->text().endsWith(QChar(0x2026));
        if (cut ? !label->toolTip().startsWith(label->text().chopped(1)) : !label->toolTip().isEmpty())
            misfits
                << QStringLiteral("%1 \"%2\" has tool tip \"%3\"").arg(name, label->text(), label->toolTip());
    }
    misfits.removeAll(QString());
    return misfits.join("; ");
}

// A camera shared by a friend, online.
Iot_DeviceInfo SharedCamera() {
    Iot_DeviceInfo d;
    d.iotId = QStringLiteral("fits-shared");
    d.nickName = QStringLiteral("Garden shed by the north gate");
    d.categoryKey = QStringLiteral("Camera");
    d.status = 1;
    d.owned = 0;
    return d;
}

// A recorder shared by a friend, online, with its four channels.
Iot_DeviceInfo SharedRecorder() {
    Iot_DeviceInfo d;
    d.iotId = QStringLiteral("fits-nvr");
    d.deviceName = QStringLiteral("NVRFITS");
    d.nickName = QStringLiteral("Shop recorder");
    d.categoryKey = QStringLiteral("NVR");
    d.status = 1;
    d.owned = 0;
    const QStringList names{"Entrance", "Counter", "Store room", "Back door"};
    for (int n = 1; n <= names.size(); ++n) {
        Iot_DeviceInfo c;
        c.iotId = QStringLiteral("fits-nvr-ch%1").arg(n);
        c.deviceName = QStringLiteral("NVRFITSIPC%1").arg(n);
        c.nickName = names.at(n - 1);
        c.categoryKey = QStringLiteral("Camera");
        c.status = 1;
        c.owned = 0;
        c.parentIotId = d.iotId;
        c.channelNumber = n;
        d.children.append(c);
    }
    return d;
}

}  // namespace

class TestTextFits : public QObject {
    Q_OBJECT
    TestLanguage m_language;

    // The main window on screen at its minimum size.
    std::unique_ptr<UI_MainDlg> minimumWindow() {
        auto w = std::make_unique<UI_MainDlg>();
        w->move(0, 0);
        w->resize(w->minimumSize());
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) return nullptr;
        return w;
    }

    // That window with the account's one device in its tree.
    std::unique_ptr<UI_MainDlg> minimumWindowWith(const Iot_DeviceInfo& device) {
        IotModel::instance().SetDeviceList({device});
        auto w = minimumWindow();
        if (w) w->SetDeviceList(ToDeviceTree(IotModel::instance().GetDeviceList()));
        return w;
    }

private slots:
    void initTestCase() {
        ConfigMgr::instance().Init();
        UI_MainDlg::EndProcess() = [](int) {};
    }
    void cleanup() {
        UI_MainDlg::AvailableWidth() = {};
        for (QWidget* top : QApplication::topLevelWidgets()) top->hide();
    }

    void aboutPage_data() { TestLanguage::addRows(); }
    void aboutPage() {
        QFETCH(bool, english);
        QVERIFY(m_language.use(english));
        UI_AboutUs about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QStringList misfits;
        for (const char* name : {"label_Title", "label_Version", "label_Company"}) {
            auto* label = about.findChild<QLabel*>(name);
            QVERIFY(label && !label->text().isEmpty());
            misfits << LabelMisfit(label);
        }
        // The copyright line stays on one line.
        auto* company = about.findChild<QLabel*>("label_Company");
        QVERIFY(QFontMetrics(company->font()).horizontalAdvance(company->text()) <= company->contentsRect().width());
        for (const char* name : {"pushButton_UserAgreement", "pushButton_PrivacyPolicy"})
            misfits << ButtonMisfit(about.findChild<QPushButton*>(name), 0);
        misfits.removeAll(QString());
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join("; ")));
    }

    void sharedDeviceRow_data() { TestLanguage::addRows(); }
    void sharedDeviceRow() {
        QFETCH(bool, english);
        QVERIFY(m_language.use(english));
        auto w = minimumWindowWith(SharedCamera());
        QVERIFY(w);
        UI_DeviceTreeLabel* row = w->equipment()->findChild<UI_DeviceTreeLabel*>();
        QVERIFY(row);
        QTRY_VERIFY(row->isVisible());
        auto* tree = w->equipment()->findChild<QTreeWidget*>();
        QVERIFY(tree);
        // No horizontal bar: the row fits the tree.
        QVERIFY(tree->columnWidth(0) <= tree->viewport()->width());
        QCOMPARE(tree->horizontalScrollBar()->maximum(), 0);
        const QString misfit = StateMisfits(row);
        QVERIFY2(misfit.isEmpty(), qPrintable(misfit));
        // The row gets the tree's width, its name cut to fit.
        QTRY_VERIFY(row->geometry().right() < tree->viewport()->width());
        IotModel::instance().ClearDeviceList();
    }

    // A shared recorder opened in the tree: its channel rows, one level deeper, fit as well.
    void sharedRecorderChannels_data() { TestLanguage::addRows(); }
    void sharedRecorderChannels() {
        QFETCH(bool, english);
        QVERIFY(m_language.use(english));
        auto w = minimumWindowWith(SharedRecorder());
        QVERIFY(w);
        auto* tree = w->equipment()->findChild<QTreeWidget*>();
        QVERIFY(tree);
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* recorder = tree->topLevelItem(0);
        QCOMPARE(recorder->childCount(), 4);
        recorder->setExpanded(true);
        QList<UI_DeviceTreeLabel*> rows;
        for (int i = 0; i < recorder->childCount(); ++i)
            rows << qobject_cast<UI_DeviceTreeLabel*>(tree->itemWidget(recorder->child(i), 0));
        QVERIFY(!rows.contains(nullptr));
        QTRY_VERIFY(rows.first()->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // No horizontal bar: every row fits the tree.
        QVERIFY2(tree->columnWidth(0) <= tree->viewport()->width(),
                 qPrintable(QStringLiteral("column %1 px, tree %2 px")
                                .arg(tree->columnWidth(0))
                                .arg(tree->viewport()->width())));
        QCOMPARE(tree->horizontalScrollBar()->maximum(), 0);
        QStringList misfits;
        for (int i = 0; i < rows.size(); ++i) {
            UI_DeviceTreeLabel* row = rows.at(i);
            // The tree shows a row's widget only while the row is scrolled into view.
            tree->scrollToItem(recorder->child(i));
            QTRY_VERIFY(row->isVisible());
            misfits << StateMisfits(row);
            QVERIFY(row->geometry().right() < tree->viewport()->width());
        }
        misfits.removeAll(QString());
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join("; ")));
        IotModel::instance().ClearDeviceList();
    }

    // The PTZ panel opens beside the video of a window at its minimum size on a 1600 px wide screen: the
    // window grows only up to the screen's width, and the panel's texts fit.
    void ptzPanel_data() { TestLanguage::addRows(); }
    void ptzPanel() {
        QFETCH(bool, english);
        QVERIFY(m_language.use(english));
        UI_MainDlg::AvailableWidth() = [](const QWidget*) { return 1600; };
        auto w = minimumWindow();
        QVERIFY(w);
        const int before = w->width();
        emit w->liveStack()->liveBar()->sig_ShowPTZ(true, QStringLiteral("fits-cam"));
        UI_PTZ* panel = w->liveStack()->ptzPanel();
        QVERIFY(panel->isVisible());
        QTRY_COMPARE(w->width(), 1600);
        QStringList misfits;
        for (QPushButton* button : panel->findChildren<QPushButton*>())
            if (!button->text().isEmpty()) misfits << ButtonMisfit(button);
        for (QLabel* label : panel->findChildren<QLabel*>())
            if (!label->text().isEmpty()) misfits << LabelMisfit(label);
        misfits.removeAll(QString());
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join("; ")));
        // Closing gives back only the width that was added.
        emit w->liveStack()->liveBar()->sig_ShowPTZ(false, QStringLiteral("fits-cam"));
        QTRY_COMPARE(w->width(), before);
    }

    // The message page's buttons hold their texts, "Select All" and its "Unselect All" alike, and the
    // refresh button keeps its square.
    void messagePageButtons_data() { TestLanguage::addRows(); }
    void messagePageButtons() {
        QFETCH(bool, english);
        QVERIFY(m_language.use(english));
        auto w = minimumWindow();
        QVERIFY(w);
        w->slot_ChangeDisplay(DisplayWidget_Message);
        UI_MsgStackWidget* page = w->msgStack();
        page->SetMsgIot(QStringLiteral("fits-cam"));
        QVERIFY(page->isVisible());
        auto* chooseAll = page->findChild<QPushButton*>("pushButton_ChooseAll");
        QVERIFY(chooseAll);
        QTRY_VERIFY(chooseAll->isVisible());
        QStringList misfits;
        for (const char* name : {"pushButton_ChooseAll", "pushButton_Read", "pushButton_Delete"}) {
            auto* button = page->findChild<QPushButton*>(name);
            QVERIFY(button && button->isVisible() && !button->text().isEmpty());
            misfits << ButtonMisfit(button);
        }
        // The same button with its other text, after a click on it.
        const QString selectAll = chooseAll->text();
        QTest::mouseClick(chooseAll, Qt::LeftButton);
        QVERIFY(chooseAll->text() != selectAll);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        misfits << ButtonMisfit(chooseAll);
        misfits.removeAll(QString());
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join("; ")));
        QCOMPARE(page->findChild<QPushButton*>("pushButton_Fresh")->size(), QSize(32, 32));
        QCOMPARE(w->size(), w->minimumSize());
    }
};

KVS_TEST_MAIN(TestTextFits)
#include "tst_text_fits.moc"
