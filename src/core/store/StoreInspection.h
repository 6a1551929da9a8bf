// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/DamagedStore.h"

#include <QString>

#include <functional>
#include <optional>

struct sqlite3;

// The store's file looked at before anything is written into it: whether it is there, whether it
// is the store's and sound, whether a change cut off left a journal that can be put back, and
// whether it stayed still while it was looked at.
class StoreInspection {
public:
    enum class Finding { Sound, Damaged, CannotCheck };

    explicit StoreInspection(const QString& path) : m_path(path) {}
    ~StoreInspection();
    StoreInspection(const StoreInspection&) = delete;
    StoreInspection& operator=(const StoreInspection&) = delete;

    Finding run();
    // What was found, for the user, when the file is not sound.
    QString why() const { return m_why; }
    // The schema version of a sound file.
    int version() const { return m_version; }
    // The connection a sound file was checked through, for the caller to keep; none when there is
    // no file yet, or nothing in it.
    sqlite3* takeConnection();

    // What a damaged file's copy is to hold.
    bool hasWal() const { return m_hasWal; }
    bool hasJournal() const { return m_hasJournal; }
    // The files as they were found, when SQLite put the journal back before the file was checked.
    const std::optional<DamagedStore::Unplayed>& unplayed() const { return m_unplayed; }

private:
    Finding found(Finding finding, const QString& why);
    Finding checkOpened();
    Finding replayJournal(const QByteArray& header);
    static bool stayedStill(const std::function<bool()>& unchanged);
    void close();

    QString m_path;
    sqlite3* m_db = nullptr;
    QString m_why;
    int m_version = StoreFile::kSchemaVersion;
    bool m_hasWal = false;
    bool m_hasJournal = false;
    std::optional<DamagedStore::Unplayed> m_unplayed;
};
