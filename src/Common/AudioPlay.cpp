/*
 * Plays PCM blocks through an AudioSink, by default one built on QAudioOutput. Start checks the
 * format, opens a new sink and swaps it in; SendAudioFrame then pushes each block within a time
 * limit, and Stop halts the sink but keeps it. QtAudioSink passes its device calls to AudioThread,
 * which normally runs them on one thread with an event loop while the caller waits. AudioPlay's
 * mutex is held for the whole of each operation, so a Stop waits for a write in progress. Locks
 * are taken in the order AudioPlay first, AudioThread second.
 */
#include "Common/AudioPlay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIODevice>
#include <QMutexLocker>
#include <QThread>
#include <QtMultimedia/QAudioDeviceInfo>
#include <QtMultimedia/QAudioOutput>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "Common/Log.h"

namespace {

// The one thread with an event loop on which every default output is made, driven and deleted.
class AudioThread {
public:
    static AudioThread& instance() {
        static AudioThread s_thread;
        return s_thread;
    }

    // Runs fn on the audio thread and waits for it; runs it right here on the audio thread itself and
    // once the thread has been shut down.
    void Run(const std::function<void()>& fn) {
        // This test comes before the lock because a blocking call queued to the current thread
        // would wait for itself forever.
        if (QThread::currentThread() == m_running.load()) {
            fn();
            return;
        }
        // Held until fn has finished, so calls from different threads run one after another and
        // Shutdown cannot end the thread under a waiting caller.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopped || !EnsureStartedLocked()) {
            fn();
            return;
        }
        // Because the caller blocks here, fn may capture the caller's local variables by
        // reference.
        QMetaObject::invokeMethod(m_worker, fn, Qt::BlockingQueuedConnection);
    }

    // Final: m_stopped is not reset, so the thread is not started again and later calls run on
    // their caller's thread. A second call, from the destructor after the post routine, does
    // nothing.
    void Shutdown() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopped) return;
        m_stopped = true;
        if (!m_thread) return;
        m_thread->quit();
        m_thread->wait();
        // Cleared before the thread object is deleted, so Run does not compare against a dead
        // thread's address.
        m_running.store(nullptr);
        // Deleted only after wait returns, when no event can be running on the worker any more.
        delete m_worker;
        m_worker = nullptr;
        delete m_thread;
        m_thread = nullptr;
    }

private:
    AudioThread() = default;
    ~AudioThread() { Shutdown(); }

    // The caller holds m_mutex. Without an application object nothing is created, and the next
    // call tries again.
    bool EnsureStartedLocked() {
        if (m_thread) return true;
        if (!QCoreApplication::instance()) return false;
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("AudioPlay"));
        m_worker = new QObject;
        // Moving the worker decides where queued functions run; those queued before the event loop
        // is up wait for it.
        m_worker->moveToThread(m_thread);
        m_thread->start();
        m_running.store(m_thread);
        // Stop the thread while the application object still exists.
        qAddPostRoutine([] { AudioThread::instance().Shutdown(); });
        return true;
    }

    std::mutex m_mutex;
    QThread* m_thread = nullptr;
    std::atomic<QThread*> m_running{nullptr};  // read without the lock to spot calls from the thread itself
    // Has no task of its own; it is the target that carries functions onto the audio thread.
    QObject* m_worker = nullptr;
    bool m_stopped = false;
};

// QAudioOutput in push mode, living on the audio thread.
class QtAudioSink : public AudioSink {
public:
    // The pointer is captured by value and the members are cleared first, so the deletion on the
    // audio thread does not depend on this object.
    ~QtAudioSink() override {
        QAudioOutput* output = m_output;
        m_output = nullptr;
        m_device = nullptr;
        if (output) AudioThread::instance().Run([output] { delete output; });
    }

    // The result and formatSupported answer different questions: with the nearest format in use,
    // the output is open but formatSupported is false. On failure the members stay as they were.
    bool Open(const QAudioFormat& requested, int bufferBytes, QObject* stateReceiver,
              bool* formatSupported) override {
        bool opened = false;
        bool supported = false;
        AudioThread::instance().Run([&] {
            const QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
            // Said once while there is none, not for every stream that opens.
            static bool s_noDeviceReported = false;
            if (device.isNull()) {
                if (!s_noDeviceReported) LOG(ERROR) << "AudioPlay: no audio output device";
                s_noDeviceReported = true;
                return;
            }
            // Rearms the message, so losing the device again later is reported again.
            s_noDeviceReported = false;
            QAudioFormat format = requested;
            supported = device.isFormatSupported(format);
            if (!supported) {
                LOG(ERROR) << "default format not supported try to use nearest";
                format = device.nearestFormat(format);
            }
            auto* output = new QAudioOutput(device, format);
            // The size has to be set before start to take effect.
            output->setBufferSize(bufferBytes);
            auto* receiver = qobject_cast<AudioPlay*>(stateReceiver);
            if (receiver)
                QObject::connect(output, &QAudioOutput::stateChanged, receiver,
                                 &AudioPlay::handleStateChanged);
            // In push mode start returns a device that belongs to the output, so m_device is not
            // deleted separately and becomes invalid along with m_output.
            QIODevice* pushDevice = output->start();
            if (!pushDevice) {
                LOG(ERROR) << "AudioPlay: the output did not start, error " << int(output->error());
                delete output;
                return;
            }
            m_output = output;
            m_device = pushDevice;
            m_receiver = stateReceiver;
            opened = true;
        });
        if (formatSupported) *formatSupported = supported;
        return opened;
    }

