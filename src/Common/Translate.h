#pragma once

#include <QCoreApplication>
#include <QString>

// Every user-visible text is looked up by its short English key in the one translation context "KVS".
// The translation test collects the keys of every Tr call in the sources.
inline QString Tr(const char* key) { return QCoreApplication::translate("KVS", key); }
