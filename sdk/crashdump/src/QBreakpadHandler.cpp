#include "QBreakpadHandler.h"

#include <fcntl.h>
#include <glog/logging.h>
#include <limits.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// Room left after the folder for "/crash-<seconds>-<pid>-<n>.dmp".
constexpr size_t kNameReserve = 64;
constexpr size_t kFolderMax = PATH_MAX - kNameReserve;

// The folder is kept ready as a NUL-terminated byte string, because the writer runs inside a signal
// handler. Two slots let a new folder be prepared while the other one stays readable.
char g_folders[2][kFolderMax];
std::atomic<int> g_activeFolder{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the folder index is read inside a signal handler");

// Only the failure handler touches this, and it lets a single thread through.
int g_reportFd = -1;
constexpr int kReportUnavailable = -2;

// Async-signal-safe helpers: no allocation, no locale, no stdio.
char* AppendText(char* out, const char* end, const char* text) {
    while (*text != '\0' && out < end) *out++ = *text++;
    return out;
}

char* AppendNumber(char* out, const char* end, unsigned long long value) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0 && out < end) *out++ = digits[--n];
    return out;
}

void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
}

int OpenReport() {
    const int slot = g_activeFolder.load();
    if (slot < 0) return kReportUnavailable;

    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const unsigned long long seconds = static_cast<unsigned long long>(now.tv_sec);
    const unsigned long long pid = static_cast<unsigned long long>(getpid());

    for (unsigned attempt = 0; attempt < 10; ++attempt) {
        char path[PATH_MAX];
        char* const end = path + sizeof(path) - 1;
        char* out = AppendText(path, end, g_folders[slot]);
        out = AppendText(out, end, "/crash-");
        out = AppendNumber(out, end, seconds);
        out = AppendText(out, end, "-");
        out = AppendNumber(out, end, pid);
        if (attempt > 0) {
            out = AppendText(out, end, "-");
            out = AppendNumber(out, end, attempt);
        }
        out = AppendText(out, end, ".dmp");
        *out = '\0';

        const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            ::fchmod(fd, S_IRUSR | S_IWUSR);
            return fd;
        }
        if (errno != EEXIST && errno != EINTR) break;
    }
    return kReportUnavailable;
}

// Receives glog's failure report line by line; the first line opens the report file. The descriptor
// stays open until the process dies, and every line is written straight through to the file.
void WriteFailure(const char* data, size_t size) {
    WriteAll(STDERR_FILENO, data, size);
    if (g_reportFd == -1) g_reportFd = OpenReport();
    if (g_reportFd >= 0) WriteAll(g_reportFd, data, size);
}

}  // namespace

QBreakpadHandler* QBreakpadHandler::instance() {
    static QBreakpadHandler handler;
    return &handler;
}

void QBreakpadHandler::setDumpPath(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isDir()) {
        qDebug("Failed to set dump path which not exists: %s", qPrintable(path));
        return;
    }
    const QByteArray folder = QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (static_cast<size_t>(folder.size()) >= kFolderMax) {
        qDebug("Failed to set dump path which is too long: %s", qPrintable(path));
        return;
    }

    QMutexLocker lock(&m_mutex);
    const int slot = g_activeFolder.load() == 0 ? 1 : 0;
    std::memcpy(g_folders[slot], folder.constData(), static_cast<size_t>(folder.size()) + 1);
    g_activeFolder.store(slot);
    m_dumpPath = path;

    if (!m_installed) {
        google::InstallFailureWriter(&WriteFailure);
        google::InstallFailureSignalHandler();
        m_installed = true;
    }
}

QString QBreakpadHandler::dumpPath() const {
    QMutexLocker lock(&m_mutex);
    return m_dumpPath;
}
