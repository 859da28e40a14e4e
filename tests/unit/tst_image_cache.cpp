// The network image cache and the URL image label, against a small local HTTP server.
#include <QNetworkDiskCache>
#include <QBuffer>
#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <zlib.h>

#include "BL/utils/httpsrequest.h"
#include "Common/IconPaths.h"
#include "Common/NetworkImageCache.h"
#include "Common/InstallSettings.h"
#include "Common/PictureBounds.h"
#include "DripServer.h"
#include "LogCapture.h"
#include "ProcStatus.h"
#include "TestCa.h"
#include "TestTlsServer.h"
#include "TestSupport.h"
#include "UI/Common/UrlImageWidget.h"

namespace {

// Exercises the shared image cache, the bounded picture decoder and the URL label with pictures
// made in memory and served by local test servers. PngBytes() and GreyPng() build the bodies,
// HttpStub picks an answer by path and counts requests, and loadAndWait() tells an answer given
// inside load() from one that came later through the event loop. The cache is one instance for the
// whole run: initTestCase() must make the test CA trusted before a fetch can succeed, and init()
// resets memory, clock and time limits before a test. The disk cache is not emptied there, so
// tests that count requests use replies marked no-store or a path of their own.
QByteArray PngBytes(const QSize& size, QColor color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A PNG chunk: length, type, data, CRC over type and data.
QByteArray PngChunk(const char* type, const QByteArray& data) {
    QByteArray chunk;
    const quint32 length = quint32(data.size());
    // PNG numbers are big-endian: a length of 13 is written as 00 00 00 0D.
    for (int shift = 24; shift >= 0; shift -= 8) chunk += char((length >> shift) & 0xFF);
    // Type and data are joined first because the CRC covers both but not the length.
    const QByteArray body = QByteArray(type, 4) + data;
    chunk += body;
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
    for (int shift = 24; shift >= 0; shift -= 8) chunk += char((crc >> shift) & 0xFF);
    return chunk;
}

// An 8-bit grey PNG of the given size, all black; with whole=false it holds the header alone. The image
// data is deflated a row at a time, so that even 30000 x 30000 pixels take under a megabyte to build.
QByteArray GreyPng(int width, int height, bool whole = true) {
    QByteArray header;
    // Two 4-byte numbers here and the 5 bytes below make the 13 bytes an IHDR must have.
    for (quint32 v : {quint32(width), quint32(height)})
        for (int shift = 24; shift >= 0; shift -= 8) header += char((v >> shift) & 0xFF);
    // The explicit length matters: without it the byte array would end at the first zero byte and
    // hold the depth alone.
    header += QByteArray("\x08\x00\x00\x00\x00", 5);  // depth 8, grey, deflate, no filter set, no interlace
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header);
    if (whole) {
        // Zeroing the stream leaves its allocator hooks null, which makes zlib use its own.
        z_stream z{};
        // A window value of 15 asks for the zlib wrapper that PNG image data requires. Run-length
        // matching suits rows of one repeated byte and is quick.
        deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_RLE);
        // One buffer serves for all rows because they are identical; a leading filter byte of 0
        // means the row is stored unfiltered.
        const QByteArray row(width + 1, '\0');  // filter byte and the row
        QByteArray out(1 << 20, '\0');
        QByteArray data;
        for (int y = 0; y < height; ++y) {
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
            z.avail_in = uInt(row.size());
            // Only the last row finishes the stream; until then deflate may keep input back to
            // compress it better.
            const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
            // A completely filled output buffer may mean that more is pending, so deflate is
            // called again until it leaves room to spare.
            do {
                z.next_out = reinterpret_cast<Bytef*>(out.data());
                z.avail_out = uInt(out.size());
                deflate(&z, flush);
                // The part of the buffer just filled is its size less what deflate left free.
                data.append(out.constData(), out.size() - int(z.avail_out));
            } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
        }
        deflateEnd(&z);
        png += PngChunk("IDAT", data);
    }
    // With the header alone the file is 45 bytes: 8 of signature, 25 of IHDR and 12 of IEND.
    return png + PngChunk("IEND", QByteArray());
}

