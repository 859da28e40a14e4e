// The live play control against the media library's simulation: pool, start and stop, reconnects,
// errors, frames, sound, snapshots, local recordings, intercom and the device commands.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "BL/BL_LivePlayControl.h"
#include "Common/RenderView.h"
#include "Common/ConfigMgr.h"
#include "Common/IotModel.h"
#include "Common/RenderViewMgr.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "iot_sim.h"
#include "lvmedia_sim.h"

namespace {

// Upper limit in milliseconds for a qWaitFor call. The wait ends as soon as its condition holds,
// so a passing test doesn't spend this time; it only decides how long a failing one hangs.
constexpr int kWait = 8000;

// ----- sound capture ----------------------------------------------------------------------------

struct PaneSound {
    // Guards the three fields below. The sink appends under this lock and SoundBoard reads under
    // it, so a size or a copy can't be taken in the middle of an append.
    std::mutex mutex;
    QByteArray pcm;
    int opens = 0;
    int bufferBytes = 0;
};

class PaneSink : public AudioSink {
public:
    explicit PaneSink(std::shared_ptr<PaneSound> sound) : m_sound(std::move(sound)) {}
    // Accepts whatever format is offered and counts the call, which is how the tests notice that
    // an output was re-opened. The format itself isn't stored, so a check on the bytes has to know
    // their layout.
    bool Open(const QAudioFormat& format, int bufferBytes, QObject*, bool* supported) override {
        std::lock_guard<std::mutex> lock(m_sound->mutex);
        ++m_sound->opens;
        m_sound->bufferBytes = bufferBytes;
        if (supported) *supported = true;
        m_state = QAudio::IdleState;
        return true;
    }
    void Stop() override { m_state = QAudio::StoppedState; }
    QAudio::State State() override { return m_state; }
    // Takes the whole block and reports 1 << 20 = 1048576 bytes still free, so the writer sees
    // neither a full buffer nor a partial write, and no sound is lost to timing.
    WriteResult Write(const char* data, qint64 length) override {
        std::lock_guard<std::mutex> lock(m_sound->mutex);
        m_sound->pcm.append(data, int(length));
        WriteResult r;
        r.freeBytes = 1 << 20;
        r.written = length;
        return r;
    }
    // Returns at once, because Write() doesn't run out of room.
    void WaitForRoom(int) override {}

private:
    std::shared_ptr<PaneSound> m_sound;
    QAudio::State m_state = QAudio::StoppedState;
};

// Keeps one PaneSound per pane number, shared by all sinks made for that pane. The open count and
// the bytes therefore add up when the controller replaces a pane's sink, until clear() is called.
class SoundBoard {
public:
    // The returned function holds a plain pointer to this board, so the board has to outlive any
    // controller that may still call it. cleanup() destroys the controller after each test while
    // the board still exists.
    BL_LivePlayControl::PaneSinkFactory factory() {
        return [this](int pane) { return std::unique_ptr<AudioSink>(new PaneSink(pane_(pane))); };
    }
    // The two locks are taken one after the other and not nested: pane_() has released the map's
    // lock before the pane's own lock is taken. The shared pointer keeps the entry alive even if
    // clear() runs in between.
    int bytes(int pane) {
        auto s = pane_(pane);
        std::lock_guard<std::mutex> lock(s->mutex);
        return s->pcm.size();
    }
    QByteArray pcm(int pane) {
        auto s = pane_(pane);
        std::lock_guard<std::mutex> lock(s->mutex);
        return s->pcm;
    }
    int opens(int pane) {
        auto s = pane_(pane);
        std::lock_guard<std::mutex> lock(s->mutex);
        return s->opens;
    }
    // Forgets the entries but can't reach sinks that still exist: such a sink goes on writing to
    // its old PaneSound, while the next lookup makes a new, empty one. Call it while no controller
    // is playing, as init() does.
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_panes.clear();
    }

private:
    // Makes the entry on first use, so asking about a pane that was never opened gives zero opens
    // and zero bytes. Lookup and insertion share one lock, so two threads asking for the same pane
    // get the same entry.
    std::shared_ptr<PaneSound> pane_(int pane) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto& s = m_panes[pane];
        if (!s) s = std::make_shared<PaneSound>();
        return s;
    }
    std::mutex m_mutex;
    std::map<int, std::shared_ptr<PaneSound>> m_panes;
};

// Frequency of 16-bit mono PCM at 8 kHz, from its zero crossings.
double ToneOf(const QByteArray& pcm) {
    const auto* s = reinterpret_cast<const int16_t*>(pcm.constData());
    const int n = pcm.size() / 2;
    // 800 samples are 0.1 s at 8 kHz. Anything shorter gives 0 in place of a frequency, so callers
    // collect enough sound first.
    if (n < 800) return 0;
    int crossings = 0;
    for (int i = 1; i < n; ++i) {
        // Zero counts as positive, so a wave that touches a sample of exactly 0 on its way up or
        // down is counted as one crossing and not two.
        if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    }
    // A full period crosses zero twice. Example: 1600 samples last 1600 / 8000 = 0.2 s; with 176
    // crossings the result is 176 / 2 / 0.2 = 440 Hz, and one crossing more or less moves it by
    // 2.5 Hz.
    return crossings / 2.0 / (n / 8000.0);
}

// ----- IoT requests -----------------------------------------------------------------------------

struct SentRequest {
    QString path;
    QString version;
    // Kept as a parsed object and not as text, so comparing it with an expected body doesn't
    // depend on key order or spacing.
    QJsonObject params;
};

// Answers the simulated cloud's requests and keeps them in order of arrival. The mutex is needed
// because a request may be answered on another thread than the one on which the test reads the
// list or changes the answer.
class IotRecorder {
public:
    void install() {
        // The responder captures this recorder by pointer and is installed once for the whole run,
        // so the recorder has to live as long as requests can arrive. clear() empties its state
        // between tests but leaves it installed.
        iotsim::setResponder(
            [this](const IotRequest& request, IotResponse* response, IotException* exception) {
                SentRequest sent;
                sent.path = QString::fromStdString(request.path);
                sent.version = QString::fromStdString(request.apiVersion);
                // Text that isn't a JSON object ends up as an empty object here, which then fails
                // the comparison with the expected body.
                sent.params = QJsonDocument::fromJson(QByteArray::fromStdString(request.params)).object();
                int code = 200;
                bool fail = false;
                {
                    // The request is stored and the answer chosen under one lock; the response is
                    // built afterwards from the local copies. Storing comes before the failure
                    // branch, so refused and failed requests are counted as well.
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_sent.push_back(sent);
                    code = m_code;
                    fail = m_fail;
                }
                // A transport failure: an exception is filled in and false returned. A refusal by
                // the cloud is a different case: it returns true with a code other than 200, and
                // maskingRefusedKeepsTheValue() goes through both.
                if (fail) {
                    exception->code = 503;
                    exception->message = "unreachable";
                    return false;
                }
                response->code = code;
                response->message = code == 200 ? "" : "refused";
                response->data = "{\"ok\":true}";
                return true;
            });
    }
    // Sets the answer for all later requests until the next call or clear(). Leaving out the
    // second argument also switches an earlier transport failure off again.
    void answer(int code, bool fail = false) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_code = code;
        m_fail = fail;
    }
    // Returns a copy, so the caller can walk through it without the lock while further requests
    // arrive.
    std::vector<SentRequest> sent() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sent;
    }
    int count() { return int(sent().size()); }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sent.clear();
        m_code = 200;
        m_fail = false;
    }

private:
    std::mutex m_mutex;
    std::vector<SentRequest> m_sent;
    int m_code = 200;
    bool m_fail = false;
};

// Builds the body expected for a service call, to be compared as a whole. An extra, missing or
// differently typed key in the request makes the comparison fail.
QJsonObject Invoke(const QString& iotId, const QString& identifier, const QJsonObject& args) {
    return QJsonObject{{"iotId", iotId}, {"identifier", identifier}, {"args", args}};
}

// Builds the body expected when device properties are set; the items sit under "items", where a
// service call has "identifier" and "args".
QJsonObject SetItems(const QString& iotId, const QJsonObject& items) {
    return QJsonObject{{"iotId", iotId}, {"items", items}};
}

// ----- media checks -----------------------------------------------------------------------------

lvsim::PlayerInfo Inspect(const void* player) {
    // The result is a copy of the simulated player's state at this moment. Conditions that wait
    // for a change have to call Inspect() again each time, as the lambdas passed to qWaitFor do.
    lvsim::PlayerInfo info;
    lvsim::inspectPlayer(player, &info);
    return info;
}

lvsim::IntercomInfo InspectTalk(const void* intercom) {
    lvsim::IntercomInfo info;
    lvsim::inspectIntercom(intercom, &info);
    return info;
}

// Compares the whole text including the arguments: "SetDataSource(camA,1)" is not counted when
// asking for "SetDataSource(camA,0)". That lets tests count re-opens with one particular stream
// type.
int CallCount(const std::vector<std::string>& calls, const std::string& call) {
    return int(std::count(calls.begin(), calls.end(), call));
}

// Seconds since midnight UTC, the same scale as the seconds read from the block code in the
// pictures.
int SecondsOfDayUtc() { return QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay() / 1000; }

// Distance on a 24-hour circle, so a test that runs across midnight still passes. Example: 86399
// and 1 differ by 86398; the other way round is 86400 - 86398 = 2, and 2 is returned.
int SecondsApart(int64_t a, int64_t b) {
    const int64_t d = std::llabs(a - b) % 86400;
    return int(std::min<int64_t>(d, 86400 - d));
}

// What was read from the block code of one picture. The numbers mean something only while ok is
// true, so callers check that first.
struct DecodedFrame {
    bool ok = false;
    int frameNo = 0;
    int64_t seconds = 0;
};

// Opens an MP4 with libavformat and reads the block code of its first and last video frames.
struct Mp4Facts {
    bool opened = false;
    QString format;
    int width = 0, height = 0;
    int64_t durationMs = 0;
    int frames = 0;
    bool hasAudio = false;
    DecodedFrame first, last;
};

