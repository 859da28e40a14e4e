#pragma once

#include <QObject>
#include <QString>

// Every user-visible text is looked up by its short English key in the one translation context
// "QObject" (QObject::tr). The translation test collects the keys of every tr and Tr call in the sources.
inline QString Tr(const char* key) { return QObject::tr(key); }
