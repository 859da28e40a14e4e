#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <string>

// Blocking HTTPS requests of the cloud REST API client over libcurl. Each call opens its own transfer,
// sends the given header lines in order and returns the reply body whatever the HTTP status (empty when
// no whole reply arrived: a transfer error, a body cut short or one over kMaxReplyBytes). TLS peer and host verification stay on; the CA file of the installation settings is
// trusted in addition to the system's.

// The largest reply body taken; a longer one ends the transfer and counts as no reply.
constexpr long long kMaxReplyBytes = 4ll << 20;

// Once per process, before any thread starts a transfer.
void httpsGlobalInit();

// GET of url, with data appended as query text when it is not empty.
std::string httpsGet(const QString& url, QVector<QString> headers, const QByteArray& data);
// POST of the whole body to url.
std::string httpsPost(const QString& url, QVector<QString> headers, const QByteArray& body);

// The URL a GET with this query text requests.
QString httpsAppendQuery(const QString& url, const QByteArray& data);