// Decodes the whole file, not just its header, so frames counts pictures that can really be shown.
// A file that can't be opened gives a result with opened false and the other fields at their
// defaults.
Mp4Facts ReadMp4(const QString& path) {
    Mp4Facts facts;
    AVFormatContext* fmt = nullptr;
    // On failure the library leaves nothing to close, so returning straight away leaks nothing.
    if (avformat_open_input(&fmt, path.toUtf8().constData(), nullptr, nullptr) < 0) return facts;
    facts.opened = true;
    facts.format = QString::fromLatin1(fmt->iformat->name);
    avformat_find_stream_info(fmt, nullptr);
    // The container's duration is in microseconds: 1520000 becomes 1520 ms. An unknown duration is
    // a negative marker value, so the test for a positive number leaves durationMs at 0 in that
    // case.
    if (fmt->duration > 0) facts.durationMs = fmt->duration / 1000;
    int video = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    facts.hasAudio = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    if (video >= 0) {
        AVCodecParameters* par = fmt->streams[video]->codecpar;
        facts.width = par->width;
        facts.height = par->height;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(ctx, par);
        if (avcodec_open2(ctx, codec, nullptr) >= 0) {
            AVPacket* packet = av_packet_alloc();
            AVFrame* frame = av_frame_alloc();
            // Takes out all frames the decoder has ready. A packet may give no frame, one or
            // several, so this loops until the decoder asks for more input or reports its end.
            auto take = [&]() {
                while (avcodec_receive_frame(ctx, frame) >= 0) {
                    DecodedFrame d;
                    // Only the first plane, the brightness, is passed on; the block code is read
                    // without colour.
                    d.ok = lvsim::decodeBlockCode(frame->data[0], frame->width, frame->height,
                                                  frame->linesize[0], &d.frameNo, &d.seconds);
                    // The first frame is stored once, while the count is still 0. The last one is
                    // overwritten on each pass, so it ends up holding the final frame after the
                    // drain below.
                    if (facts.frames == 0) facts.first = d;
                    facts.last = d;
                    ++facts.frames;
                }
            };
            while (av_read_frame(fmt, packet) >= 0) {
                // Packets of other streams, such as sound, are skipped but still released below;
                // each packet that was read has to be unreferenced before the next read.
                if (packet->stream_index == video && avcodec_send_packet(ctx, packet) >= 0) take();
                av_packet_unref(packet);
            }
            // An empty packet tells the decoder that the input has ended, so it hands out frames
            // it held back for reordering. Without this the count would be too low and the last
            // frame too early.
            avcodec_send_packet(ctx, nullptr);
            take();
            av_frame_free(&frame);
            av_packet_free(&packet);
        }
        // Outside the branch above, so the context is also released when the decoder couldn't be
        // opened.
        avcodec_free_context(&ctx);
    }
    avformat_close_input(&fmt);
    return facts;
}

// Returns false only if the file isn't a readable picture. An unreadable block code still returns
// true with code->ok false, so callers check both. The background colour is taken from the middle
// column at 7/9 of the height: for 640 x 360 that is pixel (320, 280).
bool DecodeJpeg(const QString& path, DecodedFrame* code, QColor* background) {
    QImage image(path);
    if (image.isNull()) return false;
    // The decoder wants a single plane of 8-bit values. The row length is passed separately
    // because QImage may pad its rows.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    code->ok = lvsim::decodeBlockCode(grey.constBits(), grey.width(), grey.height(), grey.bytesPerLine(),
                                      &code->frameNo, &code->seconds);
    *background = image.pixelColor(image.width() / 2, image.height() * 7 / 9);
    return true;
}

// Info lines are only written while one of these exists.
struct InfoCapture : LogCapture {
    // The old level is stored in the initialiser list, before the body sets the flag to 0.
    // Swapping the two would make the destructor restore 0 and leave info lines on for the tests
    // that follow.
    InfoCapture() : LogCapture(google::GLOG_INFO), m_level(FLAGS_minloglevel) { FLAGS_minloglevel = 0; }
    ~InfoCapture() override { FLAGS_minloglevel = m_level; }
    const int m_level;
};

// The tolerance applies to each channel separately. An exact comparison would fail, since JPEG
// compression and the colour conversion shift values slightly.
bool NearColour(const QColor& c, const lvsim::Rgb& e, int tolerance) {
    return std::abs(c.red() - e.r) <= tolerance && std::abs(c.green() - e.g) <= tolerance &&
           std::abs(c.blue() - e.b) <= tolerance;
}

// Makes a minimal device whose names all equal its id. A device with a parent gets channel 1, one
// without gets -1, so the same helper builds stand-alone cameras and a recorder's channels.
Iot_DeviceInfo Device(const QString& id, const QString& parent = QString()) {
    Iot_DeviceInfo d;
    d.iotId = id;
    d.nickName = id;
    d.modelName = QStringLiteral("CAM");
    d.deviceNameTail = id;
    d.parentIotId = parent;
    d.channelNumber = parent.isEmpty() ? -1 : 1;
    return d;
}

}  // namespace

// Each test runs against a fresh controller with a full pool, made by init() and destroyed by
// cleanup(); Qt calls both around each data row too. Tests call the controller's slots, or its
// callbacks and timer handlers directly, and watch its signals, the simulated library's call lists
// and the stored cloud requests.
class TstLivePlay : public QObject {
    Q_OBJECT

private:
    // The controller under test. It uses sound and now through captured pointers, so it has to be
    // gone before they are; cleanup() sees to that.
    std::unique_ptr<BL_LivePlayControl> ctl;
    SoundBoard sound;
    IotRecorder iot;
    // The controller's monotonic clock in milliseconds. It stands still until a test adds to it,
    // so the 5 s rule and the one-hour limit can be tested to the millisecond without waiting. The
    // media length from the library doesn't follow it.
    qint64 now = 1000000;

    // Starts the device on the pane and waits until its frames flow.
    bool play(int pane, const QString& iotId, int streamType = 1) {
        ctl->slot_StartPlay(pane, iotId, streamType);
        if (!QTest::qWaitFor([&] { return ctl->PlayState(pane) == 2; }, kWait)) return false;
        // State 2 alone doesn't show that pictures have arrived. Snapshots and recordings need
        // some, so a few delivered frames are awaited as well.
        return QTest::qWaitFor([&] { return Inspect(ctl->Player(pane)).framesDelivered > 2; }, kWait);
    }
    // Runs the event loop until the pane reports the state. It returns at once if the pane is
    // already in that state, so it proves a change only when the state was different before.
    bool waitState(int pane, int state) {
        return QTest::qWaitFor([&] { return ctl->PlayState(pane) == state; }, kWait);
    }
    // Lets every queued callback of the library reach the controller.
    // A fixed pause where a test shows that the library's threads sent nothing: they give no later
    // event to wait for there. Where a later event exists, the tests wait for it instead.
    void settle(int ms = 150) { QTest::qWait(ms); }

private slots:
    // Runs once, before the first test. The responder and the device list stay in place for the
    // whole run, because init() renews neither; a test that changes a device's stored state leaves
    // that change to the tests after it.
    void initTestCase() {
        ConfigMgr::instance().Init();
        iot.install();
        // A recorder with one channel. The channel names the recorder as its parent, which
        // alarmGoesToTheRecorder() relies on to see a command redirected.
        Iot_DeviceInfo recorder = Device("nvr1");
        recorder.categoryKey = QStringLiteral("NVR");
        recorder.children.push_back(Device("ch1", "nvr1"));
        // Each recording test has a device of its own: names of one device's files differ only by the second.
        IotModel::instance().SetDeviceList(
            QVector<Iot_DeviceInfo>{Device("camA"), Device("camB"), Device("camC"), Device("camHour"),
                                    Device("camPic"), Device("camStop"), Device("camShort"), recorder});
    }

    // Order matters: the simulation is reset and given its delays first, the shared views and
    // recorders are emptied next, and the controller is made last, so its pool starts with these
    // settings.
    void init() {
        lvsim::reset();
        lvsim::setCloudLookup(false);
        lvsim::DeviceFacts facts;
        // Short delays keep the whole run quick. A test that needs a slow start sets its own, as
        // twoQuickPressesBothStart() does.
        facts.firstFrameDelayMs = 40;
        lvsim::setDefaultFacts(facts);
        lvsim::setIntercomDelays(30, 80);
        sound.clear();
        iot.clear();
        // The view manager is shared by the whole process. A view left over from an earlier test
        // would break tests that depend on a pane having none.
        RenderViewMgr::instance().DestroyAllViews();
        now = 1000000;
        ctl = std::make_unique<BL_LivePlayControl>();
        // The lambda reads the member on each call, so adding to now takes effect at once without
        // installing the clock again.
        ctl->SetMonotonicClock([this] { return now; });
        ctl->SetAudioSinkFactory(sound.factory());
        ctl->CreateLivePlayers();
    }

