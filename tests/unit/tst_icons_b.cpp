// The live, PTZ and playback icons: each one loads from the resource file at its drawn size and is a
// real picture (visible pixels in more than one colour), in the accent only where it marks an active state.
#include <QImage>
#include <QSet>

#include "Common/IconPaths.h"
#include "TestSupport.h"

namespace {

// Reduces a picture to a few facts about its visible pixels and judges icons by them. The first
// test feeds hand-made pictures through inspect() and looksDrawn() to show that blanks and flat
// shapes are turned down. The second is data-driven: iconIsDrawn_data() supplies a path, an exact
// size and an expected accent flag, and iconIsDrawn() loads the icon and compares. The rows share
// no state, so one failing icon does not hide another. An icon redrawn at a new size, or given or
// losing the accent, needs its row changed as well.
struct IconFacts {
    int visible = 0;         // pixels with alpha > 0
    int visibleColours = 0;  // distinct colours among them
    bool hasAccent = false;  // a clearly visible pixel in the accent #FF801F
};

// Accepts a band around the accent, since smoothed edges and shading shift the exact value.
// #FF801F itself is red 255 (at least 230), green 128 (96 to 160) and blue 31 (at most 80). White
// fails on its blue of 255, and a faint pixel with alpha below 128 fails whatever its colour.
bool isAccent(QRgb p) {
    return qAlpha(p) >= 0x80 && qRed(p) >= 0xE6 && qGreen(p) >= 0x60 && qGreen(p) <= 0xA0 && qBlue(p) <= 0x50;
}

IconFacts inspect(const QImage& image) {
    // The cast to QRgb below needs 32-bit pixels, and ARGB32 keeps colours unmultiplied by alpha,
    // so a half-transparent accent pixel still reads as the accent. A null image has no rows,
    // which leaves the facts at zero.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    IconFacts facts;
    QSet<QRgb> colours;
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = line[x];
            // A fully transparent pixel may carry any colour bits; counted, they would pass for a
            // second colour nobody can see.
            if (qAlpha(p) == 0) continue;
            ++facts.visible;
            // The set compares the whole QRgb, alpha included, so one white at two opacities
            // counts as two colours. Smoothed edges are therefore enough to make a one-tint icon
            // pass.
            colours.insert(p);
            if (isAccent(p)) facts.hasAccent = true;
        }
    }
    facts.visibleColours = colours.size();
    return facts;
}

bool looksDrawn(const IconFacts& facts) { return facts.visible > 0 && facts.visibleColours >= 2; }

struct IconRow {
    // A reference, not a copy: the string it is bound to must live as long as the row.
    const QString& path;
    int width;
    int height;
    bool accent;  // the active look of a control (selected, running, chosen)
};

}  // namespace

