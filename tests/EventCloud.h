#pragma once

// An in-process device cloud for the event query: count events of the day asked for, one a minute from
// 01:00 of the window, newest last; ids e0, e1, ...; types cycled from types. Answers after delayMs.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVector>
#include <algorithm>

#include "iot_sim.h"

inline void ServeDayEvents(int count, const QVector<int>& types = {1}, int delayMs = 0) {
    iotsim::setResponder(
        [count, types](const IotRequest& request, IotResponse* response, IotException*) {
            const QJsonObject p = QJsonDocument::fromJson(QByteArray::fromStdString(request.params)).object();
            const int page = p.value("pageStart").toInt();
            const qint64 dayBegin = qint64(p.value("beginTime").toDouble()) / 1000;
            QJsonArray list;
            for (int i = page * 100; i < std::min(count, page * 100 + 100); ++i) {
                const QDateTime at = QDateTime::fromSecsSinceEpoch(dayBegin + 3600 + i * 60, Qt::UTC);
                list.append(QJsonObject{{"eventId", QStringLiteral("e%1").arg(i)},
                                        {"eventType", types.at(i % types.size())},
                                        {"eventDesc", "Motion detected"},
                                        {"eventTimeUTC", at.toString(Qt::ISODate)},
                                        {"eventPicThumbUrl", ""},
                                        {"eventPicUrl", ""}});
            }
            response->code = 200;
            response->data =
                QJsonDocument(QJsonObject{{"nextValid", count > page * 100 + 100}, {"eventList", list}})
                    .toJson(QJsonDocument::Compact)
                    .toStdString();
            return true;
        },
        delayMs);
}
