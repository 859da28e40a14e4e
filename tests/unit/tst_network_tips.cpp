// The network-error dialog: its form, window flags and modality, texts in both languages, and the two
// buttons that only hide it. Saves a screenshot in both languages.
#include <QLabel>
#include <QPushButton>
#include <QTranslator>

#include "Common/Constants.h"
#include "TestLanguage.h"
#include "TestSupport.h"
#include "UI/MainWindow/UI_NetworkTips.h"
#include "UiProbe.h"

// Builds a fresh dialog in each test and finds its parts by object name, so renaming a child in
// the form breaks these tests. The language is chosen through m_language before the dialog is
// built. Data functions feed the text, button and screenshot tests, and their column names have to
// match the QFETCH names.
class TestNetworkTips : public QObject {
    Q_OBJECT

    TestLanguage m_language;

    // A failing QVERIFY returns from this helper alone: the test is marked as failed, but its
    // caller carries on in whatever language is set.
    void useLanguage(bool english) {
        QVERIFY(m_language.use(english));
    }

    // Gives null when no child has both this type and this name.
    template <typename T>
    static T* child(UI_NetworkTips& w, const char* name) {
        return w.findChild<T*>(name);
    }

private slots:
    void form() {
        useLanguage(true);
        UI_NetworkTips w;
        QCOMPARE(w.objectName(), QString("UI_NetworkTips"));
        QVERIFY(w.isHidden());
        QCOMPARE(w.size(), QSize(480, 176));
        QCOMPARE(w.minimumSize(), QSize(480, 176));
        // Sub-window, frameless, on top; without a parent it is a window of its own.
        QCOMPARE(int(w.windowFlags() & 0x40812), 0x40812);
        QVERIFY(w.isWindow());
        QCOMPARE(w.windowModality(), Qt::ApplicationModal);
        QVERIFY(w.testAttribute(Qt::WA_StyledBackground));
        QCOMPARE(w.styleSheet(), QString("background-color:#1F1F1F;border:1px solid #333333;"));
        auto* title = child<QLabel>(w, "label_Title");
        auto* tips = child<QLabel>(w, "label_Tips");
        auto* close = child<QPushButton>(w, "pushButton_close");
        auto* ok = child<QPushButton>(w, "pushButton_ok");
        // Stops here if a part is missing, since the lines below dereference all four.
        QVERIFY(title && tips && close && ok);
        QCOMPARE(title->minimumHeight(), 24);
        QCOMPARE(title->styleSheet(), QString("color:#D9FFFFFF;border:none;font-size:16px;"));
        QCOMPARE(tips->styleSheet(), QString("color:#A6FFFFFF;border:none;font-size:14px;"));
        QCOMPARE(close->size(), QSize(20, 20));
        QCOMPARE(close->iconSize(), QSize(20, 20));
        QVERIFY(!close->icon().isNull());
        QCOMPARE(close->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(ok->size(), QSize(64, 32));
        QCOMPARE(ok->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(ok->styleSheet().contains("border:1px solid #333333"));
    }

    void texts_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("tips");
        QTest::newRow("en") << true << "Network error"
                            << "Network error. Check your network and try again.";
        QTest::newRow("zh") << false << QString::fromUtf8("网络异常")
                            << QString::fromUtf8("网络异常，请检查网络后重试。");
    }
    // Reads the texts of a dialog built after the language was set, so it does not cover a switch
    // while the dialog is open.
    void texts() {
        QFETCH(bool, english);
        QFETCH(QString, title);
        QFETCH(QString, tips);
        useLanguage(english);
        UI_NetworkTips w;
        QCOMPARE(child<QLabel>(w, "label_Title")->text(), title);
        QCOMPARE(child<QLabel>(w, "label_Tips")->text(), tips);
        // "Ok" is the same in both languages.
        QCOMPARE(child<QPushButton>(w, "pushButton_ok")->text(), QString("Ok"));
    }

    void buttonsHide_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("ok") << "pushButton_ok";
        QTest::newRow("close") << "pushButton_close";
    }
    // The dialog is used again after the click, so the buttons may hide it but must not delete it.
    void buttonsHide() {
        QFETCH(QString, button);
        UI_NetworkTips w;
        w.setHidden(false);
        // Waits until the window is really on screen before a mouse event is sent to it.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.findChild<QPushButton*>(button), Qt::LeftButton);
        QVERIFY(w.isHidden());
        // Shown again only when asked.
        w.setHidden(false);
        QVERIFY(w.isVisible());
        w.setHidden(true);
    }

    void screenshots_data() {
        // These rows have to supply the bool column "english" that screenshots() fetches.
        TestLanguage::addRows();
    }
    void screenshots() {
        QFETCH(bool, english);
        useLanguage(english);
        UI_NetworkTips w;
        w.setHidden(false);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QImage image = w.grab().toImage();
        // A guard against an empty picture: at least one of two inner points must differ from the
        // corner pixel. A grab filled with a single colour fails both comparisons.
        QVERIFY(image.pixel(0, 0) != image.pixel(240, 60) || image.pixel(0, 0) != image.pixel(30, 150));
        // Gives network_tips_en or network_tips_zh, so the two rows do not overwrite each other.
        const QString name = QStringLiteral("network_tips_") + (english ? "en" : "zh");
        QVERIFY(!UiProbe::SaveScreenshot(image, name).isEmpty());
        w.setHidden(true);
    }
};

KVS_TEST_MAIN(TestNetworkTips)
#include "tst_network_tips.moc"
