#pragma once

#include <QObject>
#include <QString>

// Every user-visible text is looked up by its short English key in the one translation context
// "QObject" (QObject::tr). The translation test collects the keys of every tr and Tr call in the sources.
inline QString Tr(const char* key) { return QObject::tr(key); }

// The title of every window of the program.
inline QString ProgramTitle() { return Tr("Title%1").arg(QString()); }
