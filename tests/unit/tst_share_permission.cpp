// One reading of a shared device's grants on every screen that asks for them: only exactly 1 allows.
// The grants arrive through the share-permission reply; a value of another type or range, or none, keeps
// the last grant, and a stored value other than 1 allows nothing.
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <memory>

#include "BL/BL_IotManage.h"
#include "Common/IotModel.h"
#include "DeviceWorld.h"
#include "TestLanguage.h"
#include "TestSupport.h"
#include "UI/Common/UI_PushButton.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgVideo.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_SplitPlayback.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveBar.h"

namespace {

const char* const kGrants[] = {"video_control", "cloud_storage", "playback", "voice", "osd",
                               "shelter",       "dev_manage",    "nightVision", "light"};

EventMsg_t Message() {
    EventMsg_t msg;
    msg.eventId = "ev-1";
    msg.eventType = 1;
    msg.eventTimeUTC = "2024-03-05T10:00:00Z";
    msg.eventLocalTime = "2024-03-05 18:00:00";
    msg.eventPicUrl = "https://127.0.0.1:1/none.jpg";
    return msg;
}

}  // namespace

class TestSharePermission : public QObject {
    Q_OBJECT

    std::unique_ptr<BL_IotManage> m_bl;
    TestLanguage m_language;

    // The shared camera "dev" with every ability of the live bar.
    void InstallSharedCamera() {
        World w;
        w.owned = 0;
        Install(w);
        IotModel::instance().UpdateIotProperties("dev", [](Iot_Properties& p) {
            p.ptzSupported = 1;
            p.SupportPTZ = 1;
            p.oneClickMaskingSupported = 1;
            p.device_type = "RV5P26D";
        });
    }

    // The grants as the cloud sends them: a good answer of the last grants, then one that carries value for
    // every grant (none when value is empty). A value "stored:N" is put into the model as it stands.
    void Grant(const QString& value, int last) {
        const QString stored = QStringLiteral("stored:");
        if (value.startsWith(stored)) {
            SharePermission_t p;
            const int n = value.mid(stored.size()).toInt();
            p.video_control = p.cloud_storage = p.playback = p.voice = p.shelter = n;
            IotModel::instance().SetSharePermission("dev", p);
            return;
        }
        QJsonObject good;
        for (const char* key : kGrants) good.insert(key, last);
        m_bl->ParseSharePermission(QJsonDocument(QJsonObject{{"code", 0}, {"data", good}}), "dev");
        QByteArray text = "{\"code\":0,\"data\":{\"one_key_alarm\":1";
        if (!value.isEmpty()) {
            for (const char* key : kGrants) text += QByteArray(",\"") + key + "\":" + value.toUtf8();
        }
        text += "}}";
        const QJsonDocument reply = QJsonDocument::fromJson(text);
        QVERIFY(reply.isObject());
        m_bl->ParseSharePermission(reply, "dev");
    }

private slots:
    void initTestCase() {
        QVERIFY(m_language.use(true));
        m_bl = std::make_unique<BL_IotManage>();
    }
    void cleanupTestCase() {
        m_bl.reset();
        IotModel::instance().ClearAll();
    }

    void screens_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("granted");
        QTest::newRow("-1") << "-1" << 0 << false;
        QTest::newRow("2") << "2" << 0 << false;
        QTest::newRow("text 1") << "\"1\"" << 0 << false;
        QTest::newRow("null") << "null" << 0 << false;
        QTest::newRow("missing") << "" << 0 << false;
        QTest::newRow("stored -1") << "stored:-1" << 0 << false;
        QTest::newRow("stored 2") << "stored:2" << 0 << false;
        // The granting value grants; a refused value after a grant keeps it.
        QTest::newRow("1") << "1" << 0 << true;
        QTest::newRow("-1 after a grant") << "-1" << 1 << true;
        QTest::newRow("0 after a grant") << "0" << 1 << false;
    }

    void screens() {
        QFETCH(QString, value);
        QFETCH(int, last);
        QFETCH(bool, granted);
        InstallSharedCamera();
        Grant(value, last);

        // Live bar: intercom, PTZ and lens masking.
        {
            UI_LiveBar bar;
            bar.resize(1108, 57);
            bar.show();
            bar.SetIot("dev", false);
            for (const char* name : {"pushButton_Microphone", "pushButton_PTZ", "pushButton_eye"}) {
                auto* b = bar.findChild<UI_PushButton*>(name);
                QVERIFY(b);
                QVERIFY2((b->isVisibleTo(&bar) && b->isEnabled()) == granted, name);
            }
        }

        // Playback page: the card and the cloud.
        for (const bool cloud : {false, true}) {
            UI_SplitPlayback split;
            QSignalSpy play(&split, &UI_SplitPlayback::sig_PlayVod);
            split.setIot("dev", QDate(2024, 5, 6), cloud);
            QVERIFY2(play.count() == (granted ? 1 : 0), cloud ? "cloud" : "card");
        }

        // Message clip: neither source may play without its grant.
        {
            UI_MsgVideo dlg;
            QSignalSpy plays(&dlg, &UI_MsgVideo::sig_MsgPlayVod);
            dlg.ShowMsg("dev", Message());
            QTest::mouseClick(dlg.findChild<UI_PushButton*>("btn_play"), Qt::LeftButton);
            QCOMPARE(plays.count(), granted ? 1 : 0);
        }
    }
};

KVS_TEST_MAIN(TestSharePermission)
#include "tst_share_permission.moc"