    // The output object is kept, so State still answers from it. Disconnecting comes after stop so
    // that the change to stopped is still signalled.
    void Stop() override {
        AudioThread::instance().Run([this] {
            if (!m_output) return;
            m_output->stop();
            if (m_receiver) QObject::disconnect(m_output, nullptr, m_receiver, nullptr);
        });
        m_wake.notify_all();
    }

    QAudio::State State() override {
        QAudio::State state = QAudio::StoppedState;
        AudioThread::instance().Run([&] {
            if (m_output) state = m_output->state();
        });
        return state;
    }

    // Room, write and error are read in one visit to the audio thread, so they describe the same
    // moment. With a full buffer nothing is written, and freeBytes tells the caller to wait.
    WriteResult Write(const char* data, qint64 length) override {
        WriteResult result;
        AudioThread::instance().Run([&] {
            if (!m_output || !m_device) {
                result.error = QAudio::FatalError;
                return;
            }
            result.freeBytes = m_output->bytesFree();
            if (result.freeBytes > 0)
                result.written = m_device->write(data, std::min(result.freeBytes, length));
            result.error = m_output->error();
        });
        return result;
    }

    // Sleeps on the calling thread, which leaves the audio thread free. An early wake-up does no
    // harm because the write loop looks at the room again.
    void WaitForRoom(int timeoutMs) override {
        // The output drains at the playing rate; look again after a short sleep.
        std::unique_lock<std::mutex> lock(m_waitMutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(std::min(timeoutMs, 5)));
    }

private:
    QAudioOutput* m_output = nullptr;
    QIODevice* m_device = nullptr;
    QObject* m_receiver = nullptr;
    std::mutex m_waitMutex;
    std::condition_variable m_wake;
};

}  // namespace

// An empty factory is replaced here, so Start can call m_factory without a check.
AudioPlay::AudioPlay(AudioSinkFactory factory) : QObject(nullptr), m_factory(std::move(factory)) {
    if (!m_factory) m_factory = [] { return std::unique_ptr<AudioSink>(new QtAudioSink); };
}

AudioPlay::~AudioPlay() {
    // Waits for a write in progress before the sink is stopped and destroyed.
    QMutexLocker lock(&m_mutex);
    if (m_started) StopLocked();
    m_output.reset();
}

// Half a second of sound: 16 bits, 2 channels at 44100 Hz give 2 * 2 * 44100 * 0.5 = 88200 bytes.
// For formats accepted by IsValidFormat the largest result is 4 * 8 * 384000 * 0.5 = 6144000,
// which fits an int.
int AudioPlay::BufferBytes(const AudioFormat_t& format) {
    const double bytes =
        double(format.bitsPerSample / 8) * double(format.channels) * double(format.sampleRate) * 0.5;
    return int(bytes);
}

bool AudioPlay::IsValidFormat(const AudioFormat_t& format) {
    return format.bitsPerSample >= 8 && format.bitsPerSample <= 32 && format.channels >= 1 &&
           format.channels <= 8 && format.sampleRate >= 1000 && format.sampleRate <= 384000;
}

// A refused header or a failed opening leaves the previous output in place. False is also returned
// when the sink opened with a format other than the requested one; blocks are accepted in that
// case too.
bool AudioPlay::Start(const AudioFormat_t& format) {
    LOG(INFO) << "AudioPlay::Start";
    if (!IsValidFormat(format)) {
        LOG(ERROR) << "AudioPlay::Start refused the audio header: bits " << format.bitsPerSample
                   << ", channels " << format.channels << ", rate " << format.sampleRate;
        return false;
    }
    QAudioFormat audioFormat;
    audioFormat.setSampleRate(format.sampleRate);
    audioFormat.setChannelCount(format.channels);
    audioFormat.setSampleSize(format.bitsPerSample);
    // The header gives only size, channels and rate; the samples are taken to be signed
    // little-endian PCM.
    audioFormat.setCodec(QStringLiteral("audio/pcm"));
    audioFormat.setByteOrder(QAudioFormat::LittleEndian);
    audioFormat.setSampleType(QAudioFormat::SignedInt);

    QMutexLocker lock(&m_mutex);
    // The new sink is opened while the old one still exists, so there is something to keep if
    // opening fails.
    std::unique_ptr<AudioSink> output = m_factory();
    bool supported = false;
    if (!output || !output->Open(audioFormat, BufferBytes(format), this, &supported)) return false;
    m_output = std::move(output);  // the previous output goes here
    m_started = true;
    m_reportedProblem.clear();  // a new output: its problems are new
    return supported;
}