class TestIconsB : public QObject {
    Q_OBJECT

private slots:
    void checkerRejectsPlaceholders() {
        QImage blank(32, 32, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        QVERIFY(!looksDrawn(inspect(blank)));

        // All 1024 pixels are visible but share one colour, so the visible count alone would let
        // this through.
        QImage square(32, 32, QImage::Format_ARGB32);
        square.fill(QColor(0xFF, 0x80, 0x1F));
        QVERIFY(!looksDrawn(inspect(square)));

        // A 16 x 16 block of even, translucent white on a clear ground: 256 visible pixels, one
        // colour. The clear surround must not count as the second.
        QImage boxed(32, 32, QImage::Format_ARGB32);
        boxed.fill(Qt::transparent);
        for (int y = 8; y < 24; ++y)
            for (int x = 8; x < 24; ++x) boxed.setPixel(x, y, qRgba(255, 255, 255, 217));
        QVERIFY(!looksDrawn(inspect(boxed)));

        // Changing the alpha of a single corner pixel from 217 to 120 gives the second colour,
        // which marks the exact edge between refused and accepted. No pixel is near the accent, so
        // that flag must stay false.
        boxed.setPixel(8, 8, qRgba(255, 255, 255, 120));
        QVERIFY(looksDrawn(inspect(boxed)));
        QVERIFY(!inspect(boxed).hasAccent);
    }

    void iconIsDrawn_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("accent");
        static const IconRow rows[] = {
            {ICON_DSP1, 32, 32, false},
            {ICON_DSP1_SELECTED, 32, 32, true},
            {ICON_DSP4, 32, 32, false},
            {ICON_DSP4_SELECTED, 32, 32, true},
            {ICON_DSP6, 32, 32, false},
            {ICON_DSP6_SELECTED, 32, 32, true},
            {ICON_DSP8, 32, 32, false},
            {ICON_DSP8_SELECTED, 32, 32, true},
            {ICON_DSP9, 32, 32, false},
            {ICON_DSP9_SELECTED, 32, 32, true},
            {ICON_DSP13, 32, 32, false},
            {ICON_DSP13_SELECTED, 32, 32, true},
            {ICON_DSP16, 32, 32, false},
            {ICON_DSP16_SELECTED, 32, 32, true},
            {ICON_DSP25, 32, 32, false},
            {ICON_DSP25_SELECTED, 32, 32, true},
            {ICON_DSP64, 32, 32, false},
            {ICON_DSP64_SELECTED, 32, 32, true},
            {ICON_PLAY_PHOTO, 32, 32, false},
            {ICON_PLAY_RECORD, 32, 32, false},
            {ICON_PLAY_RECORDING, 32, 32, true},
            {ICON_PLAY_EYE, 32, 32, false},
            {ICON_PLAY_EYE_OFF, 32, 32, false},
            {ICON_PLAY_SOUND, 32, 32, false},
            {ICON_PLAY_SOUND_OFF, 32, 32, false},
            {ICON_PLAY_MICROPHONE, 32, 32, false},
            {ICON_PLAY_MICROPHONE_ON, 32, 32, true},
            {ICON_PLAY_PTZ, 32, 32, false},
            {ICON_PLAY_PTZ_SELECTED, 32, 32, true},
            {ICON_PLAY_ALARM, 32, 32, false},
            {ICON_PLAY_ALARMING, 32, 32, true},
            {ICON_PLAY_FULLSCREEN, 32, 32, false},
            {ICON_PLAY_FULLSCREENING, 32, 32, true},
            {ICON_PLAY_HQ, 32, 32, false},
            {ICON_PLAY_SQ, 32, 32, false},
            {ICON_PLAY_SHUT, 32, 32, false},
            {ICON_PLAY_PHOTO_FAIL, 450, 250, true},
            {ICON_PLAY_RECORD_FAIL, 450, 250, true},
            {ICON_PTZ_DEFAULT, 120, 120, false},
            {ICON_PTZ_UP, 120, 120, true},
            {ICON_PTZ_DOWN, 120, 120, true},
            {ICON_PTZ_LEFT, 120, 120, true},
            {ICON_PTZ_RIGHT, 120, 120, true},
            {ICON_PTZ_LOW, 46, 24, false},
            {ICON_PTZ_MID, 46, 24, false},
            {ICON_PTZ_HIGH, 46, 24, false},
            {ICON_PTZ_LOW_SELECTED, 46, 24, true},
            {ICON_PTZ_MID_SELECTED, 46, 24, true},
            {ICON_PTZ_HIGH_SELECTED, 46, 24, true},
            {ICON_PTZ_RESET_BACKGROUND, 64, 24, false},
            {ICON_PTZ_SPEED_BACKGROUND, 146, 32, false},
            {ICON_PLAYBACK_CONTINUE, 32, 32, false},
            {ICON_PLAYBACK_PAUSE, 32, 32, false},
            {ICON_PLAYBACK_CLOUD, 52, 32, true},
            {ICON_PLAYBACK_CLOUD1, 52, 32, false},
            {ICON_PLAYBACK_SD, 52, 32, true},
            {ICON_PLAYBACK_SD1, 52, 32, false},
            {ICON_PLAYBACK_REFRESH_VOD, 32, 32, false},
            {ICON_PLAYBACK_INCREASE, 32, 32, false},
            {ICON_PLAYBACK_DECREASE, 32, 32, false},
            {ICON_SPEED_X8, 45, 32, false},
            {ICON_SPEED_X4, 45, 32, false},
            {ICON_SPEED_X2, 45, 32, false},
            {ICON_SPEED_1X, 45, 32, false},
            {ICON_SPEED_2X, 45, 32, false},
            {ICON_SPEED_4X, 45, 32, false},
            {ICON_SPEED_8X, 45, 32, false},
            {ICON_SPEED_16X, 45, 32, false},
            {ICON_PLAYBACK_REFRESH_TIPS, 20, 20, false},
            {ICON_PLAYBACK_RETRY_TIPS, 20, 20, false},
            {ICON_PLAYBACK_CALENDAR, 124, 32, false},
            {ICON_DISABLE_HQ, 32, 32, false},
            {ICON_DISABLE_SQ, 32, 32, false},
            {ICON_DISABLE_PTZ, 32, 32, false},
            {ICON_DISABLE_RECORD, 32, 32, false},
            {ICON_DISABLE_REFRESH_VOD, 32, 32, false},
            {ICON_DISABLE_ALARM, 32, 32, false},
            {ICON_DISABLE_CLOSE, 32, 32, false},
            {ICON_DISABLE_CONTINUE, 32, 32, false},
            {ICON_DISABLE_DECREASE, 32, 32, false},
            {ICON_DISABLE_INCREASE, 32, 32, false},
            {ICON_DISABLE_EYE, 32, 32, false},
            {ICON_DISABLE_INTERCOM, 32, 32, false},
            {ICON_DISABLE_PHOTO, 32, 32, false},
            {ICON_DISABLE_SOUND_OFF, 32, 32, false},
            {ICON_DISABLE_SPEED_1X, 45, 32, false},
            {ICON_DISABLE_SPEED_2X, 45, 32, false},
            {ICON_DISABLE_SPEED_4X, 45, 32, false},
            {ICON_DISABLE_SPEED_8X, 45, 32, false},
            {ICON_DISABLE_SPEED_16X, 45, 32, false},
            {ICON_DISABLE_SPEED_X2, 45, 32, false},
            {ICON_DISABLE_SPEED_X4, 45, 32, false},
            {ICON_DISABLE_SPEED_X8, 45, 32, false},
        };
        for (const IconRow& row : rows) {
            // Names the row by what follows the folder, whose name with its slash is 11 characters
            // long: "a/mainWindow/b.png" gives "b.png". A path without that folder would give
            // index -1 and lose its first 10 characters instead.
            const QString name = row.path.mid(row.path.indexOf(QStringLiteral("mainWindow/")) + 11);
            // The values must be streamed in the order and with the types of the columns added
            // above.
            QTest::newRow(qPrintable(name)) << row.path << QSize(row.width, row.height) << row.accent;
        }
    }

    void iconIsDrawn() {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QFETCH(bool, accent);
        // A missing or unreadable resource does not throw; it leaves a null image, so this is
        // checked before the size and the pixels.
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path + " does not load"));
        QCOMPARE(image.size(), size);
        const IconFacts facts = inspect(image);
        // The two conditions of looksDrawn() are checked apart, so that a failure tells a blank
        // icon from a flat one.
        QVERIFY2(facts.visible > 0, "blank picture");
        QVERIFY2(facts.visibleColours >= 2, "a single-colour shape");
        // Compared for equality, so it fails both ways: an active icon without the accent, and a
        // plain icon with even one accent pixel.
        QCOMPARE(facts.hasAccent, accent);
    }
};

KVS_TEST_MAIN(TestIconsB)
#include "tst_icons_b.moc"
