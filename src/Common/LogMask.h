#pragma once

#include <QString>

// Masks credentials before text reaches a log line: the bearer token of an "Authorization" header line,
// and the values of secret keys in JSON text (also in raw, unparsable replies) and in query text.
QString MaskSecrets(const QString& text);
