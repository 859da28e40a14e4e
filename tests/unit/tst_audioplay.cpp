// The sound output: format and buffer of each output, the pacing of the blocks, refusals and the default
// device path. A capture sink stands in for the audio device.
#include <QtMultimedia/QAudioDeviceInfo>
#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>

#include "Common/AudioPlay.h"
#include "LogCapture.h"
#include "TestSupport.h"

namespace {

// What the sinks of one AudioPlay saw, shared with the test.
struct SinkLog {
    // Guards the fields against sink calls from different threads, such as the feeder in
    // blocksWhileRestarting.
    std::mutex mutex;
    int made = 0;
    int destroyed = 0;
    int stops = 0;
    int waits = 0;
    bool openSucceeds = true;
    // Separate from openSucceeds: an output can open although the device does not support the
    // exact format.
    bool formatSupported = true;
    QAudioFormat format;
    int bufferBytes = 0;
    // Collects the bytes of all sinks that share this log, in the order they were accepted.
    QByteArray written;
    // Behaviour of the next sinks.
    qint64 capacity = 1 << 20;
    // Bytes that become free on each WaitForRoom; 0 models a device that never drains.
    qint64 drainPerWait = 0;
    qint64 maxWrite = -1;  // a device that takes fewer bytes than offered
    QAudio::Error error = QAudio::NoError;
};

// Models a device buffer by a single number, m_free: Open sets it to the capacity, Write takes
// from it and WaitForRoom gives back. Results go to the shared log, which outlives the sink, so a
// test can still count after the sink is deleted.
class CaptureSink : public AudioSink {
public:
    explicit CaptureSink(std::shared_ptr<SinkLog> log) : m_log(std::move(log)) {
        std::lock_guard<std::mutex> lock(m_log->mutex);
        ++m_log->made;
    }
    ~CaptureSink() override {
        std::lock_guard<std::mutex> lock(m_log->mutex);
        ++m_log->destroyed;
    }
    bool Open(const QAudioFormat& format, int bufferBytes, QObject*, bool* formatSupported) override {
        std::lock_guard<std::mutex> lock(m_log->mutex);
        m_log->format = format;
        m_log->bufferBytes = bufferBytes;
        // The capacity is copied at opening, so a change in the log affects only outputs opened
        // later.
        m_free = m_log->capacity;
        // Reported before the success check, so the caller gets it even when opening fails. The
        // pointer may be null.
        if (formatSupported) *formatSupported = m_log->formatSupported;
        if (!m_log->openSucceeds) return false;
        m_state = QAudio::IdleState;
        return true;
    }
    void Stop() override {
        std::lock_guard<std::mutex> lock(m_log->mutex);
        ++m_log->stops;
        m_state = QAudio::StoppedState;
    }
    QAudio::State State() override { return m_state; }
    WriteResult Write(const char* data, qint64 length) override {
        std::lock_guard<std::mutex> lock(m_log->mutex);
        WriteResult result;
        // The free space before this write, not what remains after it.
        result.freeBytes = m_free;
        if (m_free > 0) {
            // The smallest of free space, offered length and device limit wins. With 1000 free,
            // 320 offered and a limit of 120, 120 bytes are taken and 880 stay free.
            qint64 n = std::min(m_free, length);
            if (m_log->maxWrite >= 0) n = std::min(n, m_log->maxWrite);
            m_log->written.append(data, int(n));
            m_free -= n;
            result.written = n;
        }
        result.error = m_log->error;
        m_state = QAudio::ActiveState;
        return result;
    }
    void WaitForRoom(int) override {
        std::lock_guard<std::mutex> lock(m_log->mutex);
        ++m_log->waits;
        m_free += m_log->drainPerWait;
        // Without draining, a caller that waits until a time limit would otherwise spin through
        // this call.
        if (m_log->drainPerWait == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    std::shared_ptr<SinkLog> m_log;
    qint64 m_free = 0;
    QAudio::State m_state = QAudio::StoppedState;
};

// The factory holds its own reference to the log, and each call makes a new sink that writes to
// it. Outputs before and after a restart are thus counted together.
AudioSinkFactory CaptureTo(const std::shared_ptr<SinkLog>& log) {
    return [log] { return std::unique_ptr<AudioSink>(new CaptureSink(log)); };
}

AudioFormat_t Format(int bits, int channels, int rate) {
    AudioFormat_t f;
    f.bitsPerSample = bits;
    f.channels = channels;
    f.sampleRate = rate;
    return f;
}

// The pattern 3, 10, 17 and so on repeats only after 256 bytes, because 7 is odd. Pieces that are
// lost, doubled or swapped therefore show up when the written bytes are compared.
QByteArray Block(int length) {
    QByteArray b(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i) b[i] = char(i * 7 + 3);
    return b;
}

// Names 16-bit mono at 8 kHz whatever format the output was started with. A block of 320 bytes is
// 160 samples, or 20 ms.
bool Send(AudioPlay& audio, const QByteArray& block) {
    return audio.SendAudioFrame(reinterpret_cast<const uint8_t*>(block.constData()), block.size(),
                                Format(16, 1, 8000));
}

}  // namespace

class TstAudioPlay : public QObject {
    Q_OBJECT

private slots:
    // The size is rate times channels times whole bytes per sample, halved last. 48000 * 2 * 2 / 2
    // gives 96000, and 12 bits count as 12 / 8 = 1 byte. For 11025 Hz at 16 bits, halving last
    // gives 11025, while halving the rate first would give 11024. At 8 bits, 5512.5 is cut to
    // 5512.
    void bufferIsHalfASecond_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("bytes");
        QTest::newRow("16-bit mono 8 kHz") << 16 << 1 << 8000 << 8000;
        QTest::newRow("16-bit stereo 48 kHz") << 16 << 2 << 48000 << 96000;
        QTest::newRow("8-bit mono 8 kHz") << 8 << 1 << 8000 << 4000;
        QTest::newRow("12-bit counts one byte") << 12 << 1 << 8000 << 4000;
        QTest::newRow("odd rate truncated") << 16 << 1 << 11025 << 11025;
        QTest::newRow("8-bit mono 11025 Hz") << 8 << 1 << 11025 << 5512;
    }