// Answers GET requests over HTTPS (under the test CA) by path:
//   /img/...      a 400x400 PNG, not to be stored by caches
//   /cached/...   a 400x400 PNG that caches may keep for an hour
//   /page.html    an HTML page;  /missing  404;  /redirect  302 to /img/redirected
//   /slow/...     held until release() is called
class HttpStub : public HttpsRequestServer {
public:
    // The handler captures this, but m_hits and m_held are constructed after the base, so it must
    // not be called until construction is over.
    HttpStub() : HttpsRequestServer([this](QTcpSocket* s, const QString& path) { answer(s, path); }) {}
    // A path that was never asked for gives 0 and is not added to the table.
    int hits(const QString& path) const { return m_hits.value(path); }
    int totalHits() const {
        int n = 0;
        for (int v : m_hits) n += v;
        return n;
    }
    // A socket deleted while held has turned its QPointer null and is skipped. Clearing the list
    // afterwards keeps a second call from answering the same request twice.
    void release() {
        for (QTcpSocket* s : m_held)
            if (s) reply(s, "200 OK", "image/png", PngBytes(QSize(10, 10), Qt::red), "no-store");
        m_held.clear();
    }
    int held() const { return m_held.size(); }

private:
    void answer(QTcpSocket* s, const QString& path) {
        // Counted before the path is looked at, so held, redirected and missing requests are in
        // the figures too.
        ++m_hits[path];
        if (path.startsWith("/img/")) {
            reply(s, "200 OK", "image/png", PngBytes(QSize(400, 400), Qt::blue), "no-store");
        } else if (path.startsWith("/cached/")) {
            reply(s, "200 OK", "image/png", PngBytes(QSize(400, 400), Qt::green), "max-age=3600");
        } else if (path.startsWith("/huge/")) {
            // A whole picture, then padding beyond the reply size limit.
            reply(s, "200 OK", "image/png",
                  PngBytes(QSize(40, 40), Qt::blue) + QByteArray(int(kMaxReplyBytes), '\0'), "no-store");
        } else if (path == "/page.html") {
            reply(s, "200 OK", "text/html", "<html><body>not a picture</body></html>", "no-store");
        } else if (path == "/redirect") {
            // The relative Location resolves against the request's own address, so it stays on
            // HTTPS and on this port, as the redirect policy demands. A Content-Length of 0 lets
            // the client finish without waiting for the connection to close.
            s->write(
                "HTTP/1.1 302 Found\r\nLocation: /img/redirected\r\nContent-Length: 0\r\n"
                "Cache-Control: no-store\r\n\r\n");
        } else if (path.startsWith("/slow/")) {
            // No reply yet: the client's fetch stays open, which lets a test act while it is in
            // flight.
            m_held << s;
        } else {
            reply(s, "404 Not Found", "text/plain", "missing", "no-store");
        }
    }

    QHash<QString, int> m_hits;
    QList<QPointer<QTcpSocket>> m_held;
};

struct Result {
    // A count rather than a flag, so that a callback run twice is noticed.
    int calls = 0;
    QPixmap pixmap;
};

}  // namespace

class TestImageCache : public QObject {
    Q_OBJECT

    TestCa m_ca;
    NetworkImageCache& cache() { return NetworkImageCache::instance(); }

    // Loads and waits for the callback; returns whether it came before load returned.
    bool loadAndWait(const QString& url, Result* result, const QSize& size = QSize()) {
        // The callback copies the opposite of this flag. On a memory hit it runs inside load(),
        // while the flag is still false, so early becomes true; after a network answer the flag is
        // already true and early stays false.
        bool returned = false;
        bool early = false;
        cache().load(
            url,
            [&, result](const QPixmap& p) {
                ++result->calls;
                result->pixmap = p;
                early = !returned;
            },
            size);
        returned = true;
        // Waiting runs the event loop, which the fetch and the local server both need. False also
        // stands for no answer within 10 seconds, so callers that need an answer check calls or
        // the picture as well.
        if (!QTest::qWaitFor([&] { return result->calls > 0; }, 10000)) return false;
        return early;
    }

private slots:
    void initTestCase() {
        // QSignalSpy records the argument of the manager's finished signal, and for that the
        // pointer type must be known to the meta-object system.
        qRegisterMetaType<QNetworkReply*>();
        QString why;
        QVERIFY2(TestCa::Prepare(&m_ca, &why), qPrintable(why));
        trustTestCa(true);
    }
    // The installation's CA file names the test CA, or nothing.
    void trustTestCa(bool trusted) {
        // Although it stands among the slots, this function takes a parameter, so Qt Test does not
        // run it as a test.
        const QJsonObject settings{{"ca_file", trusted ? m_ca.caFile : QString()}};
        QVERIFY(InstallSettings::instance().LoadFromJson(QJsonDocument(settings).toJson()));
    }
    // Qt Test runs this before each test and each data row. A test that fails halfway leaves
    // early, so its short limits, or a clock reading one of its local variables, are dropped here.
    void init() {
        cache().clearMemory();
        cache().setClock(nullptr);
        cache().setTransferLimits(NetworkImageCache::kTransferTimeoutMs, NetworkImageCache::kOverallLimitMs);
    }

