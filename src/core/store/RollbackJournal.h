// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// SQLite's rollback journal, read as SQLite would replay it, without SQLite: what it says of the
// last change before SQLite is let near the file.
class RollbackJournal {
public:
    enum class State {
        None,     // nothing to put back: no journal, an empty one, or one the change never got to use
        ToReplay, // a whole record of the pages the change was overwriting: SQLite puts them back
        Damaged,  // a record that does not hold its own checksums
        Cut       // a record shorter than its header says
    };

    // The journal's bytes beside a database of this page size.
    static State inspect(const QByteArray& journal, qint64 databasePageSize);
    // The page size a database file's first bytes give; 0 when they are too few to say.
    static qint64 pageSizeOf(const QByteArray& databaseHeader);
    // Whether a copy under its final name, made by SQLite with no draft name, was cut off while it
    // was made: its journal is there and says the copy was empty when its one change began, so
    // opening the copy would roll it back to nothing; or the copy beside its journal is empty still.
    // Only files of the user's own count. Paths as the system takes them.
    static bool isCutOffCopy(const QByteArray& copy, const QByteArray& journal);
};