    void bufferIsHalfASecond() {
        QFETCH(int, bits);
        QFETCH(int, channels);
        QFETCH(int, rate);
        QFETCH(int, bytes);
        auto log = std::make_shared<SinkLog>();
        AudioPlay audio(CaptureTo(log));
        QVERIFY(audio.Start(Format(bits, channels, rate)));
        QCOMPARE(log->bufferBytes, bytes);
        // The static calculation must agree with the size that Start really handed to the sink.
        QCOMPARE(AudioPlay::BufferBytes(Format(bits, channels, rate)), bytes);
        QCOMPARE(log->format.sampleRate(), rate);
        QCOMPARE(log->format.channelCount(), channels);
        QCOMPARE(log->format.sampleSize(), bits);
        QCOMPARE(log->format.codec(), QStringLiteral("audio/pcm"));
        QCOMPARE(log->format.byteOrder(), QAudioFormat::LittleEndian);
        QCOMPARE(log->format.sampleType(), QAudioFormat::SignedInt);
        QVERIFY(audio.IsStarted());
    }

    // A new header: the running output is stopped, a new one replaces it and the old one is deleted.
    void newHeaderReplacesTheOutput() {
        auto log = std::make_shared<SinkLog>();
        AudioPlay audio(CaptureTo(log));
        QVERIFY(audio.Start(Format(16, 1, 8000)));
        QVERIFY(audio.Stop());
        QVERIFY(audio.Start(Format(16, 1, 16000)));
        QCOMPARE(log->made, 2);
        // Only the explicit Stop counts: replacing an output that is already stopped does not stop
        // it again.
        QCOMPARE(log->stops, 1);
        QCOMPARE(log->destroyed, 1);
        QCOMPARE(log->format.sampleRate(), 16000);
        // The block names 8 kHz while the output runs at 16 kHz, and it is still written
        // unchanged.
        QVERIFY(Send(audio, Block(320)));
        QCOMPARE(log->written, Block(320));
    }