    void diskCacheLivesInTheCacheFolder() {
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/network_images/";
        QCOMPARE(cache().diskCacheFolder(), folder);
        QVERIFY(QDir(folder).exists());
        // Owner-only, and bounded.
        QCOMPARE(QFile::permissions(folder) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                               QFileDevice::ExeGroup | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
        // The check above would also pass for a folder with no permissions at all.
        QVERIFY(QFile::permissions(folder) & QFileDevice::ReadOwner);
        auto* disk = qobject_cast<QNetworkDiskCache*>(cache().manager().cache());
        QVERIFY(disk);
        QCOMPARE(disk->maximumCacheSize(), qint64(50) * 1024 * 1024);  // the network layer's default
        // Redirects are followed, but never from HTTPS down to HTTP.
        QCOMPARE(cache().manager().redirectPolicy(), QNetworkRequest::NoLessSafeRedirectPolicy);
    }

    // Only HTTPS addresses are fetched; anything else answers at once with a null picture.
    void otherSchemesRefused_data() {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("http") << "http";
        QTest::newRow("file") << "file";
        QTest::newRow("ftp") << "ftp";
        QTest::newRow("no scheme") << "";
    }
    void otherSchemesRefused() {
        QFETCH(QString, scheme);
        HttpStub stub;
        QString url = stub.url("/img/scheme");
        url.replace(0, url.indexOf(':'), scheme);
        if (scheme.isEmpty()) url = url.mid(3);  // "127.0.0.1:port/img/scheme"
        Result r;
        QVERIFY(loadAndWait(url, &r));  // before load returned
        QVERIFY(r.pixmap.isNull());
        // Gives a request sent by mistake time to reach the server before the count is read.
        QTest::qWait(100);
        QCOMPARE(stub.totalHits(), 0);
        QVERIFY(!cache().contains(NetworkImageCache::CacheKey(url, QSize())));
    }

    // Without the installation's CA the test server is not trusted: no picture.
    void untrustedServerRefused() {
        trustTestCa(false);
        HttpStub stub;
        WarningCapture warnings;
        Result r;
        loadAndWait(stub.url("/img/untrusted"), &r);
        // Trust is restored before the first check, because a failed check returns at once and
        // would leave later tests without the CA.
        trustTestCa(true);
        QCOMPARE(r.calls, 1);
        QVERIFY(r.pixmap.isNull());
        // The handshake fails before the GET is sent, so the server never sees a path.
        QCOMPARE(stub.hits("/img/untrusted"), 0);
        QCOMPARE(warnings.lines().filter("Image load failed:").size(), 1);
    }

    void keyIsMd5AndSize() {
        const QString url = "http://example.com/a.png";
        const QString md5 = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex();
        // A default QSize is -1 by -1, and those numbers go into the key as they are, which keeps
        // the unscaled picture apart from any scaled one.
        QCOMPARE(NetworkImageCache::CacheKey(url, QSize()), md5 + "_-1x-1");
        QCOMPARE(NetworkImageCache::CacheKey(url, QSize(100, 50)), md5 + "_100x50");
    }

    void emptyUrlAnswersAtOnceWithNullPicture() {
        HttpStub stub;
        int calls = 0;
        bool isNull = false;
        cache().load(QString(), [&](const QPixmap& p) {
            ++calls;
            isNull = p.isNull();
        });
        // No event loop has run since load(), so a count of 1 proves that the callback ran inside
        // the call.
        QCOMPARE(calls, 1);
        QVERIFY(isNull);
        QCOMPARE(stub.totalHits(), 0);
    }

    void secondLoadComesFromMemory() {
        HttpStub stub;
        const QString url = stub.url("/img/twice");
        Result first, second;
        QVERIFY(!loadAndWait(url, &first));
        QCOMPARE(first.pixmap.size(), QSize(400, 400));
        QVERIFY(cache().contains(NetworkImageCache::CacheKey(url, QSize())));
        // The reply was marked no-store, so the disk cache cannot be the source: an early answer
        // and a single hit mean memory.
        QVERIFY(loadAndWait(url, &second));  // before load returned
        QCOMPARE(second.calls, 1);
        QCOMPARE(second.pixmap.size(), QSize(400, 400));
        QCOMPARE(stub.hits("/img/twice"), 1);
    }

    void otherSizeIsAnotherFetch() {
        HttpStub stub;
        const QString url = stub.url("/img/sized");
        Result plain, sized;
        loadAndWait(url, &plain);
        // The size is part of the key, so the 400x400 picture already in memory does not answer
        // this call. Fitting it into 100x50 takes the smaller factor, 50/400, and gives 50x50.
        QVERIFY(!loadAndWait(url, &sized, QSize(100, 50)));
        QCOMPARE(stub.hits("/img/sized"), 2);
        // Scaled into 100x50 with the aspect ratio kept.
        QCOMPARE(sized.pixmap.size(), QSize(50, 50));
        QCOMPARE(cache().memoryCount(), 2);
    }

    void earlierRunsComeFromTheDiskCache() {
        HttpStub stub;
        const QString url = stub.url("/cached/disk");
        Result first, second;
        loadAndWait(url, &first);
        // Empties memory alone. The second answer then comes from disk: not before load() returns,
        // yet without a second request to the server.
        cache().clearMemory();
        QVERIFY(!loadAndWait(url, &second));
        QCOMPARE(second.pixmap.size(), QSize(400, 400));
        QCOMPARE(stub.hits("/cached/disk"), 1);
    }

    void htmlPageGivesNullAndIsNotStored() {
        HttpStub stub;
        WarningCapture warnings;
        Result r;
        loadAndWait(stub.url("/page.html"), &r);
        QCOMPARE(r.calls, 1);
        QVERIFY(r.pixmap.isNull());
        QCOMPARE(cache().memoryCount(), 0);
        // An answer with status 200 that is not a picture gives null without this warning, unlike
        // the 404 in notFoundIsLoggedAndGivesNull().
        QVERIFY(warnings.lines().filter("Image load failed:").isEmpty());
    }

    void replyOverTheSizeLimitGivesNull() {
        HttpStub stub;
        Result r;
        // The body starts with a valid 40x40 picture, so a null result comes from its length and
        // not from bad data. The small load afterwards shows that the cache still works after a
        // refusal.
        loadAndWait(stub.url("/huge/1"), &r);
        QCOMPARE(r.calls, 1);
        QVERIFY(r.pixmap.isNull());
        QCOMPARE(cache().memoryCount(), 0);
        Result small;
        loadAndWait(stub.url("/img/small"), &small);
        QVERIFY(!small.pixmap.isNull());
    }

    // The declared size is read before anything is decoded; beyond the limit nothing is.
    void declaredSize_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSize>("expected");  // invalid: refused
        // Holds no image data, so nothing but the declared size can be judged.
        QTest::newRow("30000 square, header alone") << GreyPng(30000, 30000, false) << QSize();
        QTest::newRow("one pixel too wide") << GreyPng(kMaxPictureSide + 1, 1) << QSize();
        QTest::newRow("one pixel too tall") << GreyPng(1, kMaxPictureSide + 1) << QSize();
        // The limit itself is allowed; the two rows above are one pixel beyond it.
        QTest::newRow("largest allowed") << GreyPng(kMaxPictureSide, kMaxPictureSide) << QSize(kMaxPictureSide, kMaxPictureSide);
        QTest::newRow("thumbnail") << PngBytes(QSize(320, 180), Qt::blue) << QSize(320, 180);
        QTest::newRow("zero width") << GreyPng(0, 10, false) << QSize();
        QTest::newRow("no picture") << QByteArray("<html>not a picture</html>") << QSize();
        QTest::newRow("empty") << QByteArray() << QSize();
        // 33 bytes are the 8 of the signature and the 25 of the IHDR chunk: a correct header with
        // nothing behind it.
        QTest::newRow("cut after the header") << GreyPng(64, 64, false).left(33) << QSize();
    }
    void declaredSize() {
        QFETCH(QByteArray, data);
        QFETCH(QSize, expected);
        const QImage image = DecodeBoundedPicture(data);
        // An invalid expected size stands for a refusal, so the image must be null exactly when
        // that size is invalid.
        QCOMPARE(image.isNull(), !expected.isValid());
        if (expected.isValid()) QCOMPARE(image.size(), expected);
    }

