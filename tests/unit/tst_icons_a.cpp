// Sign-in, device tree, menu bar, device card and message icons: each one is in the resource file at its
// drawn size and holds a real picture, and the two looks of each state pair differ.
#include <QImage>
#include <QSet>

#include "PictureProbe.h"
#include "TestSupport.h"

namespace {

// Chooses the rule looksDrawn applies. It travels through the test data as an int, which QTest can
// store without registering the enum as a metatype, and is cast back in the test.
enum Kind {
    Icon,    // glyph on a transparent background
    Picture  // opaque artwork (backgrounds, bands, placeholders)
};

using Content = PictureContent;

// The single place where pixels are counted for this test; looksDrawn and the failure text in
// iconIsDrawn both use it, so they report the same figures.
Content measure(const QImage& source) { return MeasurePicture(source); }

// The bar an icon must clear: some drawn pixels and more than one colour; a picture needs a real range
// of colours and no holes.
bool looksDrawn(const QImage& image, Kind kind) {
    const Content c = measure(image);
    const int total = image.width() * image.height();
    // A null image has a total of 0, for which the share test below would hold as 0 >= 0, so it is
    // turned away first.
    if (total == 0 || c.visible == 0) return false;
    if (kind == Icon) return c.visible * 50 >= total && c.colours >= 2 && c.transparent > 0;
    return c.transparent == 0 && c.colours >= 16;
}

// Turns a short path into a resource path: "Login/eye.png" becomes ":/img/icon/Login/eye.png".
QString res(const char* path) { return QStringLiteral(":/img/icon/") + QLatin1String(path); }

}  // namespace

// Loads the pictures from the compiled resources and judges them by their pixels. The check itself
// is tested first on images made in memory that it must refuse; then each listed file is held
// against its expected size and kind. Two further tests compare files with each other or by
// colour: the pictures of a pair must differ, and the accent colour must appear in the active tab
// and be absent from the idle one. Tests with a _data partner run once per row it adds.
class TestIconsA : public QObject {
    Q_OBJECT

private slots:
    // Builds images that looksDrawn must refuse, each for its own reason. If the limits there are
    // loosened, these rows show whether empty or flat images start to pass.
    void checkRejectsBlankAndFlatImages_data() {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("kind");

        QImage empty(24, 24, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so it is filled before use.
        empty.fill(Qt::transparent);
        QImage flat(24, 24, QImage::Format_ARGB32);
        flat.fill(QColor("#FF801F"));
        QImage flatPicture(200, 100, QImage::Format_RGB32);
        flatPicture.fill(QColor("#1F1F1F"));
        // The copy shares its pixels with the empty image until setPixel changes it, and Qt then
        // detaches it, so the empty one stays blank. A single visible pixel gives 1 * 50 = 50,
        // well below 576.
        QImage dot = empty;  // one stray pixel is not an icon
        dot.setPixel(3, 3, qRgba(255, 255, 255, 255));
        QImage twoTonePicture(200, 100, QImage::Format_RGB32);  // a split square is not artwork
        // Black below and orange in the upper 50 of 100 rows: opaque throughout, but 2 colours
        // where a picture needs 16.
        twoTonePicture.fill(Qt::black);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 200; ++x) twoTonePicture.setPixel(x, y, qRgb(255, 128, 31));

        QTest::newRow("transparent icon") << empty << int(Icon);
        // Opaque everywhere and of one colour, so it fails an icon's demand for transparency as
        // well as the one for two colours.
        QTest::newRow("one-colour icon square") << flat << int(Icon);
        QTest::newRow("single pixel icon") << dot << int(Icon);
        QTest::newRow("one-colour picture") << flatPicture << int(Picture);
        QTest::newRow("two-colour picture") << twoTonePicture << int(Picture);
        QTest::newRow("null image") << QImage() << int(Icon);
    }
    void checkRejectsBlankAndFlatImages() {
        QFETCH(QImage, image);
        QFETCH(int, kind);
        QVERIFY(!looksDrawn(image, Kind(kind)));
    }