    void cleanup() {
        ctl.reset();
        // Objects handed to deleteLater() would otherwise wait for an event loop and could be
        // deleted in the middle of the next test. Sending these events now ties their end to this
        // test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ----- pool -----

    void poolIsMadeOncePerSignIn() {
        // 64 panes with one player and one intercom each: 64 x 2 = 128 library objects.
        QCOMPARE(int(lvsim::objects().size()), 128);
        QVERIFY(ctl->IsRenderTimerActive());
        QVERIFY(ctl->IsReconnTimerActive());
        // Unlike the render and reconnect timers, the record timer isn't started with the pool; it
        // becomes active when a recording starts.
        QVERIFY(!ctl->IsRecordTimerActive());
        for (int pane = 0; pane < 64; ++pane) {
            QVERIFY(ctl->Player(pane));
            QVERIFY(ctl->InterCom(pane));
            QVERIFY(ctl->Audio(pane));
            QVERIFY(ctl->IsMuted(pane));
            // The user index handed to the library is the pane number. Callbacks carry it back, so
            // a mismatch here would send states and errors to the wrong pane.
            QCOMPARE(Inspect(ctl->Player(pane)).userIndex, long(pane));
            QCOMPARE(InspectTalk(ctl->InterCom(pane)).userIndex, long(pane));
        }
        const LVIntercomConfig_t config = InspectTalk(ctl->InterCom(5)).config;
        QCOMPARE(config.bitsPerSample, 16);
        QCOMPARE(config.sampleRate, 8000);
        QCOMPARE(config.channels, 1);
        QCOMPARE(config.mode, 1);

        // A new sign-in: the earlier pool is released before the new one is made.
        ctl->CreateLivePlayers();
        // Still 128 and not 256, which shows that the first pool was released.
        QCOMPARE(int(lvsim::objects().size()), 128);
        QVERIFY(ctl->Player(0));
        QVERIFY(ctl->IsMuted(0));
    }

    // After the pool is gone, a start or a snapshot request has to end quietly without touching a
    // released player. The device is playing when the pool is destroyed, so the release also has
    // to end a running stream.
    void destroyedPoolRefusesEverything() {
        QVERIFY(play(2, "camA"));
        ctl->slot_DestroyLivePlayers();
        QVERIFY(lvsim::objects().empty());
        for (int pane = 0; pane < 64; ++pane) {
            QCOMPARE(ctl->PlayState(pane), 0);
            QVERIFY(!ctl->Player(pane));
            QVERIFY(!ctl->Audio(pane));
        }
        QVERIFY(ctl->IsRenderTimerActive());
        QSignalSpy types(ctl.get(), &BL_LivePlayControl::sig_LiveStreamTypeStatus);
        ctl->slot_StartPlay(2, "camA", 1);
        QSignalSpy shots(ctl.get(), &BL_LivePlayControl::sig_LiveSnapShotStatus);
        ctl->slot_LiveSnapShot("camA");
        settle();
        QCOMPARE(types.count(), 0);
        QCOMPARE(shots.count(), 0);
    }

    void nullObjectsFromTheLibrary() {
        // The controller from init() already has a full pool, so it is dropped and a new one made
        // while the library is set to fail. The failure count of 1 hits the first object of each
        // kind, which belongs to pane 0.
        ctl.reset();
        lvsim::setCreateFailures(lvsim::Kind::Live, 1);
        lvsim::setCreateFailures(lvsim::Kind::Intercom, 1);
        ctl = std::make_unique<BL_LivePlayControl>();
        ErrorCapture errors;
        ctl->CreateLivePlayers();
        QVERIFY(!ctl->Player(0));
        QVERIFY(!ctl->InterCom(0));
        QVERIFY(ctl->Player(1));
        // One line for the failed player and one for the failed intercom; the other panes add
        // none.
        QCOMPARE(errors.lines().size(), 2);
        ctl->slot_StartPlay(0, "camA", 1);  // a pane without a player does nothing
        // The empty id shows that the start was given up before the device was stored. A start the
        // library itself refuses does store the id, see failedStartEmitsNothing().
        QVERIFY(ctl->PlayIotId(0).isEmpty());
    }

    // ----- start, stop -----

    void startCallsInOrder() {
        QSignalSpy types(ctl.get(), &BL_LivePlayControl::sig_LiveStreamTypeStatus);
        QSignalSpy states(ctl.get(), &BL_LivePlayControl::sig_LivePlayStatus);
        QVERIFY(play(3, "camA", 1));
        const auto calls = Inspect(ctl->Player(3)).calls;
        const std::vector<std::string> expected = {"SetPlayParamA(0)", "SetPlayParamB(0)",
                                                   "SetDataSource(camA,1)", "StartPlay()"};
        // Only the last four calls are compared, since calls made while the pool was set up may
        // come before them in the same list. The size check keeps end() - 4 inside the vector.
        QVERIFY(calls.size() >= 4);
        QCOMPARE(std::vector<std::string>(calls.end() - 4, calls.end()), expected);
        QCOMPARE(types.count(), 1);
        QCOMPARE(types.at(0).at(0).toString(), QStringLiteral("camA"));
        QCOMPARE(types.at(0).at(1).toInt(), 1);
        QVERIFY(states.count() >= 2);
        // The device id comes first in the signal, then the state: 1 while the stream is being
        // opened, then 2 once it plays.
        QCOMPARE(states.at(0), (QList<QVariant>{"camA", 1}));
        QCOMPARE(states.at(1), (QList<QVariant>{"camA", 2}));
        QCOMPARE(ctl->GetPlayNumByIotId("camA"), 3);
        QCOMPARE(ctl->GetPlayNumByIotId("nobody"), -1);
    }

    void startOutsideThePanes_data() {
        // With panes 0 to 63, 64 is the first number past the end and -1 the last one before the
        // start, so both bounds are tested exactly.
        QTest::addColumn<int>("pane");
        QTest::newRow("64") << 64;
        QTest::newRow("-1") << -1;
    }

    void startOutsideThePanes() {
        QFETCH(int, pane);
        QSignalSpy types(ctl.get(), &BL_LivePlayControl::sig_LiveStreamTypeStatus);
        ctl->slot_StartPlay(pane, "camA", 1);
        ctl->slot_StopPlay(pane);
        ctl->slot_LiveReConn(pane);
        settle();
        QCOMPARE(types.count(), 0);
        // Nothing was signalled and no library object was given a device, so the bad pane number
        // wasn't redirected to some other pane either.
        for (const auto& o : lvsim::objects()) QVERIFY(o.iotId.empty());
    }

    // A pane that plays is stopped before it starts again.
    void restartStopsFirst() {
        QVERIFY(play(2, "camA"));
        ctl->slot_StartPlay(2, "camB", 0);
        QVERIFY(waitState(2, 2));
        const auto calls = Inspect(ctl->Player(2)).calls;
        // The recorded calls are in the order the library received them, so comparing the two
        // positions shows that the old stream was stopped before the new source was set.
        const auto stop = std::find(calls.begin(), calls.end(), "StopPlay()");
        const auto source = std::find(calls.begin(), calls.end(), "SetDataSource(camB,0)");
        QVERIFY(stop != calls.end() && source != calls.end());
        QVERIFY(stop < source);
        QCOMPARE(ctl->PlayIotId(2), QStringLiteral("camB"));
    }

    void failedStartEmitsNothing() {
        // The library refuses the next start of this device with -9. No signal may follow, hence
        // the fixed pause before the counts are read.
        lvsim::setNextStartPlayResult("camA", -9);
        QSignalSpy types(ctl.get(), &BL_LivePlayControl::sig_LiveStreamTypeStatus);
        QSignalSpy states(ctl.get(), &BL_LivePlayControl::sig_LivePlayStatus);
        ctl->slot_StartPlay(4, "camA", 1);
        settle(300);
        QCOMPARE(types.count(), 0);
        QCOMPARE(states.count(), 0);
        // The stream type stays at -1 because it is taken over only by a successful start, while
        // the device id is already stored. reconnectAfterFailedStartUsesStreamTypeZero() builds on
        // this combination.
        QCOMPARE(ctl->StreamType(4), -1);
        QCOMPARE(ctl->PlayIotId(4), QStringLiteral("camA"));
    }

    void stopKeepsTheDevice() {
        QVERIFY(play(6, "camA"));
        QSignalSpy mutes(ctl.get(), &BL_LivePlayControl::sig_LiveMuteStatus);
        QSignalSpy talks(ctl.get(), &BL_LivePlayControl::sig_LiveInterComStatus);
        // A stop also reports sound off and intercom 0 for the device, once each, so its controls
        // return to their resting state. The pane keeps the id, and lookups by device still find
        // it.
        ctl->slot_StopPlay(6);
        QVERIFY(waitState(6, 0));
        QVERIFY(ctl->IsStopByUser(6));
        QCOMPARE(ctl->PlayIotId(6), QStringLiteral("camA"));
        QCOMPARE(ctl->GetPlayNumByIotId("camA"), 6);
        QCOMPARE(mutes.count(), 1);
        QCOMPARE(mutes.at(0), (QList<QVariant>{"camA", true}));
        QCOMPARE(talks.count(), 1);
        QCOMPARE(talks.at(0), (QList<QVariant>{"camA", 0}));
    }

    // A moved device: the lookup finds the pane that plays it, not the higher pane it left.
    void lookupPrefersThePlayingPane() {
        QVERIFY(play(5, "camA"));
        ctl->slot_StopPlay(5);
        QVERIFY(waitState(5, 0));
        QVERIFY(play(2, "camA"));
        // Panes 5 and 2 both hold camA, but only 2 plays, so 2 is found. Once neither plays, the
        // answer is 5, although pane 2 was stopped later: the time of the stop doesn't count.
        QCOMPARE(ctl->GetPlayNumByIotId("camA"), 2);
        ctl->slot_StopPlay(2);
        QVERIFY(waitState(2, 0));
        QCOMPARE(ctl->GetPlayNumByIotId("camA"), 5);
    }

    void stateWithoutDeviceIsStoredOnly() {
        QSignalSpy states(ctl.get(), &BL_LivePlayControl::sig_LivePlayStatus);
        // The state comes first, the pane second. Pane 40 has no device, so there is no id to
        // report: the state is stored and the signal left out.
        ctl->onPlayerStateChange(2, 40);
        settle(20);
        QCOMPARE(ctl->PlayState(40), 2);
        QCOMPARE(states.count(), 0);
    }

    void callbacksOutsideThePanes() {
        ErrorCapture errors;
        QSignalSpy states(ctl.get(), &BL_LivePlayControl::sig_LivePlayStatus);
        QSignalSpy playErrors(ctl.get(), &BL_LivePlayControl::sig_LivePlayError);
        ctl->onPlayerStateChange(2, 64);
        // The controller takes its player errors and its intercom errors through callbacks with
        // the same signature. The cast picks the player's one.
        static_cast<ILVPlayerCallback*>(ctl.get())->onError(LVErrorInfo_t{6, 1004, "x"}, -1);
        ctl->onRenderedFirstFrame(10, 99);
        ctl->onVideoFrameUpdate(640, 360, 0, 64);
        // Sound for a pane that doesn't exist is dropped, yet the callback still returns true,
        // even without data.
        QVERIFY(ctl->onAudioData(nullptr, 0, 0, 64));
        settle(20);
        QCOMPARE(states.count(), 0);
        QCOMPARE(playErrors.count(), 0);
        const QString log = errors.lines().join('\n');
        QVERIFY(log.contains("Live onPlayerStateChange nPlayNum: 64"));
        QVERIFY(log.contains("Live onError nPlayNum: -1"));
        QVERIFY(log.contains("onRenderedFirstFrame nPlayNum: 99"));
    }

    // ----- reconnects and errors -----

    // A drop on a pane the user started is retried three times, each announced, then it is reported.
    void dropsReconnectThreeTimes() {
        QSignalSpy errors(ctl.get(), &BL_LivePlayControl::sig_LivePlayError);
        QSignalSpy reconns(ctl.get(), &BL_LivePlayControl::sig_LiveReConn);
        QVERIFY(play(4, "camA", 1));
        for (int attempt = 1; attempt <= 3; ++attempt) {
            // Rounds 1 and 3 use code 6 with 1005, round 2 uses 8 with 1100, so both pairs are
            // shown to count as a drop that is worth retrying.
            lvsim::injectErrorNow(ctl->Player(4), 0, attempt == 2 ? 8 : 6, attempt == 2 ? 1100 : 1005,
                                  "dropped", 3);
            QVERIFY(waitState(4, 3));
            settle(50);
            QCOMPARE(errors.count(), 0);
            // The timer's handler is called by hand, so the test decides when an attempt is made.
            // The handler announces it at once; the stream is opened again later, from the event
            // loop.
            ctl->onTimerReconn();
            QCOMPARE(reconns.count(), attempt);
            QCOMPARE(reconns.last().at(0).toInt(), 4);
            QCOMPARE(ctl->ReconnTimes(4), attempt);
            QVERIFY(waitState(4, 2));  // re-opened from the event loop
        }
        // One start by the user plus three reconnects, all with the original stream type: 1 + 3 =
        // 4.
        QCOMPARE(CallCount(Inspect(ctl->Player(4)).calls, "SetDataSource(camA,1)"), 4);
        QVERIFY(!ctl->IsStopByUser(4));

        lvsim::injectErrorNow(ctl->Player(4), 0, 6, 1005, "dropped again", 3);
        // The three attempts are used up, so the fourth drop is reported with pane, code, sub-code
        // and text, and the tick below adds no further attempt.
        QVERIFY(QTest::qWaitFor([&] { return errors.count() == 1; }, kWait));
        QCOMPARE(errors.at(0), (QList<QVariant>{4, 6, 1005, "dropped again"}));
        QVERIFY(waitState(4, 3));
        ctl->onTimerReconn();
        QCOMPARE(reconns.count(), 3);
    }

    // Every tick on which the pane is still interrupted counts as an attempt; a user start resets it.
    void everyTickWhileInterruptedCounts() {
        QSignalSpy reconns(ctl.get(), &BL_LivePlayControl::sig_LiveReConn);
        QVERIFY(play(9, "camB", 0));
        lvsim::injectErrorNow(ctl->Player(9), 0, 6, 1005, "stream dropped", 3);
        QVERIFY(waitState(9, 3));
        // Four ticks in a row without the event loop in between: the re-opening has no chance to
        // run, so the pane stays in state 3. The first three ticks count 1, 2 and 3; the fourth
        // finds the limit reached and announces nothing.
        ctl->onTimerReconn();
        ctl->onTimerReconn();
        ctl->onTimerReconn();
        ctl->onTimerReconn();
        QCOMPARE(reconns.count(), 3);
        QCOMPARE(ctl->ReconnTimes(9), 3);
        ctl->slot_StartPlay(9, "camB", 0);
        QCOMPARE(ctl->ReconnTimes(9), 0);
        QVERIFY(!ctl->IsStopByUser(9));
    }

    void otherErrorsEndReconnecting() {
        QSignalSpy errors(ctl.get(), &BL_LivePlayControl::sig_LivePlayError);
        QSignalSpy reconns(ctl.get(), &BL_LivePlayControl::sig_LiveReConn);
        QSignalSpy talkErrors(ctl.get(), &BL_LivePlayControl::sig_LiveInterComError);
        QVERIFY(play(1, "camA"));
        ErrorCapture log;
        // Sub-code 1004 where a drop has 1005: same main code, but not worth a retry, so it is
        // reported straight away.
        lvsim::injectErrorNow(ctl->Player(1), 0, 6, 1004, "fatal", 3);
        QVERIFY(QTest::qWaitFor([&] { return errors.count() == 1; }, kWait));
        QCOMPARE(errors.at(0), (QList<QVariant>{1, 6, 1004, "fatal"}));
        QVERIFY(waitState(1, 3));
        ctl->onTimerReconn();
        QCOMPARE(reconns.count(), 0);
        // The counter was moved straight to 3, the limit, by the error itself. The tick above
        // therefore treats the pane as if its attempts were used up.
        QCOMPARE(ctl->ReconnTimes(1), 3);
        QCOMPARE(talkErrors.count(), 0);
        QVERIFY(log.lines().join('\n').contains("LVLivePlay[1] error: code=6 subCode=1004 message=fatal"));
    }

    void userStopPreventsReconnect() {
        QSignalSpy reconns(ctl.get(), &BL_LivePlayControl::sig_LiveReConn);
        QSignalSpy errors(ctl.get(), &BL_LivePlayControl::sig_LivePlayError);
        QVERIFY(play(8, "camA"));
        lvsim::injectErrorNow(ctl->Player(8), 0, 6, 1005, "stream dropped", 3);
        QVERIFY(waitState(8, 3));
        // The stop comes after the drop but before the tick, so the pending reconnect has to be
        // cancelled. The drop itself wasn't reported, because at that time a retry was still
        // expected.
        ctl->slot_StopPlay(8);
        ctl->onTimerReconn();
        QCOMPARE(reconns.count(), 0);
        QCOMPARE(errors.count(), 0);
        // A later drop on a stopped pane is reported: no reconnect will come.
        static_cast<ILVPlayerCallback*>(ctl.get())->onError(LVErrorInfo_t{6, 1005, "late"}, 8);
        QVERIFY(QTest::qWaitFor([&] { return errors.count() == 1; }, kWait));
    }

    // A pane whose first start never succeeded re-opens with stream type 0.
    void reconnectAfterFailedStartUsesStreamTypeZero() {
        // The start returns -3 to the controller, yet the simulated stream comes up all the same,
        // as the wait for state 2 shows. The controller then has a playing pane without a stored
        // stream type.
        lvsim::setNextStartPlayResult("camC", -3, true);
        ctl->slot_StartPlay(7, "camC", 1);
        QVERIFY(waitState(7, 2));
        QCOMPARE(ctl->StreamType(7), -1);
        lvsim::injectErrorNow(ctl->Player(7), 0, 6, 1005, "stream dropped", 3);
        QVERIFY(waitState(7, 3));
        ctl->onTimerReconn();
        QVERIFY(waitState(7, 2));
        QCOMPARE(Inspect(ctl->Player(7)).calls.back(), std::string("StartPlay()"));
        QCOMPARE(CallCount(Inspect(ctl->Player(7)).calls, "SetDataSource(camC,0)"), 1);
    }

    // ----- frames -----

    void renderTimerRepaintsFlaggedViews() {
        RenderViewMgr& views = RenderViewMgr::instance();
        views.CreateLiveView(6);
        views.CreateLiveView(7);
        // The callback only sets a flag for the pane; the next render tick hands it to the view.
        // That keeps drawing off the library's threads and merges several frames into one repaint.
        ctl->onVideoFrameUpdate(640, 360, 0, 6);
        ctl->onVideoFrameUpdate(640, 360, 0, 20);  // a pane without a view
        ctl->onTimerRender();
        QVERIFY(views.GetLiveView(6)->framePending());
        QVERIFY(!views.GetLiveView(7)->framePending());
        views.GetLiveView(6)->clearFrameFlag();
        ctl->onTimerRender();  // the flag was taken by the last tick
        QVERIFY(!views.GetLiveView(6)->framePending());
        views.CreateLiveView(20);
        ctl->onTimerRender();  // the flag of pane 20 waited for a view
        QVERIFY(views.GetLiveView(20)->framePending());
    }

    // The first frame's flag is cleared when the library reports it, not later on the GUI thread where a
    // render tick may already have flagged the first picture.
    void firstFrameKeepsTheFirstRepaint() {
        RenderViewMgr& views = RenderViewMgr::instance();
        views.CreateLiveView(9);
        RenderView* view = views.GetLiveView(9);
        view->updateFrame();  // a repaint still pending from the earlier source
        ctl->onRenderedFirstFrame(40, 9);
        QVERIFY(!view->framePending());
        ctl->onVideoFrameUpdate(640, 360, 0, 9);
        ctl->onTimerRender();
        // Gives anything queued to the GUI thread by the first-frame callback a chance to run. A
        // late clearing of the flag would show up here as a lost repaint.
        QCoreApplication::processEvents();
        QVERIFY(view->framePending());
    }

    void firstFrameOnlyWithAView() {
        TestSupport::QueuedIntLog first(ctl.get(), &BL_LivePlayControl::sig_LiveFirstFrameArrived);
        QVERIFY(play(10, "camA"));
        // Pane 11's first frame, started later, is the marker: pane 10's would have come before it.
        RenderViewMgr::instance().CreateLiveView(11);
        QVERIFY(play(11, "camB"));
        QVERIFY(QTest::qWaitFor([&] { return !first.values.isEmpty(); }, kWait));
        QCOMPARE(first.values, QList<int>{11});
    }

    // The view of a pane pulls from the pane's player once it is started.
    void viewFollowsThePlayer() {
        RenderViewMgr::instance().CreateLiveView(12);
        RenderView* view = RenderViewMgr::instance().GetLiveView(12);
        QVERIFY(play(12, "camA"));
        QVERIFY(view->getYuvFrame());
        QCOMPARE(view->frameWidth(), 640);
        QCOMPARE(view->frameHeight(), 360);
        // The view still exists after the players are gone, so it has to let go of its player;
        // pulling a frame then yields false.
        ctl->slot_DestroyLivePlayers();
        QVERIFY(!view->getYuvFrame());
    }

    // ----- sound -----

    void mutedPanesAreSilent() {
        QVERIFY(play(3, "camA"));
        QVERIFY(play(7, "camB"));
        // 16-bit mono at 8 kHz is 16000 bytes per second, so 3200 bytes are 0.2 s. Waiting for
        // them first proves that the silence comes from muting and not from sound that hadn't
        // arrived yet.
        QVERIFY(QTest::qWaitFor([&] { return Inspect(ctl->Player(7)).audioBytesDelivered > 3200; }, kWait));
        QVERIFY(sound.opens(3) >= 1);
        QCOMPARE(sound.bytes(3), 0);
        QCOMPARE(sound.bytes(7), 0);
        // Muted sound is dropped, but the callback still returns true, as it does for playing
        // panes.
        QVERIFY(ctl->onAudioData(reinterpret_cast<const uint8_t*>("abcd"), 4, 0, 3));

        QSignalSpy mutes(ctl.get(), &BL_LivePlayControl::sig_LiveMuteStatus);
        ctl->slot_LiveMute("camB");
        QCOMPARE(mutes.count(), 1);
        QCOMPARE(mutes.at(0), (QList<QVariant>{"camB", false}));
        // 3200 bytes are 1600 samples, above the 800 that ToneOf() needs. The tone identifies the
        // device, so sound from another pane would be noticed.
        QVERIFY(QTest::qWaitFor([&] { return sound.bytes(7) >= 3200; }, kWait));
        QVERIFY2(std::fabs(ToneOf(sound.pcm(7)) - lvsim::toneFrequency("camB")) < 30,
                 qPrintable(QString::number(ToneOf(sound.pcm(7)))));
        QCOMPARE(sound.bytes(3), 0);

        // Switching pane 3 on silences pane 7; only pane 3 is reported.
        ctl->slot_LiveMute("camA");
        QCOMPARE(mutes.count(), 2);
        QCOMPARE(mutes.at(1), (QList<QVariant>{"camA", false}));
        QVERIFY(ctl->IsMuted(7));
        const int before7 = sound.bytes(7);
        QVERIFY(QTest::qWaitFor([&] { return sound.bytes(3) >= 3200; }, kWait));
        QVERIFY(sound.bytes(7) - before7 <= 2 * 320);  // at most a block that was already on its way
        QVERIFY(std::fabs(ToneOf(sound.pcm(3)) - lvsim::toneFrequency("camA")) < 30);

        // Switching it off leaves all panes silent.
        ctl->slot_LiveMute("camA");
        // The same slot toggles: a second call for the pane that is heard switches it off and
        // switches no other pane on.
        QCOMPARE(mutes.at(2), (QList<QVariant>{"camA", true}));
        for (int pane = 0; pane < 64; ++pane) QVERIFY(ctl->IsMuted(pane));
    }

    void mutePureNeedsOnlyAPane() {
        QSignalSpy mutes(ctl.get(), &BL_LivePlayControl::sig_LiveMuteStatus);
        // Unlike slot_LiveMute(), this slot sets the given value instead of toggling. A pane that
        // holds the device is enough; it need not play.
        ctl->slot_LiveMutePure("camA", false);  // no pane yet
        QCOMPARE(mutes.count(), 0);
        QVERIFY(play(5, "camA"));
        ctl->slot_StopPlay(5);
        QVERIFY(waitState(5, 0));
        // The stop has already reported sound off for this device; that signal is dropped so the
        // count below starts from 0.
        mutes.clear();
        ctl->slot_LiveMutePure("camA", false);
        QCOMPARE(mutes.count(), 1);
        QCOMPARE(mutes.at(0), (QList<QVariant>{"camA", false}));
        QVERIFY(!ctl->IsMuted(5));
        ctl->slot_LiveMutePure("camA", true);
        QVERIFY(ctl->IsMuted(5));
    }

    void audioHeaderReopensTheOutput() {
        QVERIFY(play(13, "camA"));
        QVERIFY(QTest::qWaitFor([&] { return sound.opens(13) >= 1; }, kWait));
        const int opens = sound.opens(13);
        // Arguments are bits per sample, rate, channels and pane. A new header replaces the
        // running output, so the count rises by exactly one.
        ctl->onAudioHeader(16, 16000, 1, 13);
        QCOMPARE(sound.opens(13), opens + 1);
        QVERIFY(ctl->Audio(13)->IsStarted());
        ErrorCapture errors;
        // 0 bits per sample can't be played. The earlier output is closed all the same and nothing
        // is opened in its place, so the count stays while IsStarted() turns false.
        ctl->onAudioHeader(0, 16000, 1, 13);  // a bad header makes no output
        QCOMPARE(sound.opens(13), opens + 1);
        QVERIFY(!ctl->Audio(13)->IsStarted());
    }

    // ----- snapshot -----

    void snapshotShowsTheDevice() {
        QVERIFY(play(14, "camB", 1));
        QSignalSpy shots(ctl.get(), &BL_LivePlayControl::sig_LiveSnapShotStatus);
        // Read before the snapshot is taken. Up to 2 s of difference are accepted, because the
        // second can change in between and the picture may be a little older than the request.
        const int expectedSeconds = SecondsOfDayUtc();
        ctl->slot_LiveSnapShot("camB");
        // Checked without waiting: the result signal is sent before the slot returns.
        QCOMPARE(shots.count(), 1);
        QCOMPARE(shots.at(0).at(0).toString(), QStringLiteral("camB"));
        QCOMPARE(shots.at(0).at(1).toInt(), 0);
        const QString path = shots.at(0).at(2).toString();
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(ConfigMgr::instance().GetPhotoPath()).absolutePath());
        QVERIFY(path.endsWith(".jpg"));
        DecodedFrame code;
        QColor background;
        QVERIFY(DecodeJpeg(path, &code, &background));
        QVERIFY(code.ok);
        QVERIFY(SecondsApart(code.seconds, expectedSeconds) <= 2);
        QVERIFY2(NearColour(background, lvsim::expectedDeviceColour("camB"), 8),
                 qPrintable(background.name()));
        const lvsim::Rgb other = lvsim::expectedDeviceColour("camA");
        const lvsim::Rgb mine = lvsim::expectedDeviceColour("camB");
        // The counter-check is made only if the two device colours are clearly apart. With similar
        // colours the background could match both without anything being wrong.
        if (std::abs(other.r - mine.r) + std::abs(other.g - mine.g) + std::abs(other.b - mine.b) > 40) {
            QVERIFY(!NearColour(background, other, 8));
        }
    }