    // A picture of under a megabyte that declares 30000 x 30000 pixels (900 MB decoded) is refused by
    // the loader before it is decoded: the process does not grow.
    void hugeDeclaredPictureRefusedWithMemoryUnchanged() {
        const QByteArray png = GreyPng(30000, 30000);
        // A larger file would be refused for its length, and the memory figures would then say
        // nothing about decoding.
        QVERIFY2(png.size() < kMaxReplyBytes, "the picture must pass the reply size limit");
        DripServer server;
        // Warm up the connection, TLS and decoding with a small picture so their memory is in the figures before.
        server.setBody(PngBytes(QSize(64, 64), Qt::blue));
        Result warm;
        loadAndWait(server.url("/warm.png"), &warm);
        QVERIFY(!warm.pixmap.isNull());
        server.setBody(png);
        // The warm-up picture is already stored, so the count is compared with this figure and not
        // with zero.
        const int stored = cache().memoryCount();
        // The peak catches a large buffer that was allocated and freed again, which the current
        // size would miss. One byte a pixel makes 900 MB, far above the 32 MB allowed below.
        const long peakBefore = ProcStatus::Kb("VmHWM");
        const long rssBefore = ProcStatus::Kb("VmRSS");
        Result r;
        loadAndWait(server.url("/huge.png"), &r);
        const long peakAfter = ProcStatus::Kb("VmHWM");
        const long rssAfter = ProcStatus::Kb("VmRSS");
        qInfo() << "picture" << png.size() << "bytes; resident kB before" << rssBefore << "after" << rssAfter
                << "; peak kB before" << peakBefore << "after" << peakAfter;
        QCOMPARE(r.calls, 1);
        QVERIFY(r.pixmap.isNull());
        QCOMPARE(cache().memoryCount(), stored);
        QVERIFY2(peakAfter - peakBefore < 32 * 1024, "the peak resident size grew");
        QVERIFY2(rssAfter - rssBefore < 32 * 1024, "the resident size grew");
    }