    void unsupportedFormatReported() {
        auto log = std::make_shared<SinkLog>();
        log->formatSupported = false;
        AudioPlay audio(CaptureTo(log));
        // False here does not mean silence: the sink opened, and the result only reports the
        // format. IsStarted tells whether there is an output.
        QVERIFY(!audio.Start(Format(16, 1, 8000)));
        QVERIFY(audio.IsStarted());  // played in the nearest format
        QVERIFY(Send(audio, Block(64)));
        QCOMPARE(log->written.size(), 64);
    }

    // Header values that describe no playable PCM make no output at all.
    void badHeaderRefused_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::newRow("no bits") << 0 << 1 << 8000;
        QTest::newRow("4 bits") << 4 << 1 << 8000;
        QTest::newRow("64 bits") << 64 << 1 << 8000;
        QTest::newRow("no channels") << 16 << 0 << 8000;
        QTest::newRow("negative channels") << 16 << -2 << 8000;
        QTest::newRow("too many channels") << 16 << 64 << 8000;
        QTest::newRow("no rate") << 16 << 1 << 0;
        // At 16-bit mono this would be 4,000,000,000 bytes a second, more than a signed 32-bit
        // integer holds.
        QTest::newRow("huge rate") << 16 << 1 << 2000000000;
    }

    void badHeaderRefused() {
        QFETCH(int, bits);
        QFETCH(int, channels);
        QFETCH(int, rate);
        auto log = std::make_shared<SinkLog>();
        AudioPlay audio(CaptureTo(log));
        ErrorCapture errors;
        QVERIFY(!audio.Start(Format(bits, channels, rate)));
        // The header is refused before the factory is called, so no sink has to be cleaned up.
        QCOMPARE(log->made, 0);
        QVERIFY(!audio.IsStarted());
        QCOMPARE(errors.lines().size(), 1);
    }

    void invalidBlocks_data() {
        QTest::addColumn<bool>("null");
        QTest::addColumn<int>("length");
        QTest::newRow("null") << true << 320;
        QTest::newRow("empty") << false << 0;
        QTest::newRow("negative") << false << -5;
    }

    void invalidBlocks() {
        QFETCH(bool, null);
        QFETCH(int, length);
        auto log = std::make_shared<SinkLog>();
        AudioPlay audio(CaptureTo(log));
        QVERIFY(audio.Start(Format(16, 1, 8000)));
        WarningCapture warnings;
        const QByteArray block = Block(320);
        // Each row breaks one argument only: the null row has a valid length, and the other two
        // have a valid pointer.
        QVERIFY(!audio.SendAudioFrame(null ? nullptr : reinterpret_cast<const uint8_t*>(block.constData()),
                                      length, Format(16, 1, 8000)));
        QCOMPARE(warnings.lines(), QStringList{"SendAudioFrame Invalid audio frame data"});
        QVERIFY(log->written.isEmpty());
    }

    void blocksBeforeStartAndAfterStop() {
        auto log = std::make_shared<SinkLog>();
        AudioPlay audio(CaptureTo(log));
        WarningCapture warnings;
        // Before the first Start there is no output at all. After Stop the output still exists in
        // the stopped state, which is why the second warning of this test reads differently.
        QVERIFY(!Send(audio, Block(320)));
        QCOMPARE(warnings.lines(), QStringList{"SendAudioFrame Audio output not initialized"});

        QVERIFY(audio.Start(Format(16, 1, 8000)));
        QVERIFY(audio.Stop());
        QVERIFY(!audio.Stop());  // the second stop does nothing
        QCOMPARE(log->stops, 1);
        warnings.clear();
        QVERIFY(!Send(audio, Block(320)));
        QCOMPARE(warnings.lines(),
                 QStringList{QStringLiteral("SendAudioFrame Audio output in invalid state: %1")
                                 .arg(int(QAudio::StoppedState))});
        QVERIFY(log->written.isEmpty());
    }