    void snapshotFailureReportsThePath() {
        QVERIFY(play(15, "camA"));
        // The library's own error code is passed on unchanged, together with the path that was
        // tried. A refused path is reported differently, with -2 and no path.
        lvsim::setSnapshotResult("camA", -3);
        QSignalSpy shots(ctl.get(), &BL_LivePlayControl::sig_LiveSnapShotStatus);
        ctl->slot_LiveSnapShot("camA");
        QCOMPARE(shots.count(), 1);
        QCOMPARE(shots.at(0).at(1).toInt(), -3);
        QVERIFY(!shots.at(0).at(2).toString().isEmpty());
    }

    void requestsWithoutAPlayingPaneAreDropped() {
        QSignalSpy shots(ctl.get(), &BL_LivePlayControl::sig_LiveSnapShotStatus);
        QSignalSpy records(ctl.get(), &BL_LivePlayControl::sig_LiveRecordStatus);
        QSignalSpy talks(ctl.get(), &BL_LivePlayControl::sig_LiveInterComStatus);
        ctl->slot_LiveSnapShot("camA");
        ctl->slot_LiveRecorder("camA", true);
        ctl->slot_LiveInterCom("camA");
        // The first three requests had no pane at all. Now a pane holds the device but has
        // stopped, and the same requests have to be dropped again.
        QVERIFY(play(16, "camA"));
        ctl->slot_StopPlay(16);
        QVERIFY(waitState(16, 0));
        // Removes the intercom report sent by the stop, so the count of 0 below refers to the
        // requests alone.
        talks.clear();
        ctl->slot_LiveSnapShot("camA");
        ctl->slot_LiveRecorder("camA", true);
        ctl->slot_LiveInterCom("camA");
        settle();
        QCOMPARE(shots.count(), 0);
        QCOMPARE(records.count(), 0);
        QCOMPARE(talks.count(), 0);
        QVERIFY(!ctl->IsRecordTimerActive());
    }

