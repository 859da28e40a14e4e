#pragma once

#include <QMutex>
#include <QString>
#include <QVector>

// One playing pane of the remembered live layout.
struct RememberPlayItem_t {
    int index = 0;  // pane index from 0
    QString iot;    // device id played in it
};

// The remembered live layout: the split count and the panes that were playing, in order.
struct RememberPlayInfo_t {
    int count = 0;
    QVector<RememberPlayItem_t> list;
};

// Keeps the last live layout in "<data>/config/RememberPlay.json". Reads and writes are serialised so
// the file always holds one complete layout.
class RememberPlayConfig {
public:
    static RememberPlayConfig& instance();

    RememberPlayInfo_t GetRememberPlay();
    // Returns whether the file was written.
    bool SetRememberPlay(RememberPlayInfo_t info);

    QString FilePath() const;

private:
    RememberPlayConfig() = default;
    QMutex m_mutex;
};