    // Blocks come many times a second: a problem is reported once, again only when it changes, and a new
    // output starts afresh.
    void repeatedProblemReportedOnce() {
        auto log = std::make_shared<SinkLog>();
        AudioPlay audio(CaptureTo(log));
        WarningCapture warnings;
        for (int i = 0; i < 50; ++i) QVERIFY(!Send(audio, Block(320)));
        QCOMPARE(warnings.lines(), QStringList{"SendAudioFrame Audio output not initialized"});
        // A different problem in between makes the earlier one news again: only the latest problem
        // is remembered, not all those seen so far.
        QVERIFY(!audio.SendAudioFrame(nullptr, 320, Format(16, 1, 8000)));
        for (int i = 0; i < 50; ++i) QVERIFY(!Send(audio, Block(320)));
        QCOMPARE(warnings.lines(), (QStringList{"SendAudioFrame Audio output not initialized",
                                                "SendAudioFrame Invalid audio frame data",
                                                "SendAudioFrame Audio output not initialized"}));

        QVERIFY(audio.Start(Format(16, 1, 8000)));
        QVERIFY(audio.Stop());
        warnings.clear();
        for (int i = 0; i < 50; ++i) QVERIFY(!Send(audio, Block(320)));
        QCOMPARE(warnings.lines(), QStringList{QStringLiteral("SendAudioFrame Audio output in invalid state: %1")
                                                   .arg(int(QAudio::StoppedState))});

        // A new output that fills up: its first cut block is reported, the next ones are the same problem.
        log->capacity = 100;
        QVERIFY(audio.Start(Format(16, 1, 8000)));
        warnings.clear();
        // The first block fills the 100 free bytes; the next two find no room at all. Their counts
        // would differ from 100/320, yet nothing more is reported, so the kind of problem decides
        // and not its text.
        for (int i = 0; i < 3; ++i) QVERIFY(!Send(audio, Block(320)));
        QCOMPARE(warnings.lines(), QStringList{"SendAudioFrame Audio frame partially written: 100/320 bytes"});
        QVERIFY(audio.Start(Format(16, 1, 8000)));
        QVERIFY(!Send(audio, Block(320)));
        // The list was not cleared after the first cut block, so the second line comes from the
        // new output.
        QCOMPARE(warnings.lines().size(), 2);
    }

    // A block larger than the free space goes in pieces as room becomes free.
    void writtenInPieces() {
        auto log = std::make_shared<SinkLog>();
        log->capacity = 100;
        log->drainPerWait = 100;
        AudioPlay audio(CaptureTo(log));
        QVERIFY(audio.Start(Format(16, 1, 8000)));
        const QByteArray block = Block(950);
        QVERIFY(Send(audio, block));
        QCOMPARE(log->written, block);
        // The first write takes 100 bytes and leaves 850. At 100 bytes freed per wait that needs
        // nine more rounds, the last of them for 50 bytes.
        QVERIFY(log->waits >= 9);
    }

    // The device does not drain within the limit: the rest of the block is dropped.
    void fullBufferDropsTheRest() {
        auto log = std::make_shared<SinkLog>();
        log->capacity = 100;
        AudioPlay audio(CaptureTo(log));
        QVERIFY(audio.Start(Format(16, 1, 8000)));
        WarningCapture warnings;
        QVERIFY(!Send(audio, Block(320)));
        // What was accepted before the buffer filled stays written; only the remaining 220 bytes
        // are lost.
        QCOMPARE(log->written, Block(320).left(100));
        QCOMPARE(warnings.lines(),
                 QStringList{"SendAudioFrame Audio frame partially written: 100/320 bytes"});
        // Shows that the block was given time to drain before its rest was dropped.
        QVERIFY(log->waits > 0);
    }

    void deviceErrorWhileFull() {
        auto log = std::make_shared<SinkLog>();
        log->capacity = 0;
        log->error = QAudio::IOError;
        AudioPlay audio(CaptureTo(log));
        QVERIFY(audio.Start(Format(16, 1, 8000)));
        WarningCapture warnings;
        QVERIFY(!Send(audio, Block(320)));
        // Two problems of one block, in this order: the cause first, then how much of the block
        // got through.
        QCOMPARE(
            warnings.lines(),
            (QStringList{QStringLiteral("SendAudioFrame Audio device error: %1").arg(int(QAudio::IOError)),
                         "SendAudioFrame Audio frame partially written: 0/320 bytes"}));
        // A device error ends the block at once; waiting for room is meant for a full but working
        // device.
        QCOMPARE(log->waits, 0);
    }

