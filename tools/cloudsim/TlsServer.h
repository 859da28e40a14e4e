#pragma once

#include <httplib.h>
#include <openssl/ssl.h>

#include <atomic>
#include <string>

namespace cloudsim {

// The HTTP server over TLS. It runs the TLS layer itself so that it can keep the request head
// exactly as it arrived (header lines in order, blanks after the colon), which the request log shows.
class TlsServer : public httplib::Server {
public:
    TlsServer(const std::string& certFile, const std::string& keyFile);
    ~TlsServer() override;

    bool is_valid() const override { return m_ctx != nullptr; }

    // Stops listening and ends idle keep-alive connections; safe from any thread, also repeated.
    void shutdown() {
        m_stopping = true;
        stop();
    }
    const std::string& error() const { return m_error; }

    // Raw head (request line and header lines, up to the blank line) of the request that the
    // calling thread is handling; empty outside a handler.
    static std::string currentHead();

private:
    bool process_and_close_socket(socket_t sock) override;
    bool waitForRequest(SSL* ssl, socket_t sock) const;

    SSL_CTX* m_ctx = nullptr;
    std::string m_error;
    std::atomic<bool> m_stopping{false};
};

}  // namespace cloudsim
