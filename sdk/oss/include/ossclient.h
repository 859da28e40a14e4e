#pragma once

// Object-storage client: the subset the uploader uses.
//
// One operation, PutObject: a single PUT of a whole local file to https://<bucket>.<endpoint>/<key>,
// streamed from disk, with TLS peer and host verification always on. No retries unless the retry
// strategy asks for them.
//
// Request signing (signature version 4), all in OssSigner.cpp:
//   date      x-oss-date = UTC time "yyyyMMddTHHmmssZ"; day = its first 8 characters
//   headers   Host, Content-Length, Content-Type, x-oss-date, x-oss-content-sha256 = "UNSIGNED-PAYLOAD",
//             x-oss-security-token (only with a token), Authorization
//   canonical request, lines joined by "\n":
//             method ("PUT")
//             "/" + bucket + "/" + key, every byte percent-encoded except A-Z a-z 0-9 - _ . ~ and "/"
//             canonical query (empty: no query is sent)
//             one "name:value" line per signed header, lower-case names in ascending order, values trimmed
//             (the header block ends with its own "\n", so an empty line follows it)
//             the signed header names joined by ";"
//             "UNSIGNED-PAYLOAD"
//   signed    content-type;host;x-oss-content-sha256;x-oss-date[;x-oss-security-token]
//   scope     day + "/" + region + "/oss/oss4_request"
//   to sign   "OSS4-HMAC-SHA256\n" + x-oss-date + "\n" + scope + "\n" + hex(SHA-256(canonical request))
//   key       k1 = HMAC-SHA256("OSS4" + secret, day), k2 = HMAC(k1, region), k3 = HMAC(k2, "oss"),
//             k4 = HMAC(k3, "oss4_request")
//   header    Authorization: OSS4-HMAC-SHA256 Credential=<key id>/<scope>,SignedHeaders=<signed>,
//             Signature=hex(HMAC(k4, to sign))
// Results: HTTP 200 is success; another status is a failure whose error code and message come from the
// XML body (<Code>, <Message>); a transport failure is a failure with curl's text. A transfer ends as a
// failure when nothing moves for the request time-out, when it runs beyond the transfer time-out, or
// when the reply body grows beyond kMaxReplyBodyBytes.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#if defined(__GNUC__)
#define OSS_EXPORT __attribute__((visibility("default")))
#else
#define OSS_EXPORT
#endif

namespace oss {

// Process-wide set-up of the transport; call once before the first client.
OSS_EXPORT void InitializeSdk();

class OSS_EXPORT Credentials {
public:
    Credentials() = default;
    Credentials(std::string accessKeyId, std::string accessKeySecret, std::string securityToken = std::string())
        : m_id(std::move(accessKeyId)), m_secret(std::move(accessKeySecret)), m_token(std::move(securityToken)) {}
    const std::string& AccessKeyId() const { return m_id; }
    const std::string& AccessKeySecret() const { return m_secret; }
    const std::string& SessionToken() const { return m_token; }

private:
    std::string m_id;
    std::string m_secret;
    std::string m_token;
};

class OSS_EXPORT CredentialsProvider {
public:
    virtual ~CredentialsProvider() = default;
    virtual Credentials getCredentials() = 0;
};

class OSS_EXPORT OssError {
public:
    OssError() = default;
    OssError(std::string code, std::string message) : m_code(std::move(code)), m_message(std::move(message)) {}
    const std::string& Code() const { return m_code; }
    const std::string& Message() const { return m_message; }
    int Status() const { return m_status; }
    void setStatus(int status) { m_status = status; }

private:
    std::string m_code;
    std::string m_message;
    int m_status = 0;  // HTTP status; 0 for a transport failure
};

class OSS_EXPORT RetryStrategy {
public:
    virtual ~RetryStrategy() = default;
    virtual bool shouldRetry(const OssError& error, long attemptedRetries) const = 0;
    virtual long calcDelayTimeMs(const OssError& error, long attemptedRetries) const = 0;
};

enum class SignatureVersionType { V1, V4 };

// Longest whole transfer (connect, request and reply together) unless the configuration says otherwise.
constexpr long kDefaultTransferTimeoutMs = 120000;
// Longest reply body kept or read: a stored object's reply is empty and an error body is short.
constexpr size_t kMaxReplyBodyBytes = 64 * 1024;

class OSS_EXPORT ClientConfiguration {
public:
    SignatureVersionType signatureVersion = SignatureVersionType::V4;
    long requestTimeoutMs = 3000;   // longest time without any transfer progress
    long connectTimeoutMs = 5000;
    long transferTimeoutMs = kDefaultTransferTimeoutMs;  // longest whole transfer, however it moves
    std::shared_ptr<RetryStrategy> retryStrategy;  // none: no retries
    std::string caFile;             // extra trusted CA bundle (PEM), beside the system's certificates
    // "host:port" every connection goes to instead of the endpoint's address; the Host header, the TLS
    // name check and the signature keep the endpoint's name.
    std::string connectTo;
};

class OSS_EXPORT PutObjectOutcome {
public:
    PutObjectOutcome() = default;
    explicit PutObjectOutcome(OssError error) : m_success(false), m_error(std::move(error)) {}
    static PutObjectOutcome Success() {
        PutObjectOutcome o;
        o.m_success = true;
        return o;
    }
    bool isSuccess() const { return m_success; }
    const OssError& error() const { return m_error; }

private:
    bool m_success = false;
    OssError m_error;
};

// The parts of a signed request, for the client and for checking the rules above.
struct SignedRequest {
    std::string date;                           // x-oss-date
    std::map<std::string, std::string> headers; // lower-case name -> value, Authorization included
    std::string canonicalRequest;
    std::string stringToSign;
    std::string signature;                      // hex
};

// Signs a PUT of key in bucket on host (bucket + "." + endpoint) at the given Unix time.
OSS_EXPORT SignedRequest SignPut(const std::string& host, const std::string& bucket, const std::string& key,
                                 const std::string& contentType, uint64_t contentLength, const std::string& region,
                                 const Credentials& credentials, int64_t unixSeconds);
// Percent-encoding of an object key; "/" stays.
OSS_EXPORT std::string EncodeKey(const std::string& key);

class OSS_EXPORT OssClient {
public:
    OssClient(const std::string& endpoint, const std::shared_ptr<CredentialsProvider>& credentialsProvider,
              const ClientConfiguration& configuration);
    ~OssClient();

    void SetRegion(const std::string& region) { m_region = region; }

    // Uploads the whole file at filePath (local 8-bit file name) as key; blocking.
    PutObjectOutcome PutObject(const std::string& bucket, const std::string& key, const std::string& filePath) const;

private:
    PutObjectOutcome PutOnce(const std::string& bucket, const std::string& key, const std::string& filePath) const;

    std::string m_endpoint;
    std::shared_ptr<CredentialsProvider> m_credentials;
    ClientConfiguration m_configuration;
    std::string m_region;
};

}  // namespace oss
