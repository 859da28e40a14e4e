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
    QString owner;  // digest of the account the layout belongs to; empty for none
};

// Keeps the last live layout in "<data>/config/RememberPlay.json". Reads and writes are serialised so
// the file always holds one complete layout. Saves are ordered: each one takes a ticket when it is started
// (on the caller's thread), and a save whose ticket is older than the last one written is dropped, so
// overlapping background saves always leave the layout of the last save started. The layout belongs to
// the account that was signed in when it was saved; another account reads it as nothing remembered.
class RememberPlayConfig {
public:
    static RememberPlayConfig& instance();

    // The largest layout, and the largest file that can hold it: a file beyond either is refused whole
    // (nothing remembered), the file's size before it is parsed.
    static constexpr int kMaxPanes = 64;
    static constexpr qint64 kMaxFileBytes = 64 * 1024;

    // A layout of another account than the current one gives count 0 and an empty list.
    RememberPlayInfo_t GetRememberPlay();
    // Stamps the layout with the current account and returns its ticket. Call it when the save is started.
    quint64 BeginSave(RememberPlayInfo_t& info);
    // Writes the layout unless a save with a later ticket was written already (then nothing is written
    // and true is returned: the newer layout stands). Returns whether the file holds a layout at least as
    // new as this one.
    bool SetRememberPlay(RememberPlayInfo_t info, quint64 ticket);
    // BeginSave and SetRememberPlay at once.
    bool SetRememberPlay(RememberPlayInfo_t info);

    // The signed-in account (any text that names it; only its digest is stored).
    void SetAccount(const QString& account);
    QString OwnerDigest() const;

    QString FilePath() const;

private:
    RememberPlayConfig() = default;
    static QString Digest(const QString& account);

    mutable QMutex m_mutex;       // the file
    mutable QMutex m_stateMutex;  // tickets and the account
    quint64 m_nextTicket = 1;
    quint64 m_lastWritten = 0;
    QString m_owner;
};