    // A snapshot name that is a link out of the picture folder is refused, and nothing is written there.
    void snapshotPathStaysInItsFolder() {
        QVERIFY(play(17, "camA"));
        QTemporaryDir outside;
        const QString target = outside.filePath("escaped.jpg");
        QSignalSpy shots(ctl.get(), &BL_LivePlayControl::sig_LiveSnapShotStatus);
        bool matched = false;
        // The file name contains the current second, so the link has to be made in the second in
        // which the controller builds its own name. If the second changes in between, the attempt
        // proves nothing and is repeated.
        for (int attempt = 0; attempt < 5 && !matched; ++attempt) {
            const QString path = ConfigMgr::instance().MakeSnapshotFileName("camA");
            QFile::remove(path);
            QVERIFY(QFile::link(target, path));
            shots.clear();
            ctl->slot_LiveSnapShot("camA");
            // The name built after the call equals the one built before it, so the second didn't
            // change during the attempt and the controller must have met the link.
            matched = ConfigMgr::instance().MakeSnapshotFileName("camA") == path;  // same second
            // Removes the link itself and not what it points to, so the folder is ready for the
            // next attempt.
            QFile::remove(path);
        }
        QVERIFY(matched);
        QCOMPARE(shots.count(), 1);
        QCOMPARE(shots.at(0).at(1).toInt(), -2);
        QVERIFY(shots.at(0).at(2).toString().isEmpty());
        QVERIFY(!QFile::exists(target));
    }

    // ----- local recording -----

    // A kept recording is a real MP4 whose first and last frames carry the codes of their instants.
    void recordingIsAValidMp4() {
        QVERIFY(play(18, "camA", 1));
        QSignalSpy records(ctl.get(), &BL_LivePlayControl::sig_LiveRecordStatus);
        const int startSeconds = SecondsOfDayUtc();
        ctl->slot_LiveRecorder("camA", true);
        QVERIFY(ctl->IsRecordTimerActive());
        QCOMPARE(ctl->RecordStatus(18), 1);
        // A successful start sends no signal; success is reported once, when the recording ends.
        QCOMPARE(records.count(), 0);
        const QString path = ctl->RecordFile(18);
        QVERIFY(path.endsWith(".mp4"));
        // Dropping the last three characters of a path ending in ".mp4" leaves the dot, so adding
        // "jpg" gives the name of the companion picture, which has to exist from the start.
        QVERIFY(QFile::exists(path.left(path.size() - 3) + "jpg"));
        // This is the length of the recorded media in real time, so there is enough to decode. It
        // is independent of the test's clock.
        QVERIFY(QTest::qWaitFor([&] { return ctl->Player(18)->GetRecordTime() >= 1500; }, kWait));
        const int stopSeconds = SecondsOfDayUtc();
        // Moves the controller's clock past the 5 s limit, so a recording of about 1.5 s real
        // length is kept. The length reported below still comes from the media.
        now += 6000;
        ctl->slot_LiveRecorder("camA", false);
        QCOMPARE(records.count(), 1);
        QCOMPARE(records.at(0).at(0).toString(), QStringLiteral("camA"));
        QCOMPARE(records.at(0).at(1).toInt(), 0);
        QCOMPARE(records.at(0).at(2).toString(), path);
        const long length = records.at(0).at(3).value<long>();
        QVERIFY(length >= 1500);
        QCOMPARE(ctl->RecordStatus(18), 0);

        const Mp4Facts mp4 = ReadMp4(path);
        QVERIFY(mp4.opened);
        QVERIFY2(mp4.format.contains("mp4"), qPrintable(mp4.format));
        QCOMPARE(mp4.width, 640);
        QCOMPARE(mp4.height, 360);
        QVERIFY(mp4.hasAudio);
        QVERIFY(mp4.frames >= 15);
        QVERIFY2(std::llabs(mp4.durationMs - length) <= 400,
                 qPrintable(QString("%1 vs %2").arg(mp4.durationMs).arg(length)));
        QVERIFY(mp4.first.ok);
        QVERIFY(mp4.last.ok);
        QVERIFY(SecondsApart(mp4.first.seconds, startSeconds) <= 1);
        QVERIFY(SecondsApart(mp4.last.seconds, stopSeconds) <= 1);
        // Frame numbers start again at 0 after the modulus, so the plain difference can be
        // negative. With modulus M, a first number of M - 5 and a last of 10 give 10 - (M - 5) + M
        // = 15.
        const int advanced =
            (mp4.last.frameNo - mp4.first.frameNo + lvsim::kFrameNumberModulus) % lvsim::kFrameNumberModulus;
        // The frame numbers advanced by about as many steps as there are frames, so hardly any
        // were lost or repeated. The margin of 3 covers the two ends.
        QVERIFY2(advanced >= mp4.frames - 3 && advanced <= mp4.frames + 3,
                 qPrintable(QString::number(advanced)));
    }