// The format argument is ignored, since the format was settled in Start. The lock is held for the
// whole write, which can last up to about the write time limit.
bool AudioPlay::SendAudioFrame(const uint8_t* data, int32_t length, const AudioFormat_t&) {
    QMutexLocker lock(&m_mutex);
    Problems problems;
    const bool written = WriteLocked(data, length, problems);
    ReportLocked(problems);
    return written;
}

// The caller holds m_mutex. True means the sink took every byte; after false, part of the block
// may already have been handed over.
bool AudioPlay::WriteLocked(const uint8_t* data, int32_t length, Problems& problems) {
    if (!data || length < 1) {
        problems.Add("invalid data", "SendAudioFrame Invalid audio frame data");
        return false;
    }
    if (!m_output) {
        problems.Add("no output", "SendAudioFrame Audio output not initialized");
        return false;
    }
    // The idle state is let through: an output that has run out of data reports it and needs this
    // very block to go on.
    const QAudio::State state = m_output->State();
    if (state == QAudio::SuspendedState || state == QAudio::StoppedState ||
        state == QAudio::InterruptedState) {
        problems.Add("state " + std::to_string(int(state)),
                     "SendAudioFrame Audio output in invalid state: " + std::to_string(int(state)));
        return false;
    }

    const char* position = reinterpret_cast<const char*>(data);
    qint64 remaining = length;
    QElapsedTimer clock;
    clock.start();
    while (remaining > 0) {
        const qint64 elapsed = clock.elapsed();
        // Bounds the wait on a device that has stopped draining; what is left of the block is
        // given up and reported as partial.
        if (elapsed > m_writeTimeLimitMs) break;
        const AudioSink::WriteResult result = m_output->Write(position, remaining);
        if (result.freeBytes > 0) {
            // A block larger than the free room goes out in pieces: with 4096 bytes free and 10000
            // remaining, 4096 are asked for and 5904 stay for later rounds.
            const qint64 asked = std::min(result.freeBytes, remaining);
            if (int32_t(result.written) != int32_t(asked)) {
                problems.Add("incomplete", "SendAudioFrame Audio write incomplete: requested = " +
                                               std::to_string(asked) + ", actual= " + std::to_string(result.written));
                // Counts what did go through, so the final message is right: 400 bytes taken out
                // of 1000 reads "400/1000".
                if (result.written > 0) remaining -= result.written;
                break;
            }
            position += result.written;
            remaining -= result.written;
        } else {
            // No room and no error just means a full buffer, which is worth waiting for.
            if (result.error != QAudio::NoError) {
                problems.Add("device error " + std::to_string(int(result.error)),
                             "SendAudioFrame Audio device error: " + std::to_string(int(result.error)));
                break;
            }
            // Elapsed time may equal the limit here, so at least 1 ms is asked for. With a limit
            // of 100 ms and 97 elapsed the request is 3 ms.
            m_output->WaitForRoom(int(std::max<qint64>(1, m_writeTimeLimitMs - elapsed)));
        }
    }
    if (remaining < 1) return true;
    problems.Add("partial", "SendAudioFrame Audio frame partially written: " + std::to_string(length - remaining) +
                                "/" + std::to_string(length) + " bytes");
    return false;
}

// A good block does not clear the remembered problem, so the same problem returning after it stays
// silent until Start opens a new output.
void AudioPlay::ReportLocked(const Problems& problems) {
    // Blocks come many times a second: a problem is written when it differs from the last one written.
    if (problems.kind.empty() || problems.kind == m_reportedProblem) return;
    m_reportedProblem = problems.kind;
    for (const std::string& line : problems.lines) LOG(WARNING) << line;
}

bool AudioPlay::Stop() {
    QMutexLocker lock(&m_mutex);
    return StopLocked();
}

// The caller holds m_mutex. A second call returns false because m_started is already down. The
// sink is kept, so a block sent afterwards is judged by the sink's state rather than as having no
// output.
bool AudioPlay::StopLocked() {
    if (!m_started) return false;
    m_started = false;
    LOG(INFO) << "AudioPlay::Stop, after generator stop";
    if (m_output) {
        m_output->Stop();
        LOG(INFO) << "AudioPlay::Stop, after audio_output stop";
    }
    LOG(INFO) << "AudioPlay::Stop, after audio_output disconnect";
    return true;
}

// Only logs and takes no lock, so it cannot hold up a write or a stop.
void AudioPlay::handleStateChanged(QAudio::State state) { LOG(INFO) << "AudioPlay state = " << int(state); }
