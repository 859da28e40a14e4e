// Media library: player states and callbacks, checkable frames and sound, snapshots and recordings,
// faults, calls from inside callbacks, destroy, the recording player's clock and the intercom.
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "TestSupport.h"
#include "iotendpoint.h"
#include "lvmedia.h"
#include "lvmedia_sim.h"

namespace {

// The LivePlayer and VodPlayer wrappers register their probes under this index, and Probe::check
// counts a callback that arrives with another one. Zero would be a poor choice, as a lost or
// defaulted index would then go unnoticed.
constexpr long kIndex = 7;

// What a, b and c hold depends on the name: a state or a time in a, a size in a and b, an error's
// code and sub-code in a and b, bits, rate and channels in all three. The defaults let an event be
// written with fewer values, as in {"completion"}.
struct Event {
    QString name;
    int a = 0, b = 0, c = 0;
};

// Records every callback of one player; hooks run on the library's thread without the probe's lock.
class Probe : public ILVPlayerCallback, public ILVPlayerExternalRenderCallback {
public:
    // Takes the lock because add() copies the hook on the library's thread. The new hook counts
    // from the next event on; a copy that add() has already taken still runs to its end.
    void setOnEvent(std::function<void(const Event&)> hook) {
        std::lock_guard<std::mutex> lock(mu);
        onEvent = std::move(hook);
    }
    // onFrame and onAudio are plain members without a lock, read on the library's threads. Assign
    // them before the start or after the session has reported state 0, not while frames or sound
    // are being delivered.
    std::function<void(int64_t ts)> onFrame;
    std::function<void(int64_t ts)> onAudio;
    std::atomic<bool> closed{false};  // set after destroy: any callback then is a fault
    // Breaches are counted here rather than asserted in the callback, because QCOMPARE and QVERIFY
    // return from the function they stand in and could not end the test slot from another thread.
    // The counters are atomic as the test thread reads them while callbacks go on.
    std::atomic<int> lateCallbacks{0};
    std::atomic<int> wrongThread{0};
    std::atomic<int> wrongIndex{0};
    // Raised after the stamp is stored, so a test that has waited for frames >= 3 finds at least
    // three stamps, unless it called clearMedia() in between. audioBlocks follows the same order.
    std::atomic<int> frames{0};
    std::atomic<int> audioBlocks{0};

    // The message is stored before the event is added, so a test that sees the error in names()
    // can read lastMessage() at once. The inner block releases the lock first, since add() takes
    // the same non-recursive mutex.
    void onError(const LVErrorInfo_t& e, long idx) override {
        {
            std::lock_guard<std::mutex> lock(mu);
            message = QString::fromStdString(e.message);
        }
        add({"error", e.code, e.subCode}, idx);
    }
    void onPlayerStateChange(int state, long idx) override { add({"state", state}, idx); }
    void onRenderedFirstFrame(int ms, long idx) override { add({"first", ms}, idx); }
    void onVideoSizeChanged(int w, int h, long idx) override { add({"size", w, h}, idx); }
    void onVodCompletion(long idx) override { add({"completion"}, idx); }
    // Frames bypass add() and so do not appear in names(). That lets tests compare the whole event
    // list exactly, however many frames happened to arrive. The hook runs last and unlocked, so it
    // may call the probe or the player.
    void onVideoFrameUpdate(int w, int h, int64_t ts, long idx) override {
        check(idx);
        {
            std::lock_guard<std::mutex> lock(mu);
            frameTs.push_back(ts);
            frameSize = QSize(w, h);
        }
        ++frames;
        if (onFrame) onFrame(ts);
    }
    void onAudioHeader(int bits, int rate, int channels, long idx) override {
        add({"audio", bits, rate, channels}, idx);
    }
    // Copies the samples, as the pointer is only relied on during the call. Bytes, stamp and
    // length go in under one lock, which keeps the three containers in step. The block is counted
    // before onAudio runs, so a test can see the count rise while a sleeping hook still holds the
    // library's thread.
    bool onAudioData(const uint8_t* data, int length, int64_t ts, long idx) override {
        check(idx);
        {
            std::lock_guard<std::mutex> lock(mu);
            pcm.append(reinterpret_cast<const char*>(data), length);
            audioTs.push_back(ts);
            audioLengths.push_back(length);
        }
        ++audioBlocks;
        if (onAudio) onAudio(ts);
        return true;
    }

    // Builds a fresh copy as text under the lock, so the caller can walk through it while new
    // events arrive.
    QStringList names() {
        std::lock_guard<std::mutex> lock(mu);
        QStringList out;
        for (const Event& e : events) out << text(e);
        return out;
    }
    bool has(const QString& name) { return names().contains(name); }
    int count(const QString& name) { return names().count(name); }
    // Takes a position that was read earlier as names().size(). It stays valid because events are
    // appended and not removed; clearMedia() leaves them alone. With nothing new the list is
    // empty.
    QStringList since(int from) { return names().mid(from); }
    std::vector<int64_t> frameStamps() {
        std::lock_guard<std::mutex> lock(mu);
        return frameTs;
    }
    std::vector<int64_t> audioStamps() {
        std::lock_guard<std::mutex> lock(mu);
        return audioTs;
    }
    QByteArray audio() {
        std::lock_guard<std::mutex> lock(mu);
        return pcm;
    }
    std::vector<int> blockLengths() {
        std::lock_guard<std::mutex> lock(mu);
        return audioLengths;
    }
    // The time is kept out of the text form, since it varies from run to run and would spoil exact
    // list comparisons. Gives -1 when no first frame has been reported.
    int firstFrameMs() {
        std::lock_guard<std::mutex> lock(mu);
        for (const Event& e : events)
            if (e.name == "first") return e.a;
        return -1;
    }
    QString lastMessage() {
        std::lock_guard<std::mutex> lock(mu);
        return message;
    }
    // Empties the stamps and the sound but not the events, nor the frames and audioBlocks
    // counters. A test that clears in mid-play must therefore wait on frameStamps() or on a count
    // relative to an earlier one. A callback already under way may still add an entry after the
    // clear.
    void clearMedia() {
        std::lock_guard<std::mutex> lock(mu);
        frameTs.clear();
        audioTs.clear();
        pcm.clear();
        audioLengths.clear();
    }

    // These strings are what the expected lists in the tests are written in, so a change of format
    // breaks those comparisons. {"size", 640, 360} becomes "size:640x360" and {"error", 5, 1003}
    // becomes "error:5/1003"; "completion" stays as it is.
    static QString text(const Event& e) {
        if (e.name == "state") return QString("state:%1").arg(e.a);
        if (e.name == "size") return QString("size:%1x%2").arg(e.a).arg(e.b);
        if (e.name == "audio") return QString("audio:%1/%2/%3").arg(e.a).arg(e.b).arg(e.c);
        if (e.name == "error") return QString("error:%1/%2").arg(e.a).arg(e.b);
        return e.name;  // "first" carries its time separately
    }

private:
    // Runs first in each callback that reaches it, before the lock and the hook, so a late or
    // misdirected call is counted even if the hook then blocks.
    void check(long idx) {
        if (closed) ++lateCallbacks;
        if (std::this_thread::get_id() == testThread) ++wrongThread;
        if (idx != kIndex) ++wrongIndex;
    }
    // The event is stored before the hook runs, so the hook finds it in names(). The hook is
    // copied under the lock and called after its release: called under it, a hook that asks for
    // names() or replaces itself through setOnEvent() would deadlock.
    void add(const Event& e, long idx) {
        check(idx);
        std::function<void(const Event&)> hook;
        {
            std::lock_guard<std::mutex> lock(mu);
            events.push_back(e);
            hook = onEvent;
        }
        if (hook) hook(e);
    }

