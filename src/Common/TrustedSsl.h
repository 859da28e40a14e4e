#pragma once

#include <QSslConfiguration>

// TLS for the client's own Qt requests: peer verification on, the system's CAs and
// the installation's CA file (in addition, never instead). Made again when the CA file setting changes.
QSslConfiguration TrustedSslConfiguration();