    void incompleteWrite() {
        auto log = std::make_shared<SinkLog>();
        log->capacity = 1000;
        // All 320 bytes would fit, but the device accepts only 120. The short write ends the
        // block: the other 200 bytes are not offered again, although 880 are still free.
        log->maxWrite = 120;
        AudioPlay audio(CaptureTo(log));
        QVERIFY(audio.Start(Format(16, 1, 8000)));
        WarningCapture warnings;
        QVERIFY(!Send(audio, Block(320)));
        QCOMPARE(warnings.lines(),
                 (QStringList{"SendAudioFrame Audio write incomplete: requested = 320, actual= 120",
                              "SendAudioFrame Audio frame partially written: 120/320 bytes"}));
    }

    void destructorStopsAndDeletes() {
        auto log = std::make_shared<SinkLog>();
        {
            AudioPlay audio(CaptureTo(log));
            QVERIFY(audio.Start(Format(16, 1, 8000)));
        }
        // The end of the scope destroys audio without an explicit Stop, so the destructor must
        // have stopped the sink as well as deleted it. The test's own reference keeps the log
        // readable.
        QCOMPARE(log->stops, 1);
        QCOMPARE(log->destroyed, 1);
    }

    void openFailureLeavesItStopped() {
        auto log = std::make_shared<SinkLog>();
        log->openSucceeds = false;
        AudioPlay audio(CaptureTo(log));
        QVERIFY(!audio.Start(Format(16, 1, 8000)));
        QVERIFY(!audio.IsStarted());
        // audio is still alive here, so the sink that failed to open was deleted by Start itself
        // and not kept for later.
        QCOMPARE(log->destroyed, 1);
        QVERIFY(!Send(audio, Block(32)));
    }

    // Blocks from one thread while another restarts the output: every block lands whole in some output.
    void blocksWhileRestarting() {
        auto log = std::make_shared<SinkLog>();
        AudioPlay audio(CaptureTo(log));
        QVERIFY(audio.Start(Format(16, 1, 8000)));
        std::atomic<bool> done{false};
        const QByteArray block = Block(320);
        // The results of Send are ignored, since a block that meets a stopped output is rightly
        // refused. What matters is that a restart never cuts a block in two.
        std::thread feeder([&] {
            while (!done.load()) Send(audio, block);
        });
        for (int i = 0; i < 50; ++i) {
            audio.Stop();
            audio.Start(Format(16, 1, 8000));
        }
        done.store(true);
        // Joined before the log is read, because the checks below read it without its lock.
        feeder.join();
        // A remainder would mean that part of a block was written and the rest lost in a restart.
        QCOMPARE(log->written.size() % 320, 0);
        // One output from the first Start and one from each of the 50 restarts.
        QCOMPARE(log->made, 51);
    }

    // The default output device: without an audio backend Start fails cleanly and blocks are refused.
    void defaultDeviceWithoutBackend() {
        // With a real device Start could succeed, and the refusal expected below would not occur.
        if (!QAudioDeviceInfo::defaultOutputDevice().isNull())
            QSKIP("this machine has an audio output device");
        // Built without a factory, so this test goes through the default output instead of a
        // CaptureSink.
        AudioPlay audio;
        ErrorCapture errors;
        QVERIFY(!audio.Start(Format(16, 1, 8000)));
        QVERIFY(!audio.IsStarted());
        QVERIFY(errors.lines().join('\n').contains("no audio output device"));
        WarningCapture warnings;
        QVERIFY(!Send(audio, Block(320)));
        QCOMPARE(warnings.lines(), QStringList{"SendAudioFrame Audio output not initialized"});
        // Nothing was started, so there is nothing to stop and the result is false.
        QVERIFY(!audio.Stop());
    }
};

KVS_TEST_MAIN(TstAudioPlay)
#include "tst_audioplay.moc"