    std::mutex mu;
    std::function<void(const Event&)> onEvent;  // under mu; set through setOnEvent
    std::vector<Event> events;
    std::vector<int64_t> frameTs;
    std::vector<int64_t> audioTs;
    std::vector<int> audioLengths;
    QByteArray pcm;
    QSize frameSize;
    QString message;
    // Fixed when the probe is constructed, so the probe must be created on the thread that runs
    // the test. Otherwise wrongThread counts against the wrong one.
    const std::thread::id testThread = std::this_thread::get_id();
};

// The intercom's counterpart to Probe, kept simpler: events are stored directly as text, there are
// no hooks, and the index is ignored, so the tests are free to register under differing numbers.
class IntercomProbe : public ILVLiveIntercomCallback {
public:
    void onError(const LVErrorInfo_t& e, long) override {
        add(QString("error:%1/%2").arg(e.code).arg(e.subCode));
    }
    void onTalkReady(long) override { add("talkReady"); }
    void onRecorderStart(long) override { add("recorderStart"); }
    void onRecorderEnd(long) override { add("recorderEnd"); }
    QStringList names() {
        std::lock_guard<std::mutex> lock(mu);
        return events;
    }
    std::atomic<int> wrongThread{0};

private:
    void add(const QString& name) {
        if (std::this_thread::get_id() == testThread) ++wrongThread;
        std::lock_guard<std::mutex> lock(mu);
        events << name;
    }
    std::mutex mu;
    QStringList events;
    const std::thread::id testThread = std::this_thread::get_id();
};

// Short delays keep the tests quick. Some values are also expected results: the first frame may
// not be reported before 20 ms, and 30 fps, connect type 2 and decoder type 0 are read back in
// liveStateSequence. Fields not set here keep their defaults.
lvsim::DeviceFacts fastFacts() {
    lvsim::DeviceFacts f;
    f.firstFrameDelayMs = 20;
    f.seekDelayMs = 20;
    f.fps = 30;
    f.connectType = 2;
    f.decoderType = 0;
    return f;
}

// A device id whose colour and tone key is k.
std::string deviceWithKey(int k) {
    // Tries "dev-0", "dev-1" and so on until the tone fits; k = 3 looks for 700 Hz. There is no
    // other way out of the loop, so k must be a key that some id maps to. The tests use 0 to 7.
    for (int i = 0;; ++i) {
        const std::string id = "dev-" + std::to_string(i);
        if (lvsim::toneFrequency(id) == 400 + 100 * k) return id;
    }
}

// Goertzel filter: the power of a single frequency in signed 16-bit mono samples. For 400 Hz at
// 8000 Hz the coefficient is 2·cos(0.314), about 1.902. The result grows with the number of
// samples, so compare values taken from the same buffer only. An empty buffer gives 0.
double goertzel(const QByteArray& pcm, int rate, double frequency) {
    const int n = pcm.size() / 2;
    const int16_t* s = reinterpret_cast<const int16_t*>(pcm.constData());
    const double coeff = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
    double q1 = 0, q2 = 0;
    for (int i = 0; i < n; ++i) {
        const double q0 = coeff * q1 - q2 + s[i];
        q2 = q1;
        q1 = q0;
    }
    // The squared magnitude, worked out from the last two filter states. Without a square root the
    // ratios that the tests check are ratios of power, not of amplitude.
    return q1 * q1 + q2 * q2 - coeff * q1 * q2;
}

// Owns one live player together with the probe it reports to. The destructor's body destroys the
// player before the members go, so the probe outlives the callbacks. After a failed creation p
// stays null, which the constructor and destroy() allow for but start() does not.
struct LivePlayer {
    ILVLivePlayer* p = nullptr;
    Probe probe;
    explicit LivePlayer(bool registerCallbacks = true) {
        p = createLVLivePlayer();
        if (p && registerCallbacks) {
            p->SetPlayerCallback(&probe, kIndex);
            p->SetExternalRender(true, true, &probe, kIndex);
        }
    }
    ~LivePlayer() { destroy(); }
    // May be called more than once: destroying sets p to null, so the destructor's later call
    // skips it. The probe is marked closed after the destroy call has returned, so callbacks
    // during the destruction are still legitimate and do not count as late.
    void destroy() {
        if (p) destroyLVLivePlayer(&p);
        probe.closed = true;
    }
    // The order matters to liveStateSequence, which finds SetPlayParamA as the first recorded call
    // and SetDataSource as the third. Returns StartPlay's own result; failures met later arrive as
    // callbacks instead.
    int start(const std::string& id, int streamType) {
        p->SetPlayParamA(0);
        p->SetPlayParamB(0);
        p->SetDataSource(id.c_str(), streamType);
        return p->StartPlay();
    }
};

// The recording player's counterpart to LivePlayer, with the same ownership: the player is
// destroyed in the destructor's body, while the probe it points to still exists. The source is
// left to the test, as card and cloud recordings are set by different calls.
struct VodPlayer {
    ILVVodPlayer* p = nullptr;
    Probe probe;
    VodPlayer() {
        p = createLVVodPlayer();
        p->SetPlayerCallback(&probe, kIndex);
        p->SetExternalRender(true, true, &probe, kIndex);
    }
    ~VodPlayer() {
        if (p) destroyLVVodPlayer(&p);
        probe.closed = true;
    }
};

// An owned copy of one picture in planar YUV 4:2:0: w·h bytes of luma, then the two chroma planes
// of a quarter of that each. While ok is false the other fields say nothing.
struct Frame {
    int w = 0, h = 0;
    QByteArray bytes;
    bool ok = false;
};

// Copies the picture before releasing it, as the buffer belongs to the player again afterwards.
// 640x360 gives 640·360·3/2 = 345600 bytes. The release is called even when nothing was acquired,
// which the player accepts. Don't call this while the test itself holds an acquired frame: it
// makes its own acquire and release.
template <typename P>
Frame grab(P* player) {
    LVYuvFrame_t f{0, 0, 0, nullptr};
    Frame out;
    if (player->AcquireYuvFrame(&f, 0) == 0 && f.data) {
        out.w = f.width;
        out.h = f.height;
        out.bytes = QByteArray(reinterpret_cast<const char*>(f.data), f.width * f.height * 3 / 2);
        out.ok = true;
    }
    player->ReleaseYuvFrame();
    return out;
}

// Reads the code from the luma plane at the start of the bytes. The width serves as the stride
// too, because the copied rows have no padding. seconds may be null when the caller wants the
// frame number alone.
bool decode(const Frame& f, int* frameNo, int64_t* seconds) {
    return lvsim::decodeBlockCode(reinterpret_cast<const uint8_t*>(f.bytes.constData()), f.w, f.h, f.w,
                                  frameNo, seconds);
}

int64_t utcSecondsOfDay() { return QDateTime::currentSecsSinceEpoch() % lvsim::kMediaSecondsModulus; }

// The distance on a circle, so that a test running across midnight doesn't fail. With a modulus of
// 86400, the seconds 86399 and 1 differ by 86398 one way and by 2 the other, and the result is 2.
int64_t dayDistance(int64_t a, int64_t b) {
    const int64_t d = std::llabs(a - b) % lvsim::kMediaSecondsModulus;
    return std::min(d, lvsim::kMediaSecondsModulus - d);
}

// The first and the last picture of a recording, and its container facts.
struct Mp4Facts {
    QString format;
    int width = 0, height = 0;
    int videoCodec = 0, audioCodec = -1;
    int64_t durationMs = 0;
    // Counts all decoded pictures, including those whose code could not be read; firstNo and
    // lastNo move on readable codes alone.
    int frames = 0;
    int firstNo = -1, lastNo = -1;
    int64_t firstSeconds = -1;
    // Set once the container was opened, a video stream was found and the packets were run through
    // the decoder. It doesn't mean that a code was read: for that, firstNo must be 0 or more.
    bool ok = false;
};

// Decodes the whole file rather than trusting its header, so that the frame numbers inside the
// pictures can be held against the recorded time. An mp4 that was cut off before its index was
// written fails to open and comes back with ok false.
Mp4Facts probeMp4(const QString& path) {
    Mp4Facts r;
    AVFormatContext* fmt = nullptr;
    // FFmpeg frees the context itself when opening fails, so this return needs no close. The later
    // returns do.
    if (avformat_open_input(&fmt, path.toUtf8().constData(), nullptr, nullptr) < 0) return r;
    if (avformat_find_stream_info(fmt, nullptr) < 0) {
        avformat_close_input(&fmt);
        return r;
    }
    r.format = QString::fromLatin1(fmt->iformat->name);
    // FFmpeg gives the duration in units of 1/AV_TIME_BASE s, that is in microseconds: 1333333
    // becomes 1333 ms. Multiplying before dividing keeps the milliseconds.
    r.durationMs = fmt->duration * 1000 / AV_TIME_BASE;
    int vi = -1;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVCodecParameters* par = fmt->streams[i]->codecpar;
        // The first video stream wins, and its index is what the read loop filters packets by. For
        // sound the codec of the last stream found is kept.
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && vi < 0) {
            vi = static_cast<int>(i);
            r.width = par->width;
            r.height = par->height;
            r.videoCodec = par->codec_id;
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            r.audioCodec = par->codec_id;
        }
    }
    if (vi < 0) {
        avformat_close_input(&fmt);
        return r;
    }
    const AVCodec* codec = avcodec_find_decoder(fmt->streams[vi]->codecpar->codec_id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, fmt->streams[vi]->codecpar);
    avcodec_open2(ctx, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // One packet may yield no picture or several, so this drains the decoder until it asks for
    // more input. The stride comes from linesize, as the decoder may pad its rows beyond the
    // width.
    auto take = [&]() {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            int no = -1;
            int64_t sec = -1;
            if (lvsim::decodeBlockCode(frame->data[0], frame->width, frame->height, frame->linesize[0], &no,
                                       &sec)) {
                if (r.firstNo < 0) {
                    r.firstNo = no;
                    r.firstSeconds = sec;
                }
                r.lastNo = no;
            }
            ++r.frames;
        }
    };
    while (av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == vi && avcodec_send_packet(ctx, pkt) >= 0) take();
        av_packet_unref(pkt);
    }
    // A null packet tells the decoder that the stream has ended, so it hands out the pictures it
    // was holding back. Without this and the second take(), the last frames could be missing and
    // lastNo would come out too low.
    avcodec_send_packet(ctx, nullptr);
    take();
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    avformat_close_input(&fmt);
    r.ok = true;
    return r;
}

// One-request-per-connection HTTP server standing in for the device cloud's facts path.
class FactsServer : public QObject {
public:
    QByteArray reply;
    int status = 200;
    QByteArray lastPath;
    QJsonObject lastBody;
    int requests = 0;

    // Port 0 lets the system pick a free port, so test runs side by side don't collide. The server
    // lives on the test thread and answers while its event loop runs, which the QTRY_ waits and
    // qWait provide; a plain sleep would leave the player's request unanswered.
    FactsServer() {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return QString("http://127.0.0.1:%1").arg(server.serverPort()); }
    // Players look their facts up here until the endpoint is set back.
    void useAsDeviceCloud() const {
        // Changes two global settings. init() switches the cloud lookup off again before the next
        // test, but the endpoint has to be set back by the test that called this.
        IotEndpoint ep;
        ep.deviceCloudUrl = url().toStdString();
        iotSetEndpoint(ep);
        lvsim::setCloudLookup(true);
    }

private:
    // A request may arrive in several pieces, so the bytes are collected per socket until the
    // headers and then the announced body are complete. Until then the function returns and waits
    // for the next readyRead.
    void read(QTcpSocket* s) {
        QByteArray& buf = buffers[s];
        buf += s->readAll();
        const int end = buf.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray head = buf.left(end);
        int length = 0;
        for (const QByteArray& line : head.split('\n')) {
            // 15 is the length of "content-length:". The lines are split at the newline, so
            // trimmed() also removes the carriage return left at the end. Without such a header
            // the length stays 0 and the body is taken as empty.
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toInt();
        }
        // The 4 stands for the blank line that ends the headers. With the headers ending at 120
        // and a body of 80 bytes, 204 bytes must have arrived.
        if (buf.size() < end + 4 + length) return;
        // The second word of the request line, as in "POST /path HTTP/1.1". value() gives an empty
        // result rather than failing when the line has no second word.
        lastPath = head.split(' ').value(1);
        lastBody = QJsonDocument::fromJson(buf.mid(end + 4, length)).object();
        ++requests;
        // buf refers to this entry and is dead from here on, so path and body are read before it.
        // Removing the entry also keeps leftovers from reaching a later socket that gets the same
        // address.
        buffers.remove(s);
        s->write("HTTP/1.1 " + QByteArray::number(status) +
                 " X\r\nContent-Type: application/json\r\nContent-Length: " +
                 QByteArray::number(reply.size()) + "\r\nConnection: close\r\n\r\n" + reply);
        // Qt sends what is still waiting to be written before it closes, so even the reply of more
        // than 2 MB used below goes out in full.
        s->disconnectFromHost();
    }
    QTcpServer server;
    QMap<QTcpSocket*, QByteArray> buffers;
};

}  // namespace

// Qt Test calls each private slot as a test, once for every row that the slot of the same name
// ending in _data supplies, with init() before each run. The snapshots and recordings go to a
// temporary folder that is removed with the object.
class TestLvMedia : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString file(const QString& name) { return dir.filePath(name); }

