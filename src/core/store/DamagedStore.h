// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/StoreFile.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// A store found damaged: its files kept aside as they were found, and what of it is sound read out
// for a new store.
class DamagedStore {
public:
    // The files as they were found, when opening had SQLite put the journal back: SQLite's replay
    // changed the database, so the copy is made from these bytes rather than from the files.
    struct Unplayed {
        QByteArray database;
        QByteArray journal;
    };
    struct Salvage {
        QList<StoreFile::Row> kept;
        // Sections of values that could not be carried over: a checksum that failed, or a key found
        // with two different values where neither can be told for the one stored last.
        QSet<QString> lost;
        bool unread = false; // some rows could not be read at all
    };

    explicit DamagedStore(const QString& storePath) : m_path(storePath) {}

    // Copies the database, with its log or its journal when it has one, beside it under a name of its
    // own (the store's, ".damaged-" and the moment), each part byte for byte and on the disk before
    // it takes its name. The log's copy ends in "-wal", the journal's in ".journal", not as SQLite
    // names a journal, which it would play back into the copy. The copy's path, or nothing when it
    // could not be made whole, in which case no part of it is left.
    std::optional<QString> keepAside(bool hasWal, bool hasJournal, const std::optional<Unplayed>& unplayed);
    // Removes every part of a copy keepAside() made.
    static void dropCopy(const QString& copy);
    // What can still be read of a database file, and whose checksum holds; the file is only read.
    static Salvage salvage(const QString& source);

private:
    QString m_path;
};