    // A reply dripping a byte every half second never stalls; the overall limit ends it.
    void overallLimitEndsDrippingPicture() {
        DripServer server;
        // Only the overall limit is shortened. The stall timeout keeps its normal value, so the
        // warning about the overall limit shows which of the two ended the fetch.
        cache().setTransferLimits(NetworkImageCache::kTransferTimeoutMs, 1500);
        WarningCapture warnings;
        Result r;
        cache().load(server.url("/drip/1"), [&](const QPixmap& p) {
            ++r.calls;
            r.pixmap = p;
        });
        QVERIFY(QTest::qWaitFor([&] { return r.calls > 0; }, 20000));
        cache().setTransferLimits(NetworkImageCache::kTransferTimeoutMs, NetworkImageCache::kOverallLimitMs);
        QCOMPARE(r.calls, 1);
        QVERIFY(r.pixmap.isNull());
        QCOMPARE(warnings.lines().filter("overall time limit").size(), 1);
        QCOMPARE(warnings.lines().filter("Image load failed:").size(), 1);
    }

    // Six dripping pictures of one host hold neither another host's picture nor, past the overall
    // limit, a good picture of their own host.
    void slowHostHoldsOnlyItsOwnFetches() {
        DripServer slow;
        DripServer other;
        slow.setBody(PngBytes(QSize(20, 20), Qt::green));
        other.setBody(PngBytes(QSize(30, 30), Qt::red));
        cache().setTransferLimits(NetworkImageCache::kTransferTimeoutMs, 2000);
        int dripsDone = 0;
        for (int i = 0; i < 6; ++i)
            cache().load(slow.url(QString("/drip/%1").arg(i)), [&](const QPixmap& p) {
                // A failed check here leaves only the callback. The count is then not raised, and
                // the final wait for six fails as well.
                QVERIFY(p.isNull());
                ++dripsDone;
            });
        Result own;
        // Stays -1 until the good picture arrives, then keeps how many drips had ended by that
        // moment.
        int dripsDoneBeforeOwn = -1;
        cache().load(slow.url("/img/good"), [&](const QPixmap& p) {
            ++own.calls;
            own.pixmap = p;
            dripsDoneBeforeOwn = dripsDone;
        });
        Result elsewhere;
        // This wait runs the event loop for both servers, so the drips are under way while the
        // other host answers.
        const bool early = loadAndWait(other.url("/img/elsewhere"), &elsewhere);
        QVERIFY(!early);
        QCOMPARE(elsewhere.pixmap.size(), QSize(30, 30));
        QCOMPARE(dripsDone, 0);  // still dripping when the other host's picture came
        QCOMPARE(own.calls, 0);  // waiting in its host's queue
        // Six drips and one picture were asked for, but no more than the allowed number may have
        // reached the server.
        QVERIFY(slow.requests() <= NetworkImageCache::kMaxFetchesPerHost);

        QVERIFY(QTest::qWaitFor([&] { return own.calls > 0; }, 20000));
        QCOMPARE(own.pixmap.size(), QSize(20, 20));
        // The drips were queued first and hold all the places of their host, so the good picture
        // can start only after the limit has cut some of them off.
        QVERIFY(dripsDoneBeforeOwn >= NetworkImageCache::kMaxFetchesPerHost);
        // The callbacks refer to local variables, so the test must not return while a drip is
        // still open.
        QVERIFY(QTest::qWaitFor([&] { return dripsDone == 6; }, 20000));
        cache().setTransferLimits(NetworkImageCache::kTransferTimeoutMs, NetworkImageCache::kOverallLimitMs);
    }