    // Shorter than 5 s (whole seconds): both files removed and -4 reported with an empty path.
    void shortRecordingsAreRemoved_data() {
        // The rows sit on both sides of the limit: 4999 ms counts as 4 whole seconds and is
        // removed, 5000 ms counts as 5 and is kept.
        QTest::addColumn<int>("heldMs");
        QTest::addColumn<bool>("kept");
        QTest::newRow("4 s") << 4000 << false;
        QTest::newRow("4.999 s") << 4999 << false;
        QTest::newRow("5 s") << 5000 << true;
        QTest::newRow("6 s") << 6000 << true;
    }

    void shortRecordingsAreRemoved() {
        QFETCH(int, heldMs);
        QFETCH(bool, kept);
        QVERIFY(play(19, "camShort"));
        QSignalSpy records(ctl.get(), &BL_LivePlayControl::sig_LiveRecordStatus);
        ctl->slot_LiveRecorder("camShort", true);
        // Read while the recording runs, because a removed recording is reported with an empty
        // path and the names are needed for the checks at the end.
        const QString path = ctl->RecordFile(19);
        const QString picture = path.left(path.size() - 3) + "jpg";
        QVERIFY(QFile::exists(path));
        QVERIFY(QFile::exists(picture));
        // The clock stands still between start and stop, so the recording was held for exactly
        // this long.
        now += heldMs;
        ctl->slot_LiveRecorder("camShort", false);
        QCOMPARE(records.count(), 1);
        if (kept) {
            QCOMPARE(records.at(0).at(1).toInt(), 0);
            QCOMPARE(records.at(0).at(2).toString(), path);
        } else {
            QCOMPARE(records.at(0).at(1).toInt(), -4);
            QVERIFY(records.at(0).at(2).toString().isEmpty());
        }
        QCOMPARE(QFile::exists(path), kept);
        QCOMPARE(QFile::exists(picture), kept);
    }

    // Files that were there before this recording began are not removed by the short-recording rule.
    void shortRecordingKeepsFilesItDidNotCreate() {
        QVERIFY(play(20, "camC"));
        QSignalSpy records(ctl.get(), &BL_LivePlayControl::sig_LiveRecordStatus);
        QString path;
        for (int attempt = 0; attempt < 5; ++attempt) {
            const QString expected = ConfigMgr::instance().MakeRecordFileName("camC");
            // Puts a file at both names before the recording starts, so the controller finds them
            // taken and has to remember that it didn't create them.
            for (const QString& f : {expected, expected.left(expected.size() - 3) + "jpg"}) {
                QFile file(f);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("the user's file");
            }
            ctl->slot_LiveRecorder("camC", true);
            // The names match only if the second didn't change between building the name and
            // starting. Only then does the recording use the files made above.
            if (ctl->RecordFile(20) == expected) {
                path = expected;
                break;
            }
            // The clock moved to the next second: this recording owns its files; start over.
            now += 10000;
            // With 10 s on the clock this recording is a normal, kept one under a later name. The
            // two prepared files belong to the earlier second and are removed here before the next
            // attempt.
            ctl->slot_LiveRecorder("camC", false);
            QFile::remove(expected);
            QFile::remove(expected.left(expected.size() - 3) + "jpg");
            records.clear();
        }
        QVERIFY(!path.isEmpty());
        // 1 s is below the limit, so -4 is reported as for any short recording, but both files
        // have to survive.
        now += 1000;
        ctl->slot_LiveRecorder("camC", false);
        QCOMPARE(records.count(), 1);
        QCOMPARE(records.at(0).at(1).toInt(), -4);
        QVERIFY(QFile::exists(path));
        QVERIFY(QFile::exists(path.left(path.size() - 3) + "jpg"));
    }

    void recordingStopsAfterAnHour() {
        QVERIFY(play(21, "camHour"));
        QSignalSpy records(ctl.get(), &BL_LivePlayControl::sig_LiveRecordStatus);
        // The automatic stop is logged as an info line, which is written only while such a capture
        // exists.
        InfoCapture info;
        ctl->slot_LiveRecorder("camHour", true);
        const QString path = ctl->RecordFile(21);
        // 3599999 ms are one short of the hour, so this tick does nothing. One more millisecond
        // makes 3600000, and the next tick stops the recording.
        now += 3600 * 1000 - 1;
        ctl->onTimerRecordTimeout();
        QCOMPARE(records.count(), 0);
        now += 1;
        ctl->onTimerRecordTimeout();
        QCOMPARE(records.count(), 1);
        QCOMPARE(records.at(0).at(0).toString(), QStringLiteral("camHour"));
        QCOMPARE(records.at(0).at(1).toInt(), 0);
        QCOMPARE(records.at(0).at(2).toString(), path);
        QCOMPARE(ctl->RecordStatus(21), 0);
        QVERIFY(QFile::exists(path));
        QVERIFY(!Inspect(ctl->Player(21)).recording);
        QVERIFY(info.lines().join('\n').contains("Record Timeout, auto stop, code=  0, " + path));
        // A further tick finds no running recording and must not report the same one a second
        // time.
        ctl->onTimerRecordTimeout();
        QCOMPARE(records.count(), 1);
        // The bar still asks to stop the recording the limit ended: nothing starts.
        ctl->slot_LiveRecorder("camHour", false);
        QCOMPARE(ctl->RecordStatus(21), 0);
        QVERIFY(!Inspect(ctl->Player(21)).recording);
        QCOMPARE(records.count(), 1);
    }

    // Without its picture a start does not count: reported, nothing left recording, the file dropped.
    void failedCompanionPicture() {
        QVERIFY(play(22, "camPic"));
        QSignalSpy records(ctl.get(), &BL_LivePlayControl::sig_LiveRecordStatus);
        // The recording itself starts, but the snapshot that makes its companion picture fails, so
        // the start has to be undone.
        lvsim::setSnapshotResult("camPic", -1);
        ctl->slot_LiveRecorder("camPic", true);
        QCOMPARE(records.count(), 1);
        // The length is wrapped as a long, because the signal carries that type and the comparison
        // looks at the type as well as the value.
        QCOMPARE(records.at(0), (QList<QVariant>{"camPic", -1, QString(), QVariant::fromValue(0L)}));
        QCOMPARE(ctl->RecordStatus(22), 0);
        QVERIFY(!Inspect(ctl->Player(22)).recording);
        QString started;
        // No path is reported for a failed start, so it is taken from the library's call list.
        // "StartRecord(" has 12 characters and the closing bracket one more:
        // "StartRecord(/a/b.mp4)" has 21, and substr(12, 8) gives "/a/b.mp4".
        for (const auto& call : Inspect(ctl->Player(22)).calls) {
            if (call.rfind("StartRecord(", 0) == 0)
                started = QString::fromStdString(call.substr(12, call.size() - 13));
        }
        QVERIFY(started.endsWith(".mp4"));
        QVERIFY(!QFile::exists(started));
        QVERIFY(!QFile::exists(started.left(started.size() - 3) + "jpg"));

        // The same pane can record straight afterwards, which shows that the failed start left
        // nothing behind.
        lvsim::setSnapshotResult("camPic", 0);
        ctl->slot_LiveRecorder("camPic", true);
        QCOMPARE(ctl->RecordStatus(22), 1);
        QVERIFY(Inspect(ctl->Player(22)).recording);
    }

    void failedRecordStart() {
        QVERIFY(play(23, "camB"));
        QSignalSpy records(ctl.get(), &BL_LivePlayControl::sig_LiveRecordStatus);
        // Here the start itself fails with -3. The code is reported as it is, without a path, and
        // the pane doesn't count as recording.
        lvsim::setRecordResults("camB", -3, 0);
        ctl->slot_LiveRecorder("camB", true);
        QCOMPARE(records.count(), 1);
        QCOMPARE(records.at(0).at(1).toInt(), -3);
        QVERIFY(records.at(0).at(2).toString().isEmpty());
        QCOMPARE(ctl->RecordStatus(23), 0);
    }

    // The stream of a recording pane ends: the recording is stopped and reported.
    void paneStopEndsItsRecording() {
        QVERIFY(play(24, "camStop"));
        QSignalSpy records(ctl.get(), &BL_LivePlayControl::sig_LiveRecordStatus);
        ctl->slot_LiveRecorder("camStop", true);
        const QString path = ctl->RecordFile(24);
        // 7 s are past the limit, so the report carries the path and not the empty one of a short
        // recording.
        now += 7000;
        ctl->slot_StopPlay(24);
        QVERIFY(QTest::qWaitFor([&] { return records.count() == 1; }, kWait));
        QCOMPARE(records.at(0).at(0).toString(), QStringLiteral("camStop"));
        QCOMPARE(records.at(0).at(2).toString(), path);
        QCOMPARE(ctl->RecordStatus(24), 0);
    }

