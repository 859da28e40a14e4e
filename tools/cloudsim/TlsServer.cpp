/*
 * Serves HTTP requests over TLS connections and keeps a raw copy of each request's head while its
 * handler runs. The constructor prepares the TLS context; for each accepted socket,
 * process_and_close_socket does the handshake, wraps the connection in a CaptureStream and passes
 * that to the HTTP library once per request. The stream records bytes as the library reads them,
 * and a thread-local pointer lets currentHead() find the stream of the calling thread. A stop
 * flag, polled between requests, ends connections that would otherwise be kept alive.
 */
#include "TlsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace cloudsim {

namespace {

constexpr int kIoTimeoutMs = 5000;
constexpr int kKeepAliveMs = 5000;
constexpr int kMaxRequestsPerConnection = 1000;

// Returns true for error and hang-up events too, so the caller's next read or write meets the
// failure. A signal restarts the wait with the full timeout.
bool waitFd(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    int r;
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

// If the socket call fails, ip and port keep the caller's values. An address that is neither IPv4
// nor IPv6 gives an empty ip and leaves port alone.
void addressOf(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage addr{};
    socklen_t len = sizeof(addr);
    const int r = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
                       : ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    if (r != 0) return;
    char buf[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        auto* a = reinterpret_cast<sockaddr_in*>(&addr);
        ::inet_ntop(AF_INET, &a->sin_addr, buf, sizeof(buf));
        port = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
        ::inet_ntop(AF_INET6, &a->sin6_addr, buf, sizeof(buf));
        port = ntohs(a->sin6_port);
    }
    ip = buf;
}

// TLS stream that copies the bytes of each request head as they are read.
class CaptureStream : public httplib::Stream {
public:
    CaptureStream(SSL* ssl, int sock) : m_ssl(ssl), m_sock(sock) {}

    bool is_readable() const override {
        // Bytes already decrypted inside OpenSSL are invisible to poll(), so they are asked for
        // first; otherwise a request that is fully buffered would wait for the timeout.
        return SSL_pending(m_ssl) > 0 || waitFd(m_sock, POLLIN, kIoTimeoutMs);
    }
    bool is_writable() const override { return waitFd(m_sock, POLLOUT, kIoTimeoutMs); }

    ssize_t read(char* ptr, size_t size) override {
        if (!is_readable()) return -1;
        const int n = SSL_read(m_ssl, ptr, static_cast<int>(std::min<size_t>(size, INT_MAX)));
        if (n <= 0) return n == 0 ? 0 : -1;
        capture(ptr, static_cast<size_t>(n));
        return n;
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        const int n = SSL_write(m_ssl, ptr, static_cast<int>(std::min<size_t>(size, INT_MAX)));
        return n > 0 ? n : -1;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        addressOf(m_sock, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        addressOf(m_sock, false, ip, port);
    }
    socket_t socket() const override { return m_sock; }

    // Must be called before each request on a kept-alive connection, or the new head would not be
    // recorded and head() would still return the previous one.
    void beginRequest() {
        m_head.clear();
        m_capturing = true;
    }
    const std::string& head() const { return m_head; }

private:
    void capture(const char* p, size_t n) {
        // Stops at the first blank line, so a body arriving in the same read is left out. A head
        // without a blank line stops growing just past 64 KiB; the bytes still reach the HTTP
        // library, as only the copy is cut.
        for (size_t i = 0; i < n && m_capturing; ++i) {
            m_head.push_back(p[i]);
            const size_t s = m_head.size();
            if (s >= 4 && m_head.compare(s - 4, 4, "\r\n\r\n") == 0) m_capturing = false;
            if (s > 64 * 1024) m_capturing = false;
        }
    }

    SSL* m_ssl;
    int m_sock;
    std::string m_head;
    bool m_capturing = false;
};

// Points to a stream on the stack of process_and_close_socket, which clears it before the stream
// goes out of scope.
thread_local CaptureStream* t_stream = nullptr;

std::string sslError() {
    const unsigned long e = ERR_get_error();
    if (e == 0) return "unknown TLS error";
    char buf[256];
    ERR_error_string_n(e, buf, sizeof(buf));
    return buf;
}

}  // namespace

TlsServer::TlsServer(const std::string& certFile, const std::string& keyFile) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) {
        m_error = sslError();
        return;
    }
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_mode(ctx, SSL_MODE_AUTO_RETRY);
    if (SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1) {
        m_error = "cannot load certificate " + certFile + ": " + sslError();
    } else if (SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        m_error = "cannot load key " + keyFile + ": " + sslError();
    } else if (SSL_CTX_check_private_key(ctx) != 1) {
        m_error = "the key does not match the certificate";
    }
    // m_ctx is set only when every step succeeded, so is_valid() and an empty error() agree.
    if (!m_error.empty()) {
        SSL_CTX_free(ctx);
        return;
    }
    m_ctx = ctx;
}

TlsServer::~TlsServer() {
    if (m_ctx) SSL_CTX_free(m_ctx);
}

std::string TlsServer::currentHead() { return t_stream ? t_stream->head() : std::string(); }

bool TlsServer::waitForRequest(SSL* ssl, socket_t sock) const {
    // Waits in slices of 100 ms, at most 50 of them for 5000 ms, so that shutdown() is noticed
    // soon on an idle connection.
    for (int waited = 0; waited < kKeepAliveMs && !m_stopping; waited += 100) {
        if (SSL_pending(ssl) > 0) return true;
        if (waitFd(sock, POLLIN, 100)) return true;
    }
    return false;
}

bool TlsServer::process_and_close_socket(socket_t sock) {
    timeval tv{kIoTimeoutMs / 1000, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
    // Head and body go out as separate TLS records; without this the second waits for a delayed ACK.
    const int one = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));

    bool ok = false;
    SSL* ssl = SSL_new(m_ctx);
    if (ssl) {
        SSL_set_fd(ssl, sock);
        if (SSL_accept(ssl) == 1) {
            CaptureStream stream(ssl, sock);
            t_stream = &stream;
            for (int count = 0; count < kMaxRequestsPerConnection; ++count) {
                if (!waitForRequest(ssl, sock)) break;
                stream.beginRequest();
                // Tells the library in advance that the connection ends after this response,
                // either at the request limit or because the server is stopping.
                const bool last = count + 1 == kMaxRequestsPerConnection || m_stopping;
                bool closed = false;
                ok = process_request(stream, last, closed, {});
                if (!ok || closed || last) break;
            }
            t_stream = nullptr;
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
    }
    // OpenSSL's error queue belongs to the thread, so leftovers would show up in the next
    // connection this thread handles.
    ERR_clear_error();
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

}  // namespace cloudsim