    void notFoundIsLoggedAndGivesNull() {
        HttpStub stub;
        WarningCapture warnings;
        Result r;
        loadAndWait(stub.url("/missing"), &r);
        QCOMPARE(r.calls, 1);
        QVERIFY(r.pixmap.isNull());
        // A failure is not stored, so it takes no place among the entries.
        QCOMPARE(cache().memoryCount(), 0);
        QCOMPARE(warnings.lines().filter("Image load failed:").size(), 1);
    }

    void redirectsAreFollowed() {
        HttpStub stub;
        Result r;
        loadAndWait(stub.url("/redirect"), &r);
        QCOMPARE(r.pixmap.size(), QSize(400, 400));
        QCOMPARE(stub.hits("/img/redirected"), 1);
    }

    void leastRecentlyUsedGoesFirst() {
        HttpStub stub;
        qint64 now = 1000;
        // The clock reads the local variable by reference, so assigning to now moves the cache's
        // time without waiting.
        cache().setClock([&] { return now; });
        Result r0;
        loadAndWait(stub.url("/img/lru0"), &r0);
        now = 2000;
        // Fills the cache exactly to its limit: lru0 has time 1000 and the other 99 share 2000.
        for (int i = 1; i < NetworkImageCache::kMaxEntries; ++i) {
            Result r;
            QVERIFY(!loadAndWait(stub.url(QString("/img/lru%1").arg(i)), &r));
        }
        QCOMPARE(cache().memoryCount(), 100);
        // A use refreshes the last-used time: lru0 is now the newest, lru1.. share the older time.
        now = 3000;
        Result again;
        QVERIFY(loadAndWait(stub.url("/img/lru0"), &again));
        QStringList older;
        for (int i = 1; i < NetworkImageCache::kMaxEntries; ++i)
            older << NetworkImageCache::CacheKey(stub.url(QString("/img/lru%1").arg(i)), QSize());
        // Keys start with an MD5 of the address, so their order has nothing to do with the loop
        // number; the entry expected to go must be found by sorting.
        std::sort(older.begin(), older.end());

        Result extra;
        // The 101st picture forces one entry out. Without the refresh at 3000, lru0 with its time
        // of 1000 would have been the one to go.
        loadAndWait(stub.url("/img/lru-extra"), &extra);
        QCOMPARE(cache().memoryCount(), 100);
        QVERIFY(cache().contains(NetworkImageCache::CacheKey(stub.url("/img/lru0"), QSize())));
        QVERIFY(cache().contains(NetworkImageCache::CacheKey(stub.url("/img/lru-extra"), QSize())));
        // Of the entries with the smallest time, the first in key order went.
        QVERIFY(!cache().contains(older.first()));
        QVERIFY(cache().contains(older.at(1)));
    }