    // Another device started on a pane that records and talks: the old device's recording is finished and
    // reported under its own id, its intercom and sound end, and the new device plays without them.
    void deviceSwitchEndsTheOldDevicesRecordingAndTalk() {
        // The devices swap roles each round and the pane moves up. From round 1 on, the pane below
        // still plays the same device, so requests by device id have to reach the new, higher
        // pane.
        for (int round = 0; round < 3; ++round) {
            const QString from = round % 2 ? "camB" : "camA";
            const QString to = round % 2 ? "camA" : "camB";
            const int pane = 30 + round;
            QVERIFY(play(pane, from));
            ctl->slot_LiveInterCom(from);
            QVERIFY(QTest::qWaitFor([&] { return ctl->InterComStatus(pane) == 2; }, kWait));
            ctl->slot_LiveRecorder(from, true);
            QCOMPARE(ctl->RecordStatus(pane), 1);
            const QString path = ctl->RecordFile(pane);
            // Enough real media for a file that can be decoded; the clock is moved separately
            // below to satisfy the 5 s rule.
            QVERIFY(QTest::qWaitFor([&] { return ctl->Player(pane)->GetRecordTime() >= 500; }, kWait));
            now += 6000;
            // The spies are made after the setup, so they hold only what the switch itself causes
            // and the first entries can be checked by position.
            QSignalSpy records(ctl.get(), &BL_LivePlayControl::sig_LiveRecordStatus);
            QSignalSpy talks(ctl.get(), &BL_LivePlayControl::sig_LiveInterComStatus);
            QSignalSpy mutes(ctl.get(), &BL_LivePlayControl::sig_LiveMuteStatus);
            QSignalSpy states(ctl.get(), &BL_LivePlayControl::sig_LivePlayStatus);

            ctl->slot_StartPlay(pane, to, 1);
            QVERIFY(QTest::qWaitFor([&] { return states.contains(QList<QVariant>{to, 2}); }, kWait));
            QVERIFY(QTest::qWaitFor([&] { return records.count() == 1; }, kWait));
            QCOMPARE(records.at(0).at(0).toString(), from);
            QCOMPARE(records.at(0).at(1).toInt(), 0);
            QCOMPARE(records.at(0).at(2).toString(), path);
            QCOMPARE(ctl->RecordStatus(pane), 0);
            const Mp4Facts mp4 = ReadMp4(path);
            QVERIFY2(mp4.opened && mp4.format.contains("mp4"), qPrintable(path));
            QVERIFY(mp4.frames >= 5);
            QVERIFY(talks.contains(QList<QVariant>{from, 0}));
            // The intercom's end belongs to the old device. Reporting it under the new id would
            // change the controls of a device that never talked.
            QVERIFY(!talks.contains(QList<QVariant>{to, 0}));
            QVERIFY(QTest::qWaitFor([&] { return ctl->InterComStatus(pane) == 0; }, kWait));
            QCOMPARE(InspectTalk(ctl->InterCom(pane)).sessionState, 0);
            QVERIFY(mutes.contains(QList<QVariant>{from, true}));
            QVERIFY(ctl->IsMuted(pane));
            // The old session's end is reported under the old device, the new states under the new one.
            QCOMPARE(states.at(0), (QList<QVariant>{from, 0}));
            QCOMPARE(states.last(), (QList<QVariant>{to, 2}));
            QCOMPARE(ctl->PlayIotId(pane), to);
        }
    }

    // Releasing the players (a new sign-in over a running one) finishes every recording first, with the
    // usual report and the 5 s rule.
    void releaseFinishesRecordings() {
        QVERIFY(play(27, "camA"));
        QVERIFY(play(28, "camShort"));
        ctl->slot_LiveRecorder("camA", true);
        const QString kept = ctl->RecordFile(27);
        QVERIFY(QTest::qWaitFor([&] { return ctl->Player(27)->GetRecordTime() >= 500; }, kWait));
        // camA has 3 s when camShort starts and both get 3 s more: camA ends at 6 s and is kept,
        // camShort ends at 3 s and is removed.
        now += 3000;
        ctl->slot_LiveRecorder("camShort", true);
        const QString tooShort = ctl->RecordFile(28);
        now += 3000;
        QSignalSpy records(ctl.get(), &BL_LivePlayControl::sig_LiveRecordStatus);
        ctl->CreateLivePlayers();
        // Both reports are there as soon as the call returns, in pane order. They have to come
        // before the old players are destroyed, since the files are finished through them.
        QCOMPARE(records.count(), 2);
        QCOMPARE(records.at(0).at(0).toString(), QStringLiteral("camA"));
        QCOMPARE(records.at(0).at(1).toInt(), 0);
        QCOMPARE(records.at(0).at(2).toString(), kept);
        QVERIFY(ReadMp4(kept).opened);
        QCOMPARE(records.at(1).at(0).toString(), QStringLiteral("camShort"));
        QCOMPARE(records.at(1).at(1).toInt(), -4);
        QVERIFY(!QFile::exists(tooShort));
        QCOMPARE(ctl->RecordStatus(27), 0);
        QCOMPARE(ctl->RecordStatus(28), 0);
    }

    // ----- intercom -----

    void intercomStartAndStop() {
        QVERIFY(play(25, "camA"));
        QSignalSpy talks(ctl.get(), &BL_LivePlayControl::sig_LiveInterComStatus);
        QSignalSpy mutes(ctl.get(), &BL_LivePlayControl::sig_LiveMuteStatus);
        QSignalSpy bars(ctl.get(), &BL_LivePlayControl::sig_refreshLiveBar);
        ctl->slot_LiveInterCom("camA");
        // The device's intercom mark is set at once, before the session is running, and the bar is
        // refreshed to show it. The session's own states 1 and 2 follow through the event loop.
        QVERIFY(IotModel::instance().GetIotProperties("camA").interComActive);
        QCOMPARE(bars.count(), 1);
        QCOMPARE(mutes.count(), 1);
        // Talking also switches the device's sound on, so the other side can be heard; the stop
        // below switches it off again.
        QCOMPARE(mutes.at(0), (QList<QVariant>{"camA", false}));
        QVERIFY(!ctl->IsMuted(25));
        QVERIFY(QTest::qWaitFor([&] { return talks.count() == 2; }, kWait));
        QCOMPARE(talks.at(0), (QList<QVariant>{"camA", 1}));
        QCOMPARE(talks.at(1), (QList<QVariant>{"camA", 2}));
        QCOMPARE(ctl->InterComStatus(25), 2);
        // The alarm of the device was switched off first.
        QVERIFY(QTest::qWaitFor([&] { return iot.count() == 1; }, kWait));
        QCOMPARE(iot.sent().at(0).params, Invoke("camA", "oneKeyAlarm", {{"operate", 0}}));

        // The session is in state 2, so this press stops it. The same slot serves both directions
        // and decides by the intercom's state.
        ctl->slot_LiveInterCom("camA");
        QCOMPARE(mutes.count(), 2);
        QCOMPARE(mutes.at(1), (QList<QVariant>{"camA", true}));
        QCOMPARE(bars.count(), 2);
        QVERIFY(!IotModel::instance().GetIotProperties("camA").interComActive);
        QVERIFY(QTest::qWaitFor([&] { return talks.count() == 3; }, kWait));
        QCOMPARE(talks.at(2), (QList<QVariant>{"camA", 0}));
        QCOMPARE(ctl->InterComStatus(25), 0);
    }

    void intercomFailures() {
        QVERIFY(play(26, "camB"));
        QSignalSpy talkErrors(ctl.get(), &BL_LivePlayControl::sig_LiveInterComError);
        QSignalSpy mutes(ctl.get(), &BL_LivePlayControl::sig_LiveMuteStatus);
        // Start will fail with -7, stop would succeed. The error signal carries the device, the
        // library's code and a text that names the direction.
        lvsim::setIntercomResults("camB", -7, 0);
        ctl->slot_LiveInterCom("camB");
        QCOMPARE(talkErrors.count(), 1);
        QCOMPARE(talkErrors.at(0), (QList<QVariant>{"camB", -7, "start LiveInterCom fail."}));
        QCOMPARE(mutes.count(), 1);  // the sound goes on all the same
        QVERIFY(!ctl->IsMuted(26));

        // Now the start works and the stop fails with -8. The earlier failure left no session, so
        // the next press is again a start.
        lvsim::setIntercomResults("camB", 0, -8);
        ctl->slot_LiveInterCom("camB");
        QVERIFY(QTest::qWaitFor([&] { return ctl->InterComStatus(26) == 2; }, kWait));
        ctl->slot_LiveInterCom("camB");
        QCOMPARE(talkErrors.count(), 2);
        QCOMPARE(talkErrors.at(1), (QList<QVariant>{"camB", -8, "stop LiveInterCom fail."}));
        // The sound is switched off even though the library refused the stop.
        QVERIFY(ctl->IsMuted(26));
    }

    // Intercom and player errors share a callback signature; each reaches its own handling.
    void intercomAndPlayerErrorsStayApart() {
        QVERIFY(play(27, "camC"));
        QSignalSpy talkErrors(ctl.get(), &BL_LivePlayControl::sig_LiveInterComError);
        QSignalSpy playErrors(ctl.get(), &BL_LivePlayControl::sig_LivePlayError);
        // Prepared before the session exists; the error arrives once the intercom has been
        // started.
        lvsim::injectIntercomError("camC", 0, 7, 77, "microphone failed", false);
        ctl->slot_LiveInterCom("camC");
        QVERIFY(QTest::qWaitFor([&] { return talkErrors.count() == 1; }, kWait));
        // A player error that isn't a drop would have moved this counter to 3. It is still 0, so
        // the intercom error didn't reach the player's handling.
        QCOMPARE(ctl->ReconnTimes(27), 0);

        // The play error injected now is the marker: the first play error reported is this one.
        lvsim::injectErrorNow(ctl->Player(27), 0, 6, 1004, "fatal", 3);
        QVERIFY(QTest::qWaitFor([&] { return playErrors.count() >= 1; }, kWait));
        QCOMPARE(playErrors.at(0).at(1).toInt(), 6);
        QCOMPARE(playErrors.at(0).at(2).toInt(), 1004);
        QCOMPARE(playErrors.count(), 1);
        settle();
        QCOMPARE(talkErrors.count(), 1);
    }

    // Two presses before the microphone starts: both start; the second stops all intercoms first.
    void twoQuickPressesBothStart() {
        // Long delays keep the intercom from reaching state 2 between the two presses, so the
        // second one isn't taken as a stop.
        lvsim::setIntercomDelays(400, 600);
        QVERIFY(play(28, "camA"));
        ctl->slot_LiveInterCom("camA");
        ctl->slot_LiveInterCom("camA");
        const auto calls = InspectTalk(ctl->InterCom(28)).calls;
        QCOMPARE(CallCount(calls, "StartLiveInterCom(camA)"), 2);
        QVERIFY(QTest::qWaitFor([&] { return ctl->InterComStatus(28) == 2; }, kWait));
    }