    // One row per file with its exact size in pixels and its kind. A picture redrawn at another
    // size needs its row changed too, since the test accepts no other size.
    void iconIsDrawn_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("kind");
        struct Row {
            const char* path;
            int w, h;
            Kind kind;
        };
        const Row rows[] = {
            {"Login/background.png", 1440, 900, Picture},
            {"Login/background2.png", 1440, 900, Picture},
            {"Login/background3.png", 1440, 900, Picture},
            {"Login/background4.png", 1440, 900, Picture},
            {"Login/appDownload.jpg", 136, 136, Picture},
            {"Login/defaultUserIcon.png", 84, 84, Icon},
            {"Login/phone.png", 24, 24, Icon},
            {"Login/pwd.png", 24, 24, Icon},
            {"Login/region.png", 24, 24, Icon},
            {"Login/folder-down.png", 24, 24, Icon},
            {"Login/eye.png", 24, 24, Icon},
            {"Login/eyeoff.png", 24, 24, Icon},
            {"Login/error.png", 24, 24, Icon},
            {"Login/Loginwait.png", 72, 72, Icon},
            {"Login/norvik.png", 137, 40, Icon},
            {"mainWindow/deviceON.png", 28, 28, Icon},
            {"mainWindow/deviceOFF.png", 28, 28, Icon},
            {"mainWindow/deviceNVROn.png", 28, 28, Icon},
            {"mainWindow/deviceNVROff.png", 28, 28, Icon},
            {"mainWindow/deviceEmpty.png", 92, 92, Icon},
            {"mainWindow/search.png", 16, 16, Icon},
            {"mainWindow/max.png", 16, 16, Icon},
            {"mainWindow/maxed.png", 16, 16, Icon},
            {"mainWindow/menubar.png", 1920, 51, Picture},
            {"mainWindow/TreeFold.png", 12, 12, Icon},
            {"mainWindow/TreeUnfold.png", 12, 12, Icon},
            {"mainWindow/live.png", 66, 51, Icon},
            {"mainWindow/live1.png", 66, 51, Icon},
            {"mainWindow/playback.png", 66, 51, Icon},
            {"mainWindow/playback1.png", 66, 51, Icon},
            {"mainWindow/message.png", 66, 51, Icon},
            {"mainWindow/message1.png", 66, 51, Icon},
            {"mainWindow/device.png", 66, 51, Icon},
            {"mainWindow/device1.png", 66, 51, Icon},
            {"mainWindow/edit_path.png", 16, 16, Icon},
            {"mainWindow/open_path.png", 16, 16, Icon},
            {"mainWindow/devicemanage/ipcOnline.png", 64, 64, Icon},
            {"mainWindow/devicemanage/ipcOffline.png", 64, 64, Icon},
            {"mainWindow/devicemanage/nvrOnline.png", 64, 64, Icon},
            {"mainWindow/devicemanage/nvrOffline.png", 64, 64, Icon},
            {"mainWindow/devicemanage/Reboot_enable.png", 32, 32, Icon},
            {"mainWindow/devicemanage/Reboot_disable.png", 32, 32, Icon},
            {"mainWindow/Msg/Device.png", 190, 190, Icon},
            {"mainWindow/Msg/Empty.png", 190, 190, Icon},
            {"mainWindow/Msg/PixError.png", 160, 90, Picture},
            {"mainWindow/Msg/checked.png", 15, 15, Icon},
            {"mainWindow/Msg/unchecked.png", 15, 15, Icon},
            {"mainWindow/Msg/msg_play.png", 32, 32, Icon},
            {"mainWindow/Msg/msg_pause.png", 32, 32, Icon},
            {"mainWindow/Msg/msg_mute_on.png", 32, 32, Icon},
            {"mainWindow/Msg/msg_mute_off.png", 32, 32, Icon},
            {"mainWindow/Msg/whiteRefresh.png", 20, 20, Icon},
            {"mainWindow/Msg/PageLeft.png", 32, 32, Icon},
            {"mainWindow/Msg/PageRight.png", 32, 32, Icon},
            {"mainWindow/playback/CalendarIcon.png", 24, 24, Icon},
            {"mainWindow/playback/arrow_left.png", 16, 16, Icon},
            {"mainWindow/playback/arrow_right.png", 16, 16, Icon},
        };
        // The short path doubles as the row name, so a failing row names its file.
        for (const Row& r : rows) QTest::newRow(r.path) << res(r.path) << QSize(r.w, r.h) << int(r.kind);
    }
    void iconIsDrawn() {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QFETCH(int, kind);
        const QImage image(path);
        // Checked before the size, so a file that is missing or cannot be decoded is reported by
        // its path and not as a size mismatch.
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), size);
        // Measured here once more because looksDrawn returns just yes or no, and the failure text
        // should show the counts behind the answer.
        const Content c = measure(image);
        QVERIFY2(looksDrawn(image, Kind(kind)),
                 qPrintable(QString("%1: %2 visible, %3 transparent, %4 colours")
                                .arg(path)
                                .arg(c.visible)
                                .arg(c.transparent)
                                .arg(c.colours)));
    }

    // The two looks of a state (or the four sign-in backgrounds) must not be one picture twice.
    void stateLooksDiffer_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // The four backgrounds are compared each with each, which makes 4 * 3 / 2 = 6 pairs. Some
        // pairs are not two states of one thing but neighbours that must not be mixed up, such as
        // the live and the playback tab.
        const char* pairs[][2] = {
            {"Login/eye.png", "Login/eyeoff.png"},
            {"Login/background.png", "Login/background2.png"},
            {"Login/background.png", "Login/background3.png"},
            {"Login/background.png", "Login/background4.png"},
            {"Login/background2.png", "Login/background3.png"},
            {"Login/background2.png", "Login/background4.png"},
            {"Login/background3.png", "Login/background4.png"},
            {"mainWindow/deviceON.png", "mainWindow/deviceOFF.png"},
            {"mainWindow/deviceNVROn.png", "mainWindow/deviceNVROff.png"},
            {"mainWindow/deviceON.png", "mainWindow/deviceNVROn.png"},
            {"mainWindow/max.png", "mainWindow/maxed.png"},
            {"mainWindow/TreeFold.png", "mainWindow/TreeUnfold.png"},
            {"mainWindow/live.png", "mainWindow/live1.png"},
            {"mainWindow/playback.png", "mainWindow/playback1.png"},
            {"mainWindow/message.png", "mainWindow/message1.png"},
            {"mainWindow/device.png", "mainWindow/device1.png"},
            {"mainWindow/live.png", "mainWindow/playback.png"},
            {"mainWindow/message.png", "mainWindow/device.png"},
            {"mainWindow/edit_path.png", "mainWindow/open_path.png"},
            {"mainWindow/devicemanage/ipcOnline.png", "mainWindow/devicemanage/ipcOffline.png"},
            {"mainWindow/devicemanage/nvrOnline.png", "mainWindow/devicemanage/nvrOffline.png"},
            {"mainWindow/devicemanage/Reboot_enable.png", "mainWindow/devicemanage/Reboot_disable.png"},
            {"mainWindow/Msg/Device.png", "mainWindow/Msg/Empty.png"},
            {"mainWindow/Msg/checked.png", "mainWindow/Msg/unchecked.png"},
            {"mainWindow/Msg/msg_play.png", "mainWindow/Msg/msg_pause.png"},
            {"mainWindow/Msg/msg_mute_on.png", "mainWindow/Msg/msg_mute_off.png"},
        };
        for (const auto& p : pairs)
            QTest::newRow(qPrintable(QString("%1 / %2").arg(p[0], p[1]))) << res(p[0]) << res(p[1]);
    }
    void stateLooksDiffer() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        // Both are brought to one pixel format because QImage counts images of different formats
        // as unequal. Without this, the same drawing saved in two formats could pass as two looks.
        const QImage first = QImage(a).convertToFormat(QImage::Format_ARGB32);
        const QImage second = QImage(b).convertToFormat(QImage::Format_ARGB32);
        // A null image differs from a loaded one, so without these two checks a missing file would
        // pass the comparison below.
        QVERIFY(!first.isNull());
        QVERIFY(!second.isNull());
        // One differing pixel is enough; how clearly the two looks can be told apart is not
        // measured.
        QVERIFY(first != second);
    }

    // The active tab look carries the accent; the idle look does not.
    void activeTabUsesAccent_data() {
        QTest::addColumn<QString>("idle");
        QTest::addColumn<QString>("active");
        // The active look has a 1 added to the name: "live" gives live.png for idle and live1.png
        // for active.
        for (const char* name : {"live", "playback", "message", "device"})
            QTest::newRow(name) << res("mainWindow/") + name + ".png" << res("mainWindow/") + name + "1.png";
    }
    void activeTabUsesAccent() {
        QFETCH(QString, idle);
        QFETCH(QString, active);
        // Counts fully opaque pixels of exactly #FF801F. Blended pixels at the edge of a shape
        // have another colour or alpha and do not count, so the number is lower than the area that
        // looks orange.
        auto accentPixels = [](const QImage& source) {
            const QImage image = source.convertToFormat(QImage::Format_ARGB32);
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb p = image.pixel(x, y);
                    if (qAlpha(p) == 255 && qRed(p) == 0xFF && qGreen(p) == 0x80 && qBlue(p) == 0x1F) ++n;
                }
            return n;
        };
        // At least 21 pixels, so a few stray ones do not make an active look. A picture that fails
        // to load has no pixels, counts 0 and fails here.
        QVERIFY(accentPixels(QImage(active)) > 20);
        // The idle look may not hold even one such pixel, so the exact accent colour must stay out
        // of its artwork.
        QCOMPARE(accentPixels(QImage(idle)), 0);
    }
};

KVS_TEST_MAIN(TestIconsA)
#include "tst_icons_a.moc"
