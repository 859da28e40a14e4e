#pragma once

#include <QMutex>
#include <QObject>
#include <QtMultimedia/QAudio>
#include <QtMultimedia/QAudioFormat>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Sound format of one player, as its last audio header gave it.
struct AudioFormat_t {
    int32_t channels = 0;
    int32_t bitsPerSample = 0;
    int32_t sampleRate = 0;
};

// Where AudioPlay sends its PCM. The default sink is a QAudioOutput in push mode that lives on the
// shared audio thread; tests give their own sink to capture the blocks.
class AudioSink {
public:
    struct WriteResult {
        qint64 freeBytes = 0;  // free buffer bytes before the write
        qint64 written = 0;    // bytes taken; -1 on a device error
        QAudio::Error error = QAudio::NoError;
    };

    virtual ~AudioSink() = default;
    // Opens the output for format with a buffer of bufferBytes and starts it. *formatSupported tells
    // whether the device took the format as asked (otherwise its nearest format is used). False when no
    // output could be made at all.
    virtual bool Open(const QAudioFormat& format, int bufferBytes, QObject* stateReceiver,
                      bool* formatSupported) = 0;
    // Stops the output and disconnects it from the state receiver; the sink itself stays.
    virtual void Stop() = 0;
    virtual QAudio::State State() = 0;
    // Writes min(free, length) bytes when the buffer has room; writes nothing when it is full.
    virtual WriteResult Write(const char* data, qint64 length) = 0;
    // Sleeps until room may have become free, at most timeoutMs.
    virtual void WaitForRoom(int timeoutMs) = 0;
};

using AudioSinkFactory = std::function<std::unique_ptr<AudioSink>()>;

// Plays one player's sound on the default output device. Start, Stop and SendAudioFrame are called on the
// media library's callback threads; the output itself is made and driven on the audio thread, which has
// an event loop. SendAudioFrame waits at most 100 ms per block for room, sleeping, and drops the rest. A
// refused or cut block is logged when its problem differs from the one logged last, so an output that
// is missing or broken is reported once, not for every block; opening a new output starts afresh.
class AudioPlay : public QObject {
    Q_OBJECT

public:
    static constexpr int kWriteTimeLimitMs = 100;

    // factory: where the sound goes; empty gives the default output device.
    explicit AudioPlay(AudioSinkFactory factory = AudioSinkFactory());
    ~AudioPlay() override;

    // Opens a new output for the format (the previous one is deleted). True when the device supports the
    // format as asked; false also when the values are out of range or no output exists.
    bool Start(const AudioFormat_t& format);
    // True when every byte was written within the time limit.
    bool SendAudioFrame(const uint8_t* data, int32_t length, const AudioFormat_t& format);
    // False when not started.
    bool Stop();

    bool IsStarted() const { return m_started.load(); }
    // Buffer size of the current output: half a second of the requested sound.
    static int BufferBytes(const AudioFormat_t& format);
    // Whether header values can describe PCM that an output can play.
    static bool IsValidFormat(const AudioFormat_t& format);

public slots:
    void handleStateChanged(QAudio::State state);

private:
    // What one block met: its kind (several joined) and the lines that describe it.
    struct Problems {
        std::string kind;
        std::vector<std::string> lines;
        void Add(const std::string& k, const std::string& line) {
            kind += kind.empty() ? k : "+" + k;
            lines.push_back(line);
        }
    };
    bool StopLocked();
    bool WriteLocked(const uint8_t* data, int32_t length, Problems& problems);
    // Logs the problems of a block unless they are those logged last (since the last output was opened).
    void ReportLocked(const Problems& problems);

    AudioSinkFactory m_factory;
    std::unique_ptr<AudioSink> m_output;
    std::atomic<bool> m_started{false};
    // Held for the whole of SendAudioFrame, and by Start and Stop, which replace or stop the output.
    QMutex m_mutex;
    int32_t m_writeTimeLimitMs = kWriteTimeLimitMs;
    std::string m_reportedProblem;  // kind of the problem last logged
};