private slots:
    // Many tests reuse the id "cam", so each run starts from a reset simulator. The settings
    // follow the reset, which might otherwise undo them. With the lookup off, a device without
    // facts is reported as unknown instead of being asked for over the network.
    void init() {
        lvsim::reset();
        lvsim::setCloudLookup(false);
        lvsim::setIntercomDelays(10, 40);
    }

    // ---- live player ----

    void liveStateSequence_data() {
        QTest::addColumn<int>("streamType");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::newRow("HD") << 0 << 1280 << 720;
        QTest::newRow("SD") << 1 << 640 << 360;
    }
    // Compares the complete event list, so an extra, missing or swapped callback fails the test.
    // Waiting for three frames makes sure that the first-frame report is in before the comparison.
    // The second half checks that a stop ends the session for good.
    void liveStateSequence() {
        QFETCH(int, streamType);
        QFETCH(int, w);
        QFETCH(int, h);
        lvsim::setDeviceFacts("cam", fastFacts());
        LivePlayer live;
        // Before a start there is no stream: the width reads 0 and the connect type -1. After the
        // stop the connect type must be back at -1.
        QCOMPARE(live.p->GetVideoWidth(), 0);
        QCOMPARE(live.p->GetStreamConnectType(), -1);
        QCOMPARE(live.start("cam", streamType), 0);
        QTRY_VERIFY_WITH_TIMEOUT(live.probe.frames >= 3, 5000);
        const QStringList expected{"state:1", "size:" + QString("%1x%2").arg(w).arg(h), "audio:16/8000/1",
                                   "state:2", "first"};
        QCOMPARE(live.probe.names(), expected);
        // 20 ms is the first-frame delay from fastFacts(), the earliest moment at which a frame
        // may be shown.
        QVERIFY(live.probe.firstFrameMs() >= 20);
        QCOMPARE(live.p->GetVideoWidth(), w);
        QCOMPARE(live.p->GetVideoHeight(), h);
        QCOMPARE(live.p->GetStreamConnectType(), 2);
        QCOMPARE(live.p->GetDecoderType(), 0);
        const QJsonObject stats =
            QJsonDocument::fromJson(QByteArray::fromStdString(live.p->GetStatisticsInfo())).object();
        QCOMPARE(stats.value("fps").toInt(), 30);
        QVERIFY(stats.value("frames").toInt() >= 3);

        lvsim::PlayerInfo info;
        QVERIFY(lvsim::inspectPlayer(live.p, &info));
        // The simulator logs the calls in order. start() makes four, so the source is the third,
        // at index 2.
        QCOMPARE(info.calls.front(), std::string("SetPlayParamA(0)"));
        QCOMPARE(info.calls.at(2), "SetDataSource(cam," + std::to_string(streamType) + ")");
        QCOMPARE(info.state, 2);

        QCOMPARE(live.p->StopPlay(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(live.probe.names().last(), QString("state:0"), 5000);
        // Read after state 0 has been reported. At 30 fps the 150 ms that follow would hold four
        // more frames, so a producer that was still running would show up.
        const int framesAtStop = live.probe.frames;
        QTest::qWait(150);
        QCOMPARE(live.probe.frames.load(), framesAtStop);
        QCOMPARE(live.probe.count("state:0"), 1);
        QCOMPARE(live.p->GetStreamConnectType(), -1);
        LVYuvFrame_t f{0, 0, 0, nullptr};
        // A stopped player refuses the frame and leaves data null. The release after the failed
        // acquire must be harmless, which grab() relies on.
        QCOMPARE(live.p->AcquireYuvFrame(&f, 0), -1);
        QVERIFY(f.data == nullptr);
        live.p->ReleaseYuvFrame();
        QCOMPARE(live.probe.wrongThread.load(), 0);
        QCOMPARE(live.probe.wrongIndex.load(), 0);
    }

    // A start right after a stop comes after the stopped session's last report: 0, then the new session's
    // 1 and 2.
    // Independent cameras run on their own clocks: two players of one device started half a frame apart
    // deliver their frames together; players of different devices started together do not.
    void framesRunOnTheDevicesOwnClock() {
        // Set as the default facts because the test uses seven device ids, none of which gets
        // facts of its own.
        lvsim::DeviceFacts facts;
        facts.fps = 10;  // frames 100 ms apart
        facts.firstFrameDelayMs = 10;
        lvsim::setDefaultFacts(facts);
        constexpr double kInterval = 100.0;
        // The frame hook writes to mu and arrivals. Both are destroyed before player, which is
        // declared ahead of them, so each player is stopped with destroy() before its Clocked goes
        // away.
        struct Clocked {
            LivePlayer player;
            std::mutex mu;
            std::vector<double> arrivals;  // ms of the steady clock
        };
        // Installs the hook before the player is started. It keeps a reference to the Clocked, so
        // these objects live on the heap and don't move when the vector that holds them grows.
        auto watch = [](Clocked& c) {
            c.player.probe.onFrame = [&c](int64_t) {
                const double ms = std::chrono::duration<double, std::milli>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count();
                std::lock_guard<std::mutex> lock(c.mu);
                c.arrivals.push_back(ms);
            };
        };
        // The phase against another one's, in (-50, 50] ms: the median over the frames after the first,
        // which comes at once.
        auto phaseApart = [&](Clocked& a, Clocked& b) {
            std::lock_guard<std::mutex> la(a.mu);
            std::lock_guard<std::mutex> lb(b.mu);
            std::vector<double> d;
            for (size_t i = 1; i < a.arrivals.size(); ++i) {
                for (size_t j = 1; j < b.arrivals.size(); ++j) {
                    // The remainder is folded to the nearer side of the interval: arrivals at 1080
                    // and 800 ms are 280 apart, which leaves 80 and becomes -20, since the next
                    // tick is closer than the last one.
                    double x = std::fmod(a.arrivals[i] - b.arrivals[j], kInterval);
                    if (x > kInterval / 2) x -= kInterval;
                    if (x <= -kInterval / 2) x += kInterval;
                    d.push_back(x);
                }
            }
            std::sort(d.begin(), d.end());
            // The median shrugs off single frames that the scheduler delivered late, where a mean
            // would be pulled along. Without any pairs the result is huge, so that the check for a
            // shared clock fails instead of passing on no data.
            return d.empty() ? 1e9 : std::fabs(d[d.size() / 2]);
        };
        auto enoughFrames = [](std::vector<std::unique_ptr<Clocked>>& all) {
            return QTest::qWaitFor(
                [&] {
                    for (auto& c : all)
                        if (c->player.probe.frames < 8) return false;
                    return true;
                },
                10000);
        };

        std::vector<std::unique_ptr<Clocked>> same;
        for (int i = 0; i < 2; ++i) {
            same.push_back(std::make_unique<Clocked>());
            watch(*same.back());
            QCOMPARE(same.back()->player.start("phase-cam", 1), 0);
            // Half of the 100 ms frame interval. If the clock began with the player instead of
            // belonging to the device, the two would be about 50 ms apart, far beyond the 15 ms
            // allowed below.
            QTest::qWait(50);
        }
        QVERIFY(enoughFrames(same));
        const double sameApart = phaseApart(*same[0], *same[1]);
        QVERIFY2(sameApart < 15, qPrintable(QString::number(sameApart)));
        for (auto& c : same) c->player.destroy();

        std::vector<std::unique_ptr<Clocked>> others;
        for (int i = 0; i < 6; ++i) {
            others.push_back(std::make_unique<Clocked>());
            watch(*others.back());
        }
        // The starts have a loop of their own, after all objects are built, so that they fall
        // close together and the spread measured below comes from the devices rather than from the
        // start times.
        for (int i = 0; i < 6; ++i) QCOMPARE(others[size_t(i)]->player.start("phase-cam-" + std::to_string(i), 1), 0);
        QVERIFY(enoughFrames(others));
        double widest = 0;
        // The widest gap to the first device is what counts, because a single pair may tick close
        // together by chance. More than a quarter of the interval rules out a shared clock.
        for (size_t i = 1; i < others.size(); ++i) widest = std::max(widest, phaseApart(*others[0], *others[i]));
        QVERIFY2(widest > 25, qPrintable(QString::number(widest)));
        for (auto& c : others) c->player.destroy();
    }

    // Stops and starts without waiting, which would expose a late report of the old session
    // landing among those of the new one. Five rounds repeat the race.
    void restartAtOnceReportsTheEndFirst() {
        lvsim::setDeviceFacts("cam", fastFacts());
        lvsim::setDeviceFacts("cam2", fastFacts());
        LivePlayer live;
        QCOMPARE(live.start("cam", 1), 0);
        for (int round = 0; round < 5; ++round) {
            QTRY_COMPARE_WITH_TIMEOUT(live.probe.count("first"), round + 1, 5000);
            const int before = live.probe.names().size();
            QCOMPARE(live.p->StopPlay(), 0);
            // Round 0 goes to "cam2", round 1 back to "cam", and so on, so each restart also
            // changes the device.
            QCOMPARE(live.start(round % 2 ? "cam" : "cam2", 1), 0);
            QTRY_COMPARE_WITH_TIMEOUT(live.probe.count("first"), round + 2, 5000);
            QStringList states;
            for (const QString& n : live.probe.names().mid(before))
                if (n.startsWith("state:")) states << n;
            QCOMPARE(states, QStringList({"state:0", "state:1", "state:2"}));
        }
    }

    void stopWhenIdleReportsNothing() {
        LivePlayer live;
        QCOMPARE(live.p->StopPlay(), 0);
        QCOMPARE(live.p->StartPlay(), -1);  // no data source
        // Gives a stray callback time to arrive; an empty list checked at once would prove
        // nothing.
        QTest::qWait(50);
        QVERIFY(live.probe.names().isEmpty());
    }

    void framesCarryColourAndCode_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("streamType");
        QTest::newRow("key 0 SD") << 0 << 1;
        QTest::newRow("key 2 HD") << 2 << 0;
        QTest::newRow("key 5 SD") << 5 << 1;
    }
    // Takes one frame and checks three things: flat chroma planes with the device's colour, the
    // same colour after conversion to RGB, and a readable code with the present time. A later
    // frame must then carry a higher number.
    void framesCarryColourAndCode() {
        QFETCH(int, key);
        QFETCH(int, streamType);
        const std::string id = deviceWithKey(key);
        lvsim::setDeviceFacts(id, fastFacts());
        LivePlayer live;
        QCOMPARE(live.start(id, streamType), 0);
        QTRY_VERIFY_WITH_TIMEOUT(live.probe.frames >= 2, 5000);
        const Frame a = grab(live.p);
        QVERIFY(a.ok);
        const int w = a.w, h = a.h;
        const uint8_t* y = reinterpret_cast<const uint8_t*>(a.bytes.constData());
        // The planes follow each other without gaps: at 640x360 the U plane starts at byte 230400
        // and the V plane at 288000.
        const uint8_t* u = y + w * h;
        const uint8_t* v = y + w * h * 5 / 4;
        int ey, eu, ev;
        lvsim::deviceYuv(id, &ey, &eu, &ev);
        // Samples the chroma plane instead of reading all of it. A step of 97 doesn't divide the
        // row length, so the samples wander over the columns: about 594 of the 57600 values at
        // 640x360.
        for (int i = 0; i < w / 2 * (h / 2); i += 97) {
            QCOMPARE(int(u[i]), eu);
            QCOMPARE(int(v[i]), ev);
        }
        // Background below the code area, converted as the renderer's shader does.
        const int py = h * 3 / 4, px = w / 2;
        QCOMPARE(int(y[py * w + px]), ey);
        // Limited-range YUV to RGB: luma 16 maps to about 0 and 235 to (0.9216 - 0.0625)·1.1643,
        // just over 1. That is why the results below are clamped before they are rounded, and why
        // a difference of 1 is allowed.
        const double yy = 1.1643 * (y[py * w + px] / 255.0 - 0.0625);
        const double uu = u[(py / 2) * (w / 2) + px / 2] / 255.0 - 0.5;
        const double vv = v[(py / 2) * (w / 2) + px / 2] / 255.0 - 0.5;
        const lvsim::Rgb rgb = lvsim::expectedDeviceColour(id);
        QVERIFY(std::abs(int(std::lround(std::clamp(yy + 1.5958 * vv, 0.0, 1.0) * 255)) - rgb.r) <= 1);
        QVERIFY(std::abs(int(std::lround(std::clamp(yy - 0.39173 * uu - 0.8129 * vv, 0.0, 1.0) * 255)) -
                         rgb.g) <= 1);
        QVERIFY(std::abs(int(std::lround(std::clamp(yy + 2.017 * uu, 0.0, 1.0) * 255)) - rgb.b) <= 1);

        int n1 = -1, n2 = -1;
        int64_t s1 = -1, s2 = -1;
        QVERIFY(decode(a, &n1, &s1));
        QVERIFY(dayDistance(s1, utcSecondsOfDay()) <= 2);
        // Read after the first grab, so two further frames guarantee that the second grab gets a
        // newer picture than the first.
        const int seen = live.probe.frames;
        QTRY_VERIFY_WITH_TIMEOUT(live.probe.frames >= seen + 2, 5000);
        const Frame b = grab(live.p);
        QVERIFY(decode(b, &n2, &s2));
        QVERIFY(n2 > n1);
    }

    // A set drops duplicates, so two keys with the same colour would leave fewer than eight
    // entries. The other tests need this to tell the devices apart.
    void coloursDifferByKey() {
        QSet<QString> colours;
        for (int k = 0; k < 8; ++k) {
            const lvsim::Rgb c = lvsim::expectedDeviceColour(deviceWithKey(k));
            colours.insert(QString("%1,%2,%3").arg(c.r).arg(c.g).arg(c.b));
        }
        QCOMPARE(colours.size(), 8);
    }

    void codeRejectsPlainPictures_data() {
        QTest::addColumn<int>("luma");
        QTest::newRow("black") << 16;
        QTest::newRow("white") << 235;
        QTest::newRow("grey") << 128;
    }
    // A uniform picture has no code, and the decoder must say so instead of returning a number.
    // Otherwise a black or frozen picture could pass as a real frame elsewhere.
    void codeRejectsPlainPictures() {
        QFETCH(int, luma);
        QByteArray plane(320 * 180, char(luma));
        int n;
        int64_t s;
        QVERIFY(!lvsim::decodeBlockCode(reinterpret_cast<const uint8_t*>(plane.constData()), 320, 180, 320,
                                        &n, &s));
    }

    // Holds one frame while the player goes on producing, then compares the held bytes with a copy
    // made at the start. Decoding the copy and a fresh frame at the end shows that pictures did
    // move on in the meantime.
    void pinnedBufferIsNotOverwritten() {
        lvsim::setDeviceFacts("cam", fastFacts());
        LivePlayer live;
        QCOMPARE(live.start("cam", 1), 0);
        QTRY_VERIFY_WITH_TIMEOUT(live.probe.frames >= 1, 5000);
        LVYuvFrame_t f{0, 0, 0, nullptr};
        QCOMPARE(live.p->AcquireYuvFrame(&f, 0), 0);
        QVERIFY(f.data);
        const QByteArray copy(reinterpret_cast<const char*>(f.data), f.width * f.height * 3 / 2);
        const int seen = live.probe.frames;
        QTRY_VERIFY_WITH_TIMEOUT(live.probe.frames >= seen + 8, 5000);  // the producer cycles its buffers
        QVERIFY(std::memcmp(copy.constData(), f.data, copy.size()) == 0);
        // Must come before grab(), which makes an acquire and a release of its own.
        live.p->ReleaseYuvFrame();
        Frame now = grab(live.p);
        int n0, n1;
        QVERIFY(decode(Frame{f.width, f.height, copy, true}, &n0, nullptr));
        QVERIFY(decode(now, &n1, nullptr));
        QVERIFY(n1 > n0);
    }

    void audioToneIsTheDevices_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("400 Hz") << 0;
        QTest::newRow("700 Hz") << 3;
        QTest::newRow("1100 Hz") << 7;
    }
    // Captures sound, keeps the unbroken beginning and checks that the device's tone dominates the
    // seven others that the keys can give.
    void audioToneIsTheDevices() {
        QFETCH(int, key);
        const std::string id = deviceWithKey(key);
        lvsim::setDeviceFacts(id, fastFacts());
        LivePlayer live;
        QCOMPARE(live.start(id, 1), 0);
        QTRY_VERIFY_WITH_TIMEOUT(live.probe.audioBlocks >= 20, 5000);
        QVERIFY(live.probe.names().indexOf("audio:16/8000/1") < live.probe.names().indexOf("state:2"));
        // 320 bytes are 160 samples of 16 bits, which is 20 ms at 8000 Hz. The 20 ms steps
        // expected of the stamps follow from this.
        for (int len : live.probe.blockLengths()) QCOMPARE(len, 320);
        // The stamps are read before the samples. Blocks keep arriving, so the samples read later
        // cover at least the blocks whose stamps are in this list.
        const std::vector<int64_t> ts = live.probe.audioStamps();
        for (size_t i = 1; i < ts.size(); ++i) QVERIFY(ts[i] > ts[i - 1]);
        // Contiguous blocks: the whole capture is one continuous tone.
        QByteArray pcm = live.probe.audio();
        // Counts the blocks up to the first gap: stamps 0, 20, 40, 80 give 3, so 960 bytes are
        // kept. A missing block would make the tone jump in phase and smear its power over other
        // frequencies.
        size_t contiguous = 1;
        while (contiguous < ts.size() && ts[contiguous] - ts[contiguous - 1] == 20) ++contiguous;
        // Ten blocks are 200 ms of sound, long enough to separate tones that lie 100 Hz apart.
        QVERIFY(contiguous >= 10);
        pcm.truncate(static_cast<int>(contiguous) * 320);
        const double expected = goertzel(pcm, 8000, lvsim::toneFrequency(id));
        for (int k = 0; k < 8; ++k) {
            if (k == key) continue;
            // The factor applies to power, so the device's tone must be about seven times as
            // strong in amplitude as each of the others.
            QVERIFY2(expected > 50 * goertzel(pcm, 8000, 400 + 100 * k), qPrintable(QString::number(k)));
        }
        lvsim::PlayerInfo info;
        QVERIFY(lvsim::inspectPlayer(live.p, &info));
        QVERIFY(info.audioBytesDelivered >= 20 * 320);
    }

    void slowAudioSinkDropsLateBlocks() {
        lvsim::setDeviceFacts("cam", fastFacts());
        LivePlayer live;
        // Takes 100 ms for a block that lasts 20 ms, so the sink falls behind at once and the
        // player has to drop blocks to keep up.
        live.probe.onAudio = [](int64_t) { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
        QCOMPARE(live.start("cam", 1), 0);
        QTRY_VERIFY_WITH_TIMEOUT(live.probe.audioBlocks >= 6, 5000);
        lvsim::PlayerInfo info;
        QVERIFY(lvsim::inspectPlayer(live.p, &info));
        QVERIFY(info.audioBlocksDropped > 0);
        // The clock keeps its schedule: every block sits on the 20 ms grid, ahead of the last.
        const std::vector<int64_t> ts = live.probe.audioStamps();
        for (size_t i = 1; i < ts.size(); ++i) {
            // Dropped blocks leave gaps of whole blocks, such as 100 ms, but don't shift the grid.
            // A player that merely delayed its sound would show no drops and fall ever further
            // behind.
            QVERIFY(ts[i] - ts[i - 1] >= 20);
            QCOMPARE((ts[i] - ts[0]) % 20, int64_t(0));
        }
        QVERIFY(live.probe.frames > 0);  // frames are not held up by the sound
    }

    // ---- snapshot ----

    void snapshotIsAJpegOfTheFrame() {
        // Goes through the snapshot's return codes: -1 while nothing plays, 0 for a written file,
        // -2 for a path that can't be written, and a code set for the device through the
        // simulator.
        const std::string id = deviceWithKey(4);
        lvsim::setDeviceFacts(id, fastFacts());
        LivePlayer live;
        const QString path = file("shot.jpg");
        QCOMPARE(live.p->SnapShot(path.toUtf8().constData(), 0), -1);  // not playing
        QCOMPARE(live.start(id, 1), 0);
        QTRY_VERIFY_WITH_TIMEOUT(live.probe.frames >= 1, 5000);
        for (int round = 0; round < 2; ++round) {  // the second overwrites the first
            QCOMPARE(live.p->SnapShot(path.toUtf8().constData(), 0), 0);
            QImage img(path);
            QVERIFY(!img.isNull());
            QCOMPARE(img.size(), QSize(640, 360));
            // Half the width and three quarters of the height lie below the code area, on plain
            // background, the same spot that the raw frame is checked at. JPEG is lossy, hence a
            // tolerance of 4 where raw frames get 1.
            const QColor c = img.pixelColor(320, 270);
            const lvsim::Rgb rgb = lvsim::expectedDeviceColour(id);
            QVERIFY2(std::abs(c.red() - rgb.r) <= 4 && std::abs(c.green() - rgb.g) <= 4 &&
                         std::abs(c.blue() - rgb.b) <= 4,
                     qPrintable(QString("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue())));
            // The decoder wants one byte of brightness per pixel, which this format gives.
            const QImage grey = img.convertToFormat(QImage::Format_Grayscale8);
            int n;
            int64_t s;
            QVERIFY(lvsim::decodeBlockCode(grey.constBits(), grey.width(), grey.height(), grey.bytesPerLine(),
                                           &n, &s));
            QVERIFY(dayDistance(s, utcSecondsOfDay()) <= 2);
            // A scaled-down picture still carries the code.
            const QImage small = grey.scaled(213, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     .convertToFormat(QImage::Format_Grayscale8);
            int n2;
            // QImage pads its rows to a multiple of four bytes, so a picture 213 wide has rows of
            // 216. Passing the width as the stride would slant the picture and lose the code.
            QVERIFY(lvsim::decodeBlockCode(small.constBits(), small.width(), small.height(),
                                           small.bytesPerLine(), &n2, nullptr));
            QCOMPARE(n2, n);
        }
        QCOMPARE(live.p->SnapShot(file("no/such/folder/x.jpg").toUtf8().constData(), 0), -2);
        lvsim::setSnapshotResult(id, -3);
        QCOMPARE(live.p->SnapShot(path.toUtf8().constData(), 0), -3);
    }

    // ---- local recording ----

    void recordingIsAValidMp4_data() {
        QTest::addColumn<int>("frames");
        QTest::newRow("short, under 5 s") << 4;
        QTest::newRow("longer") << 20;
    }
    // Records for a given number of frames and then compares three measures of the length with
    // each other: the player's own record time, the container's duration and the frame numbers
    // inside the pictures. Along the way it checks the return codes for calls made in the wrong
    // state.
    void recordingIsAValidMp4() {
        QFETCH(int, frames);
        lvsim::DeviceFacts f = fastFacts();
        f.fps = 15;
        lvsim::setDeviceFacts("cam", f);
        LivePlayer live;
        const QString path = file(QString("rec-%1.mp4").arg(frames));
        QCOMPARE(live.p->StartRecord(path.toUtf8().constData()), -1);  // not playing
        QCOMPARE(live.start("cam", 1), 0);
        QTRY_VERIFY_WITH_TIMEOUT(live.probe.frames >= 1, 5000);
        QCOMPARE(live.p->StopRecord(), -1);  // not recording
        QCOMPARE(live.p->StartRecord(path.toUtf8().constData()), 0);
        // -2 means that a recording is already running; the refused call must not disturb it, as
        // the file is examined below.
        QCOMPARE(live.p->StartRecord(path.toUtf8().constData()), -2);
        const int seen = live.probe.frames;
        QTRY_VERIFY_WITH_TIMEOUT(live.probe.frames >= seen + frames, 10000);
        QVERIFY(live.p->GetRecordTime() > 0);
        QCOMPARE(live.p->StopRecord(), 0);
        // Read after the stop, when the time no longer grows, so it can be held against the
        // finished file.
        const long recordMs = live.p->GetRecordTime();
        QCOMPARE(live.p->StopRecord(), -1);
        // A number of frames spans one interval fewer: at 15 fps, 4 frames take at least 3·1000/15
        // = 200 ms and 20 frames at least 1266 ms.
        QVERIFY(recordMs >= (frames - 1) * 1000 / 15);

        const Mp4Facts mp4 = probeMp4(path);
        QVERIFY(mp4.ok);
        QVERIFY2(mp4.format.contains("mp4"), qPrintable(mp4.format));
        QCOMPARE(mp4.width, 640);
        QCOMPARE(mp4.height, 360);
        QCOMPARE(mp4.videoCodec, int(AV_CODEC_ID_MPEG4));
        QCOMPARE(mp4.audioCodec, int(AV_CODEC_ID_AAC));
        QVERIFY2(std::llabs(mp4.durationMs - recordMs) <= 150,
                 qPrintable(QString("%1 vs %2").arg(mp4.durationMs).arg(recordMs)));
        // -1 would mean that no picture carried a readable code, in which case the length worked
        // out from the numbers below would be meaningless.
        QVERIFY(mp4.firstNo >= 0 && mp4.lastNo > mp4.firstNo);
        QVERIFY(dayDistance(mp4.firstSeconds, utcSecondsOfDay()) <= 3);
        // The codes span the recorded time.
        const long codeMs = (mp4.lastNo - mp4.firstNo + 1) * 1000L / 15;
        // Frames 10 to 29, for example, are 20 pictures, or 1333 ms. The tolerance is one frame
        // interval, 66 ms, plus 1 for rounding, since recording may begin or end between two
        // frames.
        QVERIFY2(std::abs(codeMs - recordMs) <= 1000 / 15 + 1,
                 qPrintable(QString("%1 vs %2").arg(codeMs).arg(recordMs)));
    }

    // Stopping playback must finish the file before StopPlay returns: the file is opened straight
    // afterwards, without a wait. The callers' own StopRecord then still gets one success, and the
    // one after it is refused.
    void stopPlayFinalisesTheRecording() {
        lvsim::setDeviceFacts("cam", fastFacts());
        LivePlayer live;
        const QString path = file("stopped.mp4");
        QCOMPARE(live.start("cam", 1), 0);
        QTRY_VERIFY_WITH_TIMEOUT(live.probe.frames >= 1, 5000);
        QCOMPARE(live.p->StartRecord(path.toUtf8().constData()), 0);
        const int seen = live.probe.frames;
        QTRY_VERIFY_WITH_TIMEOUT(live.probe.frames >= seen + 6, 5000);
        QCOMPARE(live.p->StopPlay(), 0);
        // The file is complete already; the program's later StopRecord still succeeds once.
        QVERIFY(probeMp4(path).lastNo > 0);
        QCOMPARE(live.p->StopRecord(), 0);
        QCOMPARE(live.p->StopRecord(), -1);
        QVERIFY(live.p->GetRecordTime() > 0);
    }

    void recordFailures() {
        lvsim::setDeviceFacts("cam", fastFacts());
        LivePlayer live;
        QCOMPARE(live.start("cam", 1), 0);
        QTRY_VERIFY_WITH_TIMEOUT(live.probe.frames >= 1, 5000);
        QCOMPARE(live.p->StartRecord(file("no/such/folder/x.mp4").toUtf8().constData()), -3);
        // The two numbers are the forced results for starting and stopping. Here the start goes
        // through and the stop reports -2; further down it is the start that fails.
        lvsim::setRecordResults("cam", 0, -2);
        QCOMPARE(live.p->StartRecord(file("forced.mp4").toUtf8().constData()), 0);
        QCOMPARE(live.p->StopRecord(), -2);
        lvsim::setRecordResults("cam", -3, 0);
        QCOMPARE(live.p->StartRecord(file("forced2.mp4").toUtf8().constData()), -3);
    }

    // ---- faults ----

    void errorsEndTheStream_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("subCode");
        QTest::addColumn<int>("thenState");
        QTest::newRow("drop") << 6 << 1005 << 3;
        QTest::newRow("other drop") << 8 << 1100 << 3;
        QTest::newRow("fatal to idle") << 6 << 1004 << 0;
        QTest::newRow("fatal interrupted") << 6 << 1004 << 3;
    }
    // The fault is set up before the start and strikes 150 ms later, well after the first frame at
    // 20 ms, so the stream has been playing when it breaks. The plain drop goes through
    // injectDrop, the other cases through the general call.
    void errorsEndTheStream() {
        QFETCH(int, code);
        QFETCH(int, subCode);
        QFETCH(int, thenState);
        lvsim::setDeviceFacts("cam", fastFacts());
        if (code == 6 && subCode == 1005) {
            lvsim::injectDrop("cam", 150);
        } else {
            lvsim::injectError("cam", 150, code, subCode, "boom", thenState);
        }
        LivePlayer live;
        QCOMPARE(live.start("cam", 1), 0);
        const QString err = QString("error:%1/%2").arg(code).arg(subCode);
        QTRY_VERIFY_WITH_TIMEOUT(live.probe.has(err), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(live.probe.names().last(), QString("state:%1").arg(thenState), 5000);
        const QStringList names = live.probe.names();
        // The final state must follow the error directly, with nothing between them.
        QCOMPARE(names.indexOf(err) + 1, names.indexOf(QString("state:%1").arg(thenState), 1));
        QVERIFY(names.contains("state:2"));  // it was playing first
        const int frames = live.probe.frames;
        // About three frame intervals at 30 fps, enough to notice a stream that was still
        // delivering after its error.
        QTest::qWait(120);
        QCOMPARE(live.probe.frames.load(), frames);
        // The fault was used up: the next start plays.
        QCOMPARE(live.start("cam", 1), 0);
        QTRY_COMPARE_WITH_TIMEOUT(live.probe.names().last(), QString("first"), 5000);
    }

    // Injects the fault into a player rather than into a device, with the stream already running.
    // The message has to reach the callback along with the codes.
    void errorOnARunningStream() {
        lvsim::setDeviceFacts("cam", fastFacts());
        LivePlayer live;
        QCOMPARE(live.start("cam", 1), 0);
        QTRY_VERIFY_WITH_TIMEOUT(live.probe.frames >= 2, 5000);
        lvsim::injectErrorNow(live.p, 0, 8, 1100, "gone", 3);
        QTRY_COMPARE_WITH_TIMEOUT(live.probe.names().mid(live.probe.names().size() - 2),
                                  (QStringList{"error:8/1100", "state:3"}), 5000);
        QCOMPARE(live.probe.lastMessage(), QString("gone"));
        QCOMPARE(live.p->SnapShot(file("after.jpg").toUtf8().constData(), 0), -1);
        // An interrupted player isn't idle yet: unlike a stop on a player that was not started,
        // this one still reports state 0.
        QCOMPARE(live.p->StopPlay(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(live.probe.names().last(), QString("state:0"), 5000);
    }

    void deviceProblems_data() {
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("thenState");
        QTest::newRow("offline") << true << false << false << "error:5/1003" << 3;
        QTest::newRow("unknown") << false << true << false << "error:5/1001" << 0;
        QTest::newRow("cloud unreachable") << false << true << true << "error:6/1005" << 3;
    }
    // StartPlay itself succeeds in these cases; the trouble arrives as an error callback after
    // state 1. Where it leads differs: an unknown device ends in state 0, an offline or
    // unreachable one in state 3. No frame and no size may be reported.
    void deviceProblems() {
        QFETCH(bool, known);
        QFETCH(bool, online);
        QFETCH(bool, cloud);
        QFETCH(QString, error);
        QFETCH(int, thenState);
        // A blank endpoint gives the lookup nothing to reach, which the "cloud unreachable" row
        // depends on. The other two rows leave the lookup off.
        iotSetEndpoint(IotEndpoint{});
        lvsim::setCloudLookup(cloud);
        if (known) {
            lvsim::DeviceFacts f = fastFacts();
            f.online = online;
            lvsim::setDeviceFacts("cam", f);
        }
        LivePlayer live;
        QCOMPARE(live.start("cam", 0), 0);
        QTRY_COMPARE_WITH_TIMEOUT(live.probe.names(),
                                  (QStringList{"state:1", error, QString("state:%1").arg(thenState)}), 5000);
        QCOMPARE(live.probe.frames.load(), 0);
        QCOMPARE(live.p->GetVideoWidth(), 0);
    }

    // With one viewer allowed, the second player is turned away with an error although its start
    // returned 0. It can start again from state 3 without a stop once the first has left.
    void viewerLimit() {
        lvsim::DeviceFacts f = fastFacts();
        f.viewerLimit = 1;
        lvsim::setDeviceFacts("cam", f);
        LivePlayer first, second;
        QCOMPARE(first.start("cam", 1), 0);
        QTRY_VERIFY_WITH_TIMEOUT(first.probe.has("state:2"), 5000);
        QCOMPARE(second.start("cam", 1), 0);
        QTRY_COMPARE_WITH_TIMEOUT(second.probe.names(), (QStringList{"state:1", "error:5/1004", "state:3"}),
                                  5000);
        first.p->StopPlay();
        // The place is free once the first session has ended, so the second start waits for that
        // report rather than for the return of StopPlay.
        QTRY_VERIFY_WITH_TIMEOUT(first.probe.has("state:0"), 5000);
        QCOMPARE(second.start("cam", 1), 0);
        QTRY_VERIFY_WITH_TIMEOUT(second.probe.has("state:2"), 5000);
    }

    void refusedStart_data() {
        QTest::addColumn<bool>("follow");
        QTest::newRow("nothing follows") << false;
        QTest::newRow("callbacks follow") << true;
    }
    // A start may report failure and yet go ahead, and a caller has to cope with both. With follow
    // set, the callbacks arrive in spite of the -5; otherwise nothing happens and the next start
    // is normal again.
    void refusedStart() {
        QFETCH(bool, follow);
        lvsim::setDeviceFacts("cam", fastFacts());
        lvsim::setNextStartPlayResult("cam", -5, follow);
        LivePlayer live;
        QCOMPARE(live.start("cam", 1), -5);
        if (follow) {
            QTRY_VERIFY_WITH_TIMEOUT(live.probe.has("state:2"), 5000);
        } else {
            QTest::qWait(100);
            QVERIFY(live.probe.names().isEmpty());
            QCOMPARE(live.start("cam", 1), 0);  // one-shot
            QTRY_VERIFY_WITH_TIMEOUT(live.probe.has("state:2"), 5000);
        }
    }

    // The failures are counted for each kind of object separately: both are set up first, and
    // creating the live player doesn't use up the one meant for the intercom. Each destroy must
    // also set the caller's pointer to null, which the wrappers above rely on.
    void createCanFail() {
        lvsim::setCreateFailures(lvsim::Kind::Live, 1);
        lvsim::setCreateFailures(lvsim::Kind::Intercom, 1);
        QVERIFY(createLVLivePlayer() == nullptr);
        ILVLivePlayer* p = createLVLivePlayer();
        QVERIFY(p != nullptr);
        destroyLVLivePlayer(&p);
        QVERIFY(p == nullptr);
        QVERIFY(createLVLiveIntercom(LVIntercomConfig_t{16, 8000, 1, 1}) == nullptr);
        ILVLiveIntercom* ic = createLVLiveIntercom(LVIntercomConfig_t{16, 8000, 1, 1});
        QVERIFY(ic != nullptr);
        destroyLVLiveIntercom(&ic);
        QVERIFY(ic == nullptr);
    }

    void objectsAreListed() {
        LivePlayer live;
        VodPlayer vod;
        live.p->SetDataSource("cam-x", 1);
        bool foundLive = false, foundVod = false;
        for (const lvsim::ObjectEntry& e : lvsim::objects()) {
            if (e.handle == live.p)
                foundLive = e.kind == lvsim::Kind::Live && e.userIndex == kIndex && e.iotId == "cam-x";
            if (e.handle == vod.p) foundVod = e.kind == lvsim::Kind::Vod;
        }
        QVERIFY(foundLive);
        QVERIFY(foundVod);
        // Keeps the address as a mere key for the lookup after the destruction. It must not be
        // used as an object any more, and the simulator has to answer that it doesn't know it.
        const void* gone = live.p;
        live.destroy();
        lvsim::PlayerInfo info;
        QVERIFY(!lvsim::inspectPlayer(gone, &info));
    }

    // ---- calls from inside callbacks ----

    void liveCallsFromCallbacks() {
        // Calls the player from its own callbacks. A library that held a lock or waited for its
        // own thread at that point could hang, and the waits below would run out.
        lvsim::setDeviceFacts("cam", fastFacts());
        LivePlayer live;
        std::atomic<int> starts{0};
        ILVLivePlayer* p = live.p;
        // The first frame's report stops the player, and the resulting state 0 starts it again,
        // but only the first time. The second session is stopped in the same way, so the test ends
        // with two state 2 and two state 0 reports.
        live.probe.setOnEvent([&](const Event& e) {
            if (e.name == "first") {
                p->GetVideoWidth();
                p->GetStatisticsInfo();
                p->GetStreamConnectType();
                p->SnapShot(file("in-callback.jpg").toUtf8().constData(), 0);
                p->StopPlay();
            } else if (e.name == "state" && e.a == 0 && ++starts == 1) {
                p->SetDataSource("cam", 1);
                p->StartPlay();
            }
        });
        QCOMPARE(live.start("cam", 1), 0);
        QTRY_COMPARE_WITH_TIMEOUT(live.probe.count("state:0"), 2, 5000);
        QCOMPARE(live.probe.count("state:2"), 2);
        QVERIFY(QImage(file("in-callback.jpg")).width() == 640);
        // Removes the hook before the next sessions, which would otherwise be stopped at their
        // first frame. It also refers to local variables that are destroyed before the player.
        live.probe.setOnEvent(nullptr);

        // Stop from the frame thread and from the sound thread.
        std::atomic<bool> once{false};
        live.probe.onFrame = [&](int64_t) {
            // Frames may keep arriving until the stop takes effect, so the exchange lets a single
            // one of them call StopPlay.
            if (!once.exchange(true)) p->StopPlay();
        };
        QCOMPARE(live.start("cam", 1), 0);
        QTRY_COMPARE_WITH_TIMEOUT(live.probe.count("state:0"), 3, 5000);
        live.probe.onFrame = nullptr;
        std::atomic<bool> onceAudio{false};
        live.probe.onAudio = [&](int64_t) {
            if (!onceAudio.exchange(true)) p->StopPlay();
        };
        QCOMPARE(live.start("cam", 1), 0);
        QTRY_COMPARE_WITH_TIMEOUT(live.probe.count("state:0"), 4, 5000);
        const int audio = live.probe.audioBlocks;
        // Time for five blocks of 20 ms, so sound that went on after state 0 would be counted.
        QTest::qWait(100);
        QCOMPARE(live.probe.audioBlocks.load(), audio);  // no sound after the stop
        QCOMPARE(live.probe.names().last(), QString("state:0"));
    }

    void vodCallsFromCallbacks() {
        lvsim::DeviceFacts f = fastFacts();
        const int64_t day = 1719792000;  // 2024-07-01 00:00 UTC
        // A card recording of a single second, so that playback soon reaches its end and the
        // completion callback.
        f.cardSegments = {{day + 100, day + 101, 1}};
        lvsim::setDeviceFacts("cam", f);
        VodPlayer vod;
        ILVVodPlayer* p = vod.p;
        std::atomic<int> completions{0};
        std::atomic<bool> seeked{false};
        vod.probe.setOnEvent([&](const Event& e) {
            // Applied whenever state 2 is reported, that is after the seek and in the second
            // session too. The faster pace shortens the test.
            if (e.name == "state" && e.a == 2) p->SetPlaySpeed(4);
            if (e.name == "state" && e.a == 2 && !seeked.exchange(true)) {
                p->GetPlayerState();
                p->SeekTo(500);
            } else if (e.name == "completion" && ++completions == 1) {
                // A new source is set and started from within the completion callback, before the
                // finished session has been stopped. The second completion then stops and closes
                // the player.
                p->SetSDRecordDataSource("cam", day + 100, day + 101, 0, 99);
                p->StartPlay();
            } else if (e.name == "completion") {
                p->StopPlay();
                p->ClosePlay();
            }
        });
        p->SetSDRecordDataSource("cam", day, day + 200, 0, 99);
        QCOMPARE(p->StartPlay(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(completions.load(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(vod.probe.names().last(), QString("state:0"), 5000);
        QCOMPARE(p->GetPlayerState(), 0);
        QCOMPARE(p->StartPlay(), -1);  // closed: no data source
        vod.probe.setOnEvent(nullptr);  // the hook's captures end before the player
    }

    // ---- destroy ----

    void destroyLeavesNoLaterCallback_data() {
        QTest::addColumn<int>("phase");
        QTest::newRow("right after start") << 0;
        QTest::newRow("buffering") << 1;
        QTest::newRow("playing") << 2;
        QTest::newRow("inside slow sound") << 3;
        QTest::newRow("after stop") << 4;
    }
    // Destroys the player at different moments of its life. Once destroy() has returned the probe
    // counts callbacks as late, and there must be none. The probe itself survives the destruction,
    // so its counters can still be read.
    void destroyLeavesNoLaterCallback() {
        QFETCH(int, phase);
        lvsim::DeviceFacts f = fastFacts();
        // In the buffering row the first frame is half a second away, which keeps the player
        // waiting for it when it is destroyed.
        f.firstFrameDelayMs = phase == 1 ? 500 : 20;
        lvsim::setDeviceFacts("cam", f);
        auto live = std::make_unique<LivePlayer>();
        // The hook holds the sound thread for 60 ms of each block, so the destruction is likely to
        // meet a callback in progress and has to wait for it.
        if (phase == 3)
            live->probe.onAudio = [](int64_t) { std::this_thread::sleep_for(std::chrono::milliseconds(60)); };
        QCOMPARE(live->start("cam", 1), 0);
        if (phase == 1) QTRY_VERIFY_WITH_TIMEOUT(live->probe.has("state:1"), 5000);
        if (phase >= 2) QTRY_VERIFY_WITH_TIMEOUT(live->probe.audioBlocks >= 2, 5000);
        // Doesn't wait for state 0, so the destruction may overtake the report that is still due.
        if (phase == 4) live->p->StopPlay();
        live->destroy();
        QVERIFY(live->p == nullptr);
        QTest::qWait(100);
        QCOMPARE(live->probe.lateCallbacks.load(), 0);
    }

    void destroyVodAndIntercomWhileBusy() {
        lvsim::setDeviceFacts("cam", fastFacts());
        auto vod = std::make_unique<VodPlayer>();
        vod->p->SetCloudRecordDataSource("cam", "none", 0);
        vod->p->StartPlay();
        vod.reset();  // destroys mid-connect
        ILVLiveIntercom* ic = createLVLiveIntercom(LVIntercomConfig_t{16, 8000, 1, 1});
        IntercomProbe probe;
        ic->SetInterComCallback(&probe, 1);
        ic->StartLiveInterCom("cam");
        destroyLVLiveIntercom(&ic);
        QVERIFY(ic == nullptr);
        // Taken after the destruction. The 80 ms that follow are longer than the 10 and 40 ms
        // intercom delays set in init(), so a report left over from the session would show up as a
        // difference.
        const QStringList seen = probe.names();
        QTest::qWait(80);
        QCOMPARE(probe.names(), seen);
    }

    // ---- recording player ----

    void vodCardSkipsGaps() {
        const int64_t day = 1719792000;
        lvsim::DeviceFacts f = fastFacts();
        // Two recordings with a gap of 18 seconds. Stamps count from the beginning of the
        // requested range, so these lie at 10000 to 12000 and 30000 to 31000 ms.
        f.cardSegments = {{day + 10, day + 12, 1}, {day + 30, day + 31, 1}};
        lvsim::setDeviceFacts("cam", f);
        VodPlayer vod;
        // Begins 11 seconds into the range, one second into the first recording. That leaves two
        // seconds of material, shortened further by the speed of 8.
        vod.p->SetSDRecordDataSource("cam", day, day + 60, 11000, 99);
        QCOMPARE(vod.p->StartPlay(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(vod.probe.has("state:2"), 5000);
        QCOMPARE(vod.p->SetPlaySpeed(8), 0);
        QTRY_COMPARE_WITH_TIMEOUT(vod.probe.names().mid(vod.probe.names().size() - 2),
                                  (QStringList{"completion", "state:3"}), 10000);
        QCOMPARE(vod.p->GetPlayerState(), 3);
        const std::vector<int64_t> ts = vod.probe.frameStamps();
        // Leaves half a second for the first frame to come after the requested position.
        QVERIFY(ts.front() >= 11000 && ts.front() < 11500);
        bool jumped = false;
        for (size_t i = 0; i < ts.size(); ++i) {
            QVERIFY2(ts[i] < 12000 || (ts[i] >= 30000 && ts[i] < 31000), qPrintable(QString::number(ts[i])));
            // Shows that both recordings were played, and that the jump came directly between two
            // frames.
            if (i > 0 && ts[i - 1] < 12000 && ts[i] >= 30000) jumped = true;
        }
        QVERIFY(jumped);
        QCOMPARE(vod.p->SnapShot(file("ended.jpg").toUtf8().constData(), 0), -1);
    }

    void vodCardSeek_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("unitMs");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("tsBase");
        QTest::newRow("version 3, ms") << 3 << true << 300000 << 300000;
        QTest::newRow("version 2, ms flag") << 2 << true << 300000 << 0;
        QTest::newRow("version 2, seconds") << 2 << false << 300 << 0;
    }
    // In each row the seek leads to the same instant, five minutes into the recording. The unit of
    // the argument and the stamps afterwards differ by device: with version 3 stamps go on
    // counting from the range's beginning, with version 2 they start again from 0 at the target.
    void vodCardSeek() {
        QFETCH(int, version);
        QFETCH(bool, unitMs);
        QFETCH(int, value);
        QFETCH(int, tsBase);
        const int64_t begin = 1719828000;  // 10:00 UTC
        lvsim::DeviceFacts f = fastFacts();
        f.playbackVersion = version;
        f.seekUnitMs = unitMs;
        f.cardSegments = {{begin, begin + 1800, 1}};
        lvsim::setDeviceFacts("cam", f);
        VodPlayer vod;
        QCOMPARE(vod.p->SeekTo(value), -1);  // no source
        vod.p->SetSDRecordDataSource("cam", begin, begin + 1800, 0, 99);
        QCOMPARE(vod.p->StartPlay(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(vod.probe.frames >= 2, 5000);
        QVERIFY(vod.probe.frameStamps().front() < 500);
        const int mark = vod.probe.names().size();
        QCOMPARE(vod.p->SeekTo(value), 0);
        // The state changes before SeekTo returns, ahead of the callbacks, so a caller sees at
        // once that the player is buffering.
        QCOMPARE(vod.p->GetPlayerState(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(vod.probe.since(mark), (QStringList{"state:1", "state:2"}), 5000);
        // Drops the stamps from before the seek. The frames counter keeps its value, which is why
        // the wait below asks for a stored stamp as well.
        vod.probe.clearMedia();
        QTRY_VERIFY_WITH_TIMEOUT(vod.probe.frames >= 1 && !vod.probe.frameStamps().empty(), 5000);
        const int64_t ts = vod.probe.frameStamps().front();
        QVERIFY2(ts >= tsBase && ts < tsBase + 500, qPrintable(QString::number(ts)));
        // The picture shows the instant 10:05 of the recording.
        int n;
        int64_t sec;
        QVERIFY(decode(grab(vod.p), &n, &sec));
        // 1719828000 is 36000 seconds into its day, so the picture must show 36300, or 36301 if a
        // second has passed since the seek.
        QVERIFY(sec >= (begin + 300) % 86400 && sec <= (begin + 301) % 86400);
        lvsim::PlayerInfo info;
        QVERIFY(lvsim::inspectPlayer(vod.p, &info));
        QCOMPARE(info.seeks.back(), value);
        QCOMPARE(info.calls.back(), "SeekTo(" + std::to_string(value) + ")");
        QCOMPARE(info.beginSec, begin);
        QCOMPARE(info.recordType, 99);
    }

    void vodCloudClock() {
        const int64_t fileBegin = 1719828000;
        lvsim::DeviceFacts f = fastFacts();
        // The fourth value picks the picture size: 1 gives the 640x360 expected below, while 0
        // gives 1280x720 in vodCloudEndAndClose. It matches the live player's stream types.
        f.cloudFiles = {{"f1.mp4", fileBegin, fileBegin + 600, 1, 1}};
        lvsim::setDeviceFacts("cam", f);
        VodPlayer vod;
        vod.p->SetCloudRecordDataSource("cam", "f1.mp4", 10000);
        QCOMPARE(vod.p->StartPlay(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(vod.probe.frames >= 3, 5000);
        QCOMPARE(vod.probe.names().mid(0, 2), (QStringList{"state:1", "size:640x360"}));
        std::vector<int64_t> ts = vod.probe.frameStamps();
        // Stamps count from the beginning of the file, so playback with an offset of 10000 ms
        // begins there and not at 0.
        QVERIFY(ts.front() >= 10000 && ts.front() < 10300);
        int n;
        int64_t sec;
        QVERIFY(decode(grab(vod.p), &n, &sec));
        // Second 36000 of the day plus the offset of 10 gives 36010. The picture has to come from
        // the first second of play for this to match.
        QCOMPARE(sec, (fileBegin + 10) % 86400);

        // Speed: 8x media per wall second, without sound.
        QCOMPARE(vod.p->SetPlaySpeed(32), -1);
        QCOMPARE(vod.p->SetPlaySpeed(0.1f), -1);
        QCOMPARE(vod.p->SetPlaySpeed(8), 0);
        vod.probe.clearMedia();
        const int audio = vod.probe.audioBlocks;
        const int frames = vod.probe.frames;
        QTRY_VERIFY_WITH_TIMEOUT(vod.probe.frames >= frames + 12, 5000);
        ts = vod.probe.frameStamps();
        const double step = double(ts.back() - ts.front()) / (ts.size() - 1);
        // The average distance between neighbouring stamps. A frame every 33 ms of wall time at 8x
        // is 267 ms of recording; the limits of 133 and 400 ms leave room for a machine under load
        // and still exclude normal speed.
        QVERIFY2(step > 4 * 1000.0 / 30 && step < 12 * 1000.0 / 30, qPrintable(QString::number(step)));
        QVERIFY(vod.probe.audioBlocks - audio <= 1);  // at most one block was under way

        // Pause freezes frames and the clock; resume goes on from there.
        QCOMPARE(vod.p->SetPlaySpeed(1), 0);
        QCOMPARE(vod.p->PausePlay(), 0);
        const int paused = vod.probe.frames;
        const int64_t lastTs = vod.probe.frameStamps().back();
        QTest::qWait(150);
        // One frame may have been on its way when the pause was called. At 30 fps a clock that ran
        // on would have delivered about four.
        QVERIFY(vod.probe.frames - paused <= 1);
        QCOMPARE(vod.p->GetPlayerState(), 2);
        vod.probe.clearMedia();
        QCOMPARE(vod.p->ResumePlay(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!vod.probe.frameStamps().empty(), 5000);
        const int64_t resumed = vod.probe.frameStamps().front();
        QVERIFY2(resumed >= lastTs && resumed < lastTs + 300,
                 qPrintable(QString("%1 %2").arg(lastTs).arg(resumed)));
        // audio was read at the switch to 8x, after which at most one block could follow, so a
        // third one proves that sound has resumed.
        QTRY_VERIFY_WITH_TIMEOUT(vod.probe.audioBlocks > audio + 2, 5000);  // sound is back at 1x

        lvsim::PlayerInfo info;
        QVERIFY(lvsim::inspectPlayer(vod.p, &info));
        QCOMPARE(info.fileName, std::string("f1.mp4"));
        QCOMPARE(info.offsetMs, int64_t(10000));
        QVERIFY(std::find(info.calls.begin(), info.calls.end(), "SetPlaySpeed(8)") != info.calls.end());
    }

    void vodCloudEndAndClose() {
        const int64_t fileBegin = 1719828000;
        lvsim::DeviceFacts f = fastFacts();
        f.cloudFiles = {{"short.mp4", fileBegin, fileBegin + 1, 0, 1}};
        lvsim::setDeviceFacts("cam", f);
        VodPlayer vod;
        // Starts 600 ms into a file of one second, which leaves stamps from 600 to below 1000 and
        // brings the end quickly.
        vod.p->SetCloudRecordDataSource("cam", "short.mp4", 600);
        QCOMPARE(vod.p->StartPlay(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(vod.probe.names().mid(vod.probe.names().size() - 2),
                                  (QStringList{"completion", "state:3"}), 5000);
        QCOMPARE(vod.probe.names().at(1), QString("size:1280x720"));
        for (int64_t ts : vod.probe.frameStamps()) QVERIFY(ts >= 600 && ts < 1000);
        QCOMPARE(vod.p->GetPlayerState(), 3);
        QCOMPARE(vod.p->ClosePlay(), 0);
        // The state is 0 as soon as ClosePlay returns, while the callback may come a little later
        // and is waited for.
        QCOMPARE(vod.p->GetPlayerState(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(vod.probe.names().last(), QString("state:0"), 5000);
    }

    void vodSourceProblems_data() {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown cloud file") << true << "error:5/1002";
        QTest::newRow("card range without recordings") << false << "error:5/1006";
    }
    // As with live streams, StartPlay accepts the source and the failure follows as a callback.
    // Both cases end in state 0, leaving the player free for another source.
    void vodSourceProblems() {
        QFETCH(bool, cloud);
        QFETCH(QString, error);
        lvsim::DeviceFacts f = fastFacts();
        f.cloudFiles = {{"f1.mp4", 1719828000, 1719828600, 0, 1}};
        f.cardSegments = {{1719828000, 1719828600, 1}};
        lvsim::setDeviceFacts("cam", f);
        VodPlayer vod;
        if (cloud) {
            vod.p->SetCloudRecordDataSource("cam", "f2.mp4", 0);
        } else {
            // This range begins 71400 seconds after the last recording has ended, so nothing on
            // the card falls within it.
            vod.p->SetSDRecordDataSource("cam", 1719900000, 1719900600, 0, 99);
        }
        QCOMPARE(vod.p->StartPlay(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(vod.probe.names(), (QStringList{"state:1", error, "state:0"}), 5000);
        QCOMPARE(vod.p->GetPlayerState(), 0);
    }

    // Cloud files play at 1/8x to 16x, card ranges at 1x to 8x.
    void vodSpeedRanges_data() {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<float>("speed");
        QTest::addColumn<int>("result");
        QTest::newRow("cloud 1/8") << true << 0.125f << 0;
        QTest::newRow("cloud 16") << true << 16.0f << 0;
        QTest::newRow("cloud 32") << true << 32.0f << -1;
        QTest::newRow("card 1") << false << 1.0f << 0;
        QTest::newRow("card 8") << false << 8.0f << 0;
        QTest::newRow("card 1/2") << false << 0.5f << -1;
        QTest::newRow("card 16") << false << 16.0f << -1;
    }
    // A refused speed must have no effect: the player stays at 1.0 instead of taking the nearest
    // allowed value.
    void vodSpeedRanges() {
        QFETCH(bool, cloud);
        QFETCH(float, speed);
        QFETCH(int, result);
        const int64_t begin = 1719828000;
        lvsim::DeviceFacts f = fastFacts();
        f.cloudFiles = {{"f1.mp4", begin, begin + 600, 0, 1}};
        f.cardSegments = {{begin, begin + 600, 1}};
        lvsim::setDeviceFacts("cam", f);
        VodPlayer vod;
        if (cloud) {
            vod.p->SetCloudRecordDataSource("cam", "f1.mp4", 0);
        } else {
            vod.p->SetSDRecordDataSource("cam", begin, begin + 600, 0, 99);
        }
        QCOMPARE(vod.p->StartPlay(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(vod.probe.has("state:2"), 5000);
        QCOMPARE(vod.p->SetPlaySpeed(speed), result);
        lvsim::PlayerInfo info;
        QVERIFY(lvsim::inspectPlayer(vod.p, &info));
        QCOMPARE(info.speed, result == 0 ? speed : 1.0f);
    }

    // A new source started without a stop: the running or ended session reports 0 before the next one's
    // states.
    void vodSessionEndsBeforeTheNext_data() {
        QTest::addColumn<bool>("ended");
        QTest::newRow("after the end") << true;
        QTest::newRow("while playing") << false;
    }
    // The new source is started without StopPlay in between, so the player itself has to close the
    // old session. In the comparison the old session's 0 must come ahead of the new 1 and 2,
    // whether it had run out or was still playing.
    void vodSessionEndsBeforeTheNext() {
        QFETCH(bool, ended);
        const int64_t begin = 1719828000;
        lvsim::DeviceFacts f = fastFacts();
        f.cloudFiles = {{"a.mp4", begin, begin + 1, 0, 1}, {"b.mp4", begin + 1, begin + 600, 0, 1}};
        lvsim::setDeviceFacts("cam", f);
        VodPlayer vod;
        // "a.mp4" lasts one second and soon reaches state 3; "b.mp4" is long enough to be still
        // playing when the next source is set.
        vod.p->SetCloudRecordDataSource("cam", ended ? "a.mp4" : "b.mp4", 0);
        QCOMPARE(vod.p->StartPlay(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(vod.probe.has(ended ? "state:3" : "state:2"), 5000);
        const int mark = vod.probe.names().size();
        vod.p->SetCloudRecordDataSource("cam", "b.mp4", 0);
        QCOMPARE(vod.p->StartPlay(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(vod.probe.since(mark).contains("state:2"), 5000);
        QStringList states;
        for (const QString& n : vod.probe.since(mark)) {
            if (n.startsWith("state:")) states << n;
        }
        QCOMPARE(states, (QStringList{"state:0", "state:1", "state:2"}));
    }

    // ---- intercom ----

    void intercomSession() {
        lvsim::setDeviceFacts("cam", fastFacts());
        ILVLiveIntercom* ic = createLVLiveIntercom(LVIntercomConfig_t{16, 8000, 1, 1});
        IntercomProbe probe;
        ic->SetInterComCallback(&probe, 3);
        QCOMPARE(ic->StopLiveInterCom(), 0);  // idle: nothing
        QCOMPARE(ic->StartLiveInterCom("cam"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(probe.names(), (QStringList{"recorderStart", "talkReady"}), 5000);
        lvsim::IntercomInfo info;
        QVERIFY(lvsim::inspectIntercom(ic, &info));
        QCOMPARE(info.sessionState, 3);
        QCOMPARE(info.userIndex, 3L);
        QCOMPARE(info.config.sampleRate, 8000);
        const int64_t before = info.uplinkBytes;
        // Each poll refreshes info, so the lines below see the values that ended the wait. 640
        // bytes are 40 ms of 16-bit mono sound at 8000 Hz.
        QTRY_VERIFY_WITH_TIMEOUT(lvsim::inspectIntercom(ic, &info) && info.uplinkBytes >= before + 640, 5000);
        // Sound is sent in whole blocks of 20 ms, 320 bytes each.
        QCOMPARE(info.uplinkBytes % 320, int64_t(0));
        QCOMPARE(ic->StopLiveInterCom(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(probe.names().last(), QString("recorderEnd"), 5000);
        QVERIFY(lvsim::inspectIntercom(ic, &info));
        QCOMPARE(info.sessionState, 0);
        const int64_t sent = info.uplinkBytes;
        QCOMPARE(ic->StopLiveInterCom(), 0);
        QTest::qWait(60);
        // Still recorderStart, talkReady and recorderEnd: the second stop must not report another
        // end. The uplink count has to stand still as well.
        QCOMPARE(probe.names().size(), 3);
        QVERIFY(lvsim::inspectIntercom(ic, &info));
        QCOMPARE(info.uplinkBytes, sent);
        QCOMPARE(probe.wrongThread.load(), 0);
        destroyLVLiveIntercom(&ic);
    }

    // Starts, stops and starts again before the recorder has reported anything. The cancelled
    // session must leave no trace, so recorderStart and talkReady each appear once.
    void intercomStopBeforeStartIsSilent() {
        lvsim::setDeviceFacts("cam", fastFacts());
        ILVLiveIntercom* ic = createLVLiveIntercom(LVIntercomConfig_t{16, 8000, 1, 1});
        IntercomProbe probe;
        ic->SetInterComCallback(&probe, 0);
        // Longer delays than those from init() make sure that the stop comes before the first
        // report. They have to be set before the start.
        lvsim::setIntercomDelays(80, 200);
        QCOMPARE(ic->StartLiveInterCom("cam"), 0);
        QCOMPARE(ic->StopLiveInterCom(), 0);
        QCOMPARE(ic->StartLiveInterCom("cam"), 0);  // pressed twice: the second start counts
        QTRY_COMPARE_WITH_TIMEOUT(probe.names(), (QStringList{"recorderStart", "talkReady"}), 5000);
        destroyLVLiveIntercom(&ic);
    }

    void intercomProblems_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("offline device") << 0 << QStringList{"recorderStart", "error:5/1003", "recorderEnd"};
        QTest::newRow("unknown device") << 1 << QStringList{"recorderStart", "error:5/1001", "recorderEnd"};
        QTest::newRow("error ends the session")
            << 2 << QStringList{"recorderStart", "talkReady", "error:7/2003", "recorderEnd"};
        QTest::newRow("error keeps the session")
            << 3 << QStringList{"recorderStart", "talkReady", "error:7/2002"};
        QTest::newRow("refused start") << 4 << QStringList{};
    }
    // kind selects the fault. For 1 the device is simply left without facts. Even when the device
    // can't be reached, a recorder that was started must also be reported as ended, or the caller
    // would go on believing that the microphone is in use.
    void intercomProblems() {
        QFETCH(int, kind);
        QFETCH(QStringList, expected);
        if (kind != 1) {
            lvsim::DeviceFacts f = fastFacts();
            f.online = kind != 0;
            lvsim::setDeviceFacts("cam", f);
        }
        // The last argument decides whether the error ends the session. The 80 ms put it after
        // talkReady, which follows from the shorter delays set in init().
        if (kind == 2) lvsim::injectIntercomError("cam", 80, 7, 2003, "dropped", true);
        if (kind == 3) lvsim::injectIntercomError("cam", 80, 7, 2002, "busy", false);
        if (kind == 4) lvsim::setIntercomResults("cam", -7, 0);
        ILVLiveIntercom* ic = createLVLiveIntercom(LVIntercomConfig_t{16, 8000, 1, 1});
        IntercomProbe probe;
        ic->SetInterComCallback(&probe, 0);
        QCOMPARE(ic->StartLiveInterCom("cam"), kind == 4 ? -7 : 0);
        // An empty list would match at once, so this case waits a while before the comparison
        // below to let an unwanted report arrive.
        if (expected.isEmpty()) {
            QTest::qWait(80);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(probe.names(), expected, 5000);
        }
        QCOMPARE(probe.names(), expected);
        lvsim::IntercomInfo info;
        QVERIFY(lvsim::inspectIntercom(ic, &info));
        QCOMPARE(info.sessionState, kind == 3 ? 3 : 0);
        destroyLVLiveIntercom(&ic);
    }

    // ---- facts from the device cloud ----

    void factsFromTheDeviceCloud_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("expected");
        // The tests start with stream type 1, so the size expected is the one under "sd". Sizes
        // and sound rate differ from the usual 640x360 and 8000 Hz, which shows that the values
        // come from this reply.
        const QByteArray ok =
            R"({"code":200,"data":{"online":true,"hd":{"w":800,"h":450},"sd":{"w":400,"h":224},)"
            R"("fps":25,"audio":{"bits":16,"rate":16000,"channels":1},"firstFrameDelayMs":10}})";
        QTest::newRow("facts") << ok << 200
                               << QStringList{"state:1", "size:400x224", "audio:16/16000/1", "state:2",
                                              "first"};
        QTest::newRow("offline") << QByteArray(R"({"code":200,"data":{"online":false}})") << 200
                                 << QStringList{"state:1", "error:5/1003", "state:3"};
        QTest::newRow("unknown") << QByteArray(R"({"code":404,"message":"unknown device"})") << 200
                                 << QStringList{"state:1", "error:5/1001", "state:0"};
        QTest::newRow("server error")
            << QByteArray("oops") << 500 << QStringList{"state:1", "error:6/1005", "state:3"};
        QTest::newRow("not json") << QByteArray("<html>") << 200
                                  << QStringList{"state:1", "error:6/1005", "state:3"};
    }
    // Sends a lookup through a real local connection and checks both directions: the events that a
    // given reply leads to, and the path and body of the request. A clear answer about the device
    // gives errors 5/1003 or 5/1001, an unusable one the connection error 6/1005.
    void factsFromTheDeviceCloud() {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QStringList, expected);
        FactsServer server;
        server.reply = reply;
        server.status = status;
        server.useAsDeviceCloud();
        LivePlayer live;
        QCOMPARE(live.start("cam-42", 1), 0);
        QTRY_COMPARE_WITH_TIMEOUT(live.probe.names(), expected, 8000);
        // One start makes one request; a failed reply isn't retried.
        QCOMPARE(server.requests, 1);
        QCOMPARE(server.lastPath, QByteArray("/iot/api/_media/facts"));
        QCOMPARE(server.lastBody.value("apiVersion").toString(), QString("1.0"));
        QCOMPARE(server.lastBody.value("params").toObject().value("iotId").toString(), QString("cam-42"));
        QVERIFY(server.lastBody.contains("clientValue"));
        iotSetEndpoint(IotEndpoint{});
    }

    // Malformed replies: each one is one failed start, never a crash or a huge frame.
    void malformedFactsReplies_data() {
        QTest::addColumn<QByteArray>("reply");
        // 5000 nested arrays, which would exhaust the stack of a parser that recurses without a
        // limit.
        const QByteArray deep = QByteArray(5000, '[') + QByteArray(5000, ']');
        QTest::newRow("huge code") << QByteArray(R"({"code":1e30,"data":{}})");
        // Cutting this down to an integer would give 200 and turn a bad reply into a success.
        QTest::newRow("fraction code") << QByteArray(R"({"code":200.5,"data":{}})");
        QTest::newRow("text code") << QByteArray(R"({"code":"200","data":{}})");
        // The largest unsigned 64-bit number; it doesn't fit a signed one, where a careless
        // conversion would make it -1.
        QTest::newRow("huge unsigned code") << QByteArray(R"({"code":18446744073709551615,"data":{}})");
        QTest::newRow("data not object") << QByteArray(R"({"code":200,"data":[1]})");
        QTest::newRow("huge width") << QByteArray(R"({"code":200,"data":{"sd":{"w":1e12,"h":360}}})");
        // Each side would fit an int with ease, but together they make 900 million pixels, or 1.35
        // GB for one YUV frame.
        QTest::newRow("frame over the renderer limit")
            << QByteArray(R"({"code":200,"data":{"sd":{"w":30000,"h":30000}}})");
        QTest::newRow("size not object") << QByteArray(R"({"code":200,"data":{"sd":"640x360"}})");
        QTest::newRow("huge fps") << QByteArray(R"({"code":200,"data":{"fps":1e300}})");
        QTest::newRow("text delay") << QByteArray(R"({"code":200,"data":{"firstFrameDelayMs":"5"}})");
        // 1e15 ms is more than 31000 years, so a start that accepted it would stay in state 1.
        QTest::newRow("endless delay") << QByteArray(R"({"code":200,"data":{"firstFrameDelayMs":1e15}})");
        QTest::newRow("huge segment time")
            << QByteArray(R"({"code":200,"data":{"cardSegments":[{"begin":1e300,"end":2e300}]}})");
        QTest::newRow("segments not array") << QByteArray(R"({"code":200,"data":{"cardSegments":{"a":1}}})");
        // The times of cloud files are expected as text with a zone, as in cloudFileZoneOffsets,
        // so plain numbers are refused.
        QTest::newRow("cloud time not text")
            << QByteArray(R"({"code":200,"data":{"cloudFiles":[{"fileName":"a","begin":1,"end":2}]}})");
        QTest::newRow("deep nesting") << QByteArray(R"({"code":200,"data":{"x":)" + deep + "}}");
        QTest::newRow("deep top level") << deep;
        QTest::newRow("trailing text") << QByteArray(R"({"code":200,"data":{"online":true}}garbage)");
        QTest::newRow("a second value") << QByteArray(R"({"code":200,"data":{"online":true}} {"code":200})");
        // The padding alone is 2 MiB. The JSON is well formed, so the size is the only thing wrong
        // with it.
        QTest::newRow("body over the cap")
            << QByteArray(R"({"code":200,"data":{"pad":")" + QByteArray(2 << 20, 'a') + R"("}})");
    }
    // All rows share one outcome, the same connection error as for an unreachable cloud. The width
    // must stay 0, so nothing from a rejected reply may reach the player.
    void malformedFactsReplies() {
        QFETCH(QByteArray, reply);
        FactsServer server;
        server.reply = reply;
        server.useAsDeviceCloud();
        LivePlayer live;
        QCOMPARE(live.start("cam-42", 1), 0);
        QTRY_COMPARE_WITH_TIMEOUT(live.probe.names(), (QStringList{"state:1", "error:6/1005", "state:3"}), 8000);
        QCOMPARE(live.p->GetVideoWidth(), 0);
        iotSetEndpoint(IotEndpoint{});
    }

    // A cloud file whose times carry a zone offset beyond 14 hours is no file of the device.
    void cloudFileZoneOffsets_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("expected");
        QTest::newRow("+08:00") << "+08:00" << "state:2";
        QTest::newRow("Z") << "Z" << "state:2";
        QTest::newRow("+99:99") << "+99:99" << "error:5/1002";
        QTest::newRow("+14:30") << "+14:30" << "error:5/1002";
        QTest::newRow("-08:75") << "-08:75" << "error:5/1002";
    }
    // An accepted file plays; a rejected one is treated as missing, with the error for an unknown
    // file name, while the rest of the reply stays usable. Besides offsets that are too large, the
    // rows cover minutes beyond 59.
    void cloudFileZoneOffsets() {
        QFETCH(QString, zone);
        QFETCH(QString, expected);
        FactsServer server;
        // The marker %1 stands in the text twice, and a single arg() call replaces both, so the
        // beginning and the end of the file carry the same zone.
        server.reply = QStringLiteral(R"({"code":200,"data":{"online":true,"firstFrameDelayMs":10,"cloudFiles":[)"
                                      R"({"fileName":"z.mp4","begin":"2024-07-01T10:00:00%1",)"
                                      R"("end":"2024-07-01T10:10:00%1"}]}})")
                           .arg(zone)
                           .toUtf8();
        server.useAsDeviceCloud();
        VodPlayer vod;
        vod.p->SetCloudRecordDataSource("cam-zone", "z.mp4", 0);
        QCOMPARE(vod.p->StartPlay(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(vod.probe.has(expected), 8000);
        vod.p->StopPlay();
        iotSetEndpoint(IotEndpoint{});
    }

    // The cloud would call the device offline, so reaching state 2 already shows that the facts
    // set in code were used. The request count proves that the cloud wasn't even asked.
    void factsSetInCodeWinOverTheCloud() {
        FactsServer server;
        server.reply = R"({"code":200,"data":{"online":false}})";
        server.useAsDeviceCloud();
        lvsim::setDeviceFacts("cam", fastFacts());
        LivePlayer live;
        QCOMPARE(live.start("cam", 1), 0);
        QTRY_VERIFY_WITH_TIMEOUT(live.probe.has("state:2"), 5000);
        QCOMPARE(server.requests, 0);
        iotSetEndpoint(IotEndpoint{});
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file.
// It supplies the meta-object through which Qt Test finds the slots.
KVS_TEST_MAIN(TestLvMedia)
#include "tst_lvmedia.moc"
