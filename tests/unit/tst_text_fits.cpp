// Every text of the about page, a shared device's row in the tree, the PTZ panel and the message page's
// buttons fits its widget in both languages, with the window at its minimum size and the fonts installed.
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
#include "UI/MainWindow/DisplayWidget/live/UI_LiveBar.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveStackWidget.h"
#include "UI/MainWindow/DisplayWidget/live/UI_PTZ.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgStackWidget.h"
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
        IotModel::instance().SetDeviceList({SharedCamera()});
        auto w = minimumWindow();
        QVERIFY(w);
        w->SetDeviceList(ToDeviceTree(IotModel::instance().GetDeviceList()));
        UI_DeviceTreeLabel* row = w->equipment()->findChild<UI_DeviceTreeLabel*>();
        QVERIFY(row);
        QTRY_VERIFY(row->isVisible());
        auto* tree = w->equipment()->findChild<QTreeWidget*>();
        QVERIFY(tree);
        // No horizontal bar: the row fits the tree.
        QVERIFY(tree->columnWidth(0) <= tree->viewport()->width());
        QCOMPARE(tree->horizontalScrollBar()->maximum(), 0);
        QStringList misfits;
        for (const char* name : {"label_stateText", "label_friend"}) {
            auto* label = row->findChild<QLabel*>(name);
            QVERIFY(label && label->isVisible());
            misfits << LabelMisfit(label);
        }
        misfits.removeAll(QString());
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join("; ")));
        // The row gets the tree's width, its name cut to fit.
        QTRY_VERIFY(row->geometry().right() < tree->viewport()->width());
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