    void droppedWhenTheReceiverIsGone() {
        HttpStub stub;
        QSignalSpy finished(&cache().manager(), &QNetworkAccessManager::finished);
        auto* receiver = new QObject;
        int calls = 0;
        cache().load(stub.url("/slow/gone"), receiver, [&](const QPixmap&) { ++calls; });
        // The request must have reached the server before the receiver is deleted, or the test
        // would not cover a fetch in flight.
        QTRY_COMPARE(stub.held(), 1);
        delete receiver;
        stub.release();
        // Waits for the reply itself to finish; otherwise a count of zero could just mean that
        // nothing had arrived yet.
        QTRY_COMPARE(finished.count(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
    }

    void guardedReceiverStillAliveGetsThePicture() {
        HttpStub stub;
        QObject receiver;
        int calls = 0;
        cache().load(stub.url("/img/alive"), &receiver,
                     [&](const QPixmap& p) { calls += p.isNull() ? 100 : 1; });
        QTRY_COMPARE(calls, 1);
    }

    void labelShowsErrorPictureForEmptyAddress() {
        UrlImageWidget label;
        label.resize(100, 50);
        // The results are read without running the event loop, so the error picture must be set
        // inside SetUrl().
        label.SetUrl(QString());
        // At once, at the error picture's own size.
        const QPixmap error(ICON_MSG_PIX_ERROR);
        QVERIFY(!error.isNull());
        QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), error.size());
        QCOMPARE(label.pixmap(Qt::ReturnByValue).toImage(), error.toImage());
    }

    void labelScalesThePictureIntoItself() {
        HttpStub stub;
        UrlImageWidget label;
        label.resize(100, 50);
        label.SetUrl(stub.url("/img/label"));
        QTRY_VERIFY(!label.pixmap(Qt::ReturnByValue).isNull());
        // The 400x400 picture is fitted into the 100x50 label with its aspect ratio kept, so the
        // height decides.
        QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(50, 50));
    }

    void labelShowsErrorPictureWhenTheDownloadFails() {
        HttpStub stub;
        UrlImageWidget label;
        label.resize(100, 50);
        label.SetUrl(stub.url("/missing"));
        QVERIFY(label.pixmap(Qt::ReturnByValue).isNull());  // nothing until the failure arrives
        QTRY_VERIFY(!label.pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(label.pixmap(Qt::ReturnByValue).toImage(), QPixmap(ICON_MSG_PIX_ERROR).toImage());
    }

    void newAddressClearsTheOldPicture() {
        HttpStub stub;
        UrlImageWidget label;
        label.resize(100, 50);
        label.SetUrl(stub.url("/img/first"));
        QTRY_VERIFY(!label.pixmap(Qt::ReturnByValue).isNull());
        // A held address keeps the label between two pictures, long enough to see that the old one
        // has gone.
        label.SetUrl(stub.url("/slow/second"));
        QVERIFY(label.pixmap(Qt::ReturnByValue).isNull());
        QTRY_COMPARE(stub.held(), 1);
        stub.release();
        // The released picture is 10x10, so the label also enlarges: five times, up to its height
        // of 50.
        QTRY_COMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(50, 50));
    }

    void olderFetchDoesNotReplaceNewerPicture() {
        HttpStub stub;
        UrlImageWidget label;
        label.resize(100, 50);
        label.SetUrl(stub.url("/slow/older"));
        QTRY_COMPARE(stub.held(), 1);
        label.SetUrl(stub.url("/img/newer"));
        QTRY_COMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(50, 50));
        // Made after the newer picture is shown, so the one finish it waits for belongs to the
        // older fetch.
        QSignalSpy finished(&cache().manager(), &QNetworkAccessManager::finished);
        stub.release();  // the older answer is a 10x10 picture
        QTRY_COMPARE(finished.count(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(50, 50));
    }

    void labelDestroyedBeforeThePictureArrives() {
        HttpStub stub;
        QSignalSpy finished(&cache().manager(), &QNetworkAccessManager::finished);
        auto* label = new UrlImageWidget;
        label->SetUrl(stub.url("/slow/destroyed"));
        QTRY_COMPARE(stub.held(), 1);
        delete label;
        stub.release();
        QTRY_COMPARE(finished.count(), 1);
        QCoreApplication::processEvents();  // the late picture is dropped without touching the label
        // Only the delivery is dropped: the picture itself was still decoded and stored, ready for
        // the next load of that address.
        QCOMPARE(cache().memoryCount(), 1);
    }
};

// The test class is defined in a .cpp file, so the output of moc has to be included after it.
KVS_TEST_MAIN(TestImageCache)
#include "tst_image_cache.moc"