    void selectionResetsSoundTalkAndRecording() {
        QVERIFY(play(29, "camA"));
        // Stream type 0 where the other pane has 1, so the report after the selection can be told
        // apart from a default.
        QVERIFY(play(30, "camB", 0));
        ctl->slot_LiveInterCom("camA");
        QVERIFY(QTest::qWaitFor([&] { return ctl->InterComStatus(29) == 2; }, kWait));
        ctl->slot_LiveRecorder("camA", true);
        QCOMPARE(ctl->RecordStatus(29), 1);
        // Lets the recording on pane 29 end as a normal one when the selection stops it.
        now += 8000;

        QSignalSpy records(ctl.get(), &BL_LivePlayControl::sig_LiveRecordStatus);
        QSignalSpy mutes(ctl.get(), &BL_LivePlayControl::sig_LiveMuteStatus);
        QSignalSpy talks(ctl.get(), &BL_LivePlayControl::sig_LiveInterComStatus);
        QSignalSpy bars(ctl.get(), &BL_LivePlayControl::sig_refreshLiveBar);
        QSignalSpy types(ctl.get(), &BL_LivePlayControl::sig_LiveStreamTypeStatus);
        ctl->slot_SelLiveView("camB");
        for (int pane = 0; pane < 64; ++pane) QVERIFY(ctl->IsMuted(pane));
        QCOMPARE(ctl->RecordStatus(29), 0);
        QCOMPARE(records.count(), 1);
        QCOMPARE(records.at(0).at(0).toString(), QStringLiteral("camA"));
        QCOMPARE(bars.count(), 1);
        QCOMPARE(bars.at(0).at(0).toString(), QStringLiteral("camB"));
        // Mute, intercom and stream type are reported for the newly selected device, although the
        // session that really ended was on camA's pane: the bar now shows camB.
        QCOMPARE(mutes.at(0), (QList<QVariant>{"camB", true}));
        QCOMPARE(talks.at(0), (QList<QVariant>{"camB", 0}));
        QCOMPARE(types.count(), 1);
        QCOMPARE(types.at(0), (QList<QVariant>{"camB", 0}));
        QVERIFY(!IotModel::instance().GetIotProperties("camB").interComActive);
        QVERIFY(QTest::qWaitFor([&] { return ctl->InterComStatus(29) == 0; }, kWait));
        QCOMPARE(InspectTalk(ctl->InterCom(29)).sessionState, 0);
    }

    // ----- device commands -----

    void ptzCommandsReachTheCloud() {
        QVERIFY(play(31, "camA"));
        ctl->slot_PTZControl(true, "camA", 2, 1);
        ctl->slot_PTZControl(false, "camA", 2, 1);
        ctl->slot_PTZCalibrate("camA");
        // The three requests may arrive later than the calls, so the test waits for the count and
        // then checks them in the order of the calls.
        QVERIFY(QTest::qWaitFor([&] { return iot.count() == 3; }, kWait));
        const auto sent = iot.sent();
        for (const auto& s : sent) {
            QCOMPARE(s.path, QStringLiteral("/thing/service/invoke"));
            QCOMPARE(s.version, QStringLiteral("1.0.5"));
        }
        // A start carries direction and speed. The stop sends empty arguments although the slot
        // received the same two values.
        QCOMPARE(sent[0].params, Invoke("camA", "StartPTZAction", {{"ActionType", 2}, {"Speed", 1}}));
        QCOMPARE(sent[1].params, Invoke("camA", "StopPTZAction", {}));
        QCOMPARE(sent[2].params, Invoke("camA", "PTZCalibrate", {}));
    }

    // Commands for a device that does not play send nothing; the speed needs only a pane.
    void commandsNeedAPlayingPane() {
        QVERIFY(play(32, "camB"));
        ctl->slot_StopPlay(32);
        QVERIFY(waitState(32, 0));
        InfoCapture info;
        ctl->slot_PTZControl(true, "camB", 0, 0);
        ctl->slot_PTZControl(false, "camB", 0, 0);
        ctl->slot_PTZCalibrate("camB");
        ctl->slot_OneKeyAlarm("camB", 1);
        ctl->slot_SetPtzSpeed("camB", 2);  // a pane still records the id
        ctl->slot_SetPtzSpeed("nobody", 2);
        // The one request that is allowed is awaited first; the pause after it gives any wrongly
        // sent one time to show up before the count is checked.
        QVERIFY(QTest::qWaitFor([&] { return iot.count() >= 1; }, kWait));
        settle(200);
        const auto sent = iot.sent();
        QCOMPARE(int(sent.size()), 1);
        QCOMPARE(sent[0].path, QStringLiteral("/thing/properties/set"));
        QCOMPARE(sent[0].params, SetItems("camB", {{"PtzSpeed", 2}}));
        const QString log = info.lines().join('\n');
        // The calls are logged before the check for a playing pane, so the lines appear although
        // nothing was sent.
        QVERIFY(log.contains("PTZControl: camB, actionType: 0, nSpeed: 0"));
        QVERIFY(log.contains("PTZCalibrate : camB"));
        QVERIFY(!info.lines().contains("stopPTZAction"));
    }

    void alarmGoesToTheRecorder() {
        QVERIFY(play(33, "ch1"));
        QVERIFY(play(34, "camC"));
        ctl->slot_OneKeyAlarm("ch1", 1);
        ctl->slot_OneKeyAlarm("camC", 0);
        QVERIFY(QTest::qWaitFor([&] { return iot.count() == 2; }, kWait));
        const auto sent = iot.sent();
        // ch1 is a channel of nvr1, so its alarm goes out under the recorder's id. camC has no
        // parent and is addressed directly.
        QCOMPARE(sent[0].params, Invoke("nvr1", "oneKeyAlarm", {{"operate", 1}}));
        QCOMPARE(sent[1].params, Invoke("camC", "oneKeyAlarm", {{"operate", 0}}));
    }

    void maskingToggles_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("sent");
        // The request carries the opposite of the stored value: 1 becomes 0, and 0 becomes 1.
        QTest::newRow("masked") << 1 << 0;
        QTest::newRow("open") << 0 << 1;
    }

    void maskingToggles() {
        QFETCH(int, stored);
        QFETCH(int, sent);
        IotModel::instance().SetOneClickMasking("camA", stored);
        QSignalSpy masks(ctl.get(), &BL_LivePlayControl::sig_OneClickMaskingStatus);
        ctl->slot_OneClickMasking("camA");  // no pane needed
        QVERIFY(QTest::qWaitFor([&] { return masks.count() == 1; }, kWait));
        QCOMPARE(iot.sent().at(0).params, SetItems("camA", {{"OneClickMasking", sent}}));
        // The signal follows a successful answer, with the new value and a time of 0, since no
        // device message with a time of its own is behind it. By then the model holds the new
        // value too.
        QCOMPARE(masks.at(0), (QList<QVariant>{"camA", sent, qlonglong(0)}));
        QCOMPARE(IotModel::instance().GetOneClickMasking("camA"), sent);
    }

    void maskingRefusedKeepsTheValue() {
        IotModel::instance().SetOneClickMasking("camB", 1);
        QSignalSpy masks(ctl.get(), &BL_LivePlayControl::sig_OneClickMaskingStatus);
        // Two kinds of failure in turn: first the cloud answers with 500, then the request itself
        // fails. Neither may change the stored value or send a signal, so a user can simply press
        // again.
        iot.answer(500);
        ctl->slot_OneClickMasking("camB");
        QVERIFY(QTest::qWaitFor([&] { return iot.count() == 1; }, kWait));
        settle(200);
        iot.answer(200, true);
        ctl->slot_OneClickMasking("camB");
        QVERIFY(QTest::qWaitFor([&] { return iot.count() == 2; }, kWait));
        settle(200);
        QCOMPARE(masks.count(), 0);
        QCOMPARE(IotModel::instance().GetOneClickMasking("camB"), 1);
    }

    void pushedStatesAreRelayed() {
        QSignalSpy ptz(ctl.get(), &BL_LivePlayControl::sig_PTZ_Status);
        QSignalSpy speed(ctl.get(), &BL_LivePlayControl::sig_Ptz_Speed_Status);
        QSignalSpy remain(ctl.get(), &BL_LivePlayControl::sig_RemainConnNumStatus);
        QSignalSpy masks(ctl.get(), &BL_LivePlayControl::sig_OneClickMaskingStatus);
        for (int i = 0; i < 2; ++i) {  // unchanged values are relayed again
            ctl->slot_PTZ_Status("camC", 4, 111);
            ctl->slot_PtzSpeed_Status("camC", 2, 222);
            ctl->slot_RemainConnNum("camC", 3, 333);
        }
        QCOMPARE(ptz.count(), 2);
        QCOMPARE(ptz.at(1), (QList<QVariant>{"camC", 4, qlonglong(111)}));
        QCOMPARE(speed.at(1), (QList<QVariant>{"camC", 2, qlonglong(222)}));
        QCOMPARE(remain.at(1), (QList<QVariant>{"camC", 3, qlonglong(333)}));
        // Relaying isn't all: the pushed values are also stored, so later readers of the model see
        // them.
        const DeviceRuntimeState_t state = IotModel::instance().GetRuntimeState("camC");
        QCOMPARE(state.PtzStatus, 4);
        QCOMPARE(state.PtzSpeed, 2);
        QCOMPARE(state.RemainConnNum, 3);

        // Masking behaves differently from the three states above: with 0 stored, a pushed 0 is
        // ignored, and only the change to 1 is stored and relayed.
        IotModel::instance().SetOneClickMasking("camC", 0);
        ctl->slot_OneClickMaskingStatus("camC", 0, 5);
        QCOMPARE(masks.count(), 0);
        ctl->slot_OneClickMaskingStatus("camC", 1, 6);
        QCOMPARE(masks.count(), 1);
        QCOMPARE(masks.at(0), (QList<QVariant>{"camC", 1, qlonglong(6)}));
        QCOMPARE(IotModel::instance().GetOneClickMasking("camC"), 1);
    }
};

// The include after this line is needed because a class with Q_OBJECT is defined in a .cpp file:
// its generated code has to be compiled together with the class.
KVS_TEST_MAIN(TstLivePlay)
#include "tst_liveplay.moc"
