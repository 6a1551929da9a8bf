// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SqliteConnection.h"

#include "store/RowChecksum.h"
#include "store/SqlStatement.h"
#include "store/StoreFile.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

namespace SqliteConnection {

namespace {

bool execute(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Whether a pragma reads back as it was set: a build of SQLite that leaves it unchanged says nothing
// when it is set.
bool holds(sqlite3* db, const char* query, const char* expected)
{
    SqlStatement read(db, query);
    return read.step() == SQLITE_ROW && read.text(0) == QLatin1String(expected);
}

} // namespace

bool open(const QByteArray& name, sqlite3*& db)
{
    // One thread uses a connection: SQLite need not lock around each call.
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return false;
    sqlite3_extended_result_codes(db, 1);
    RowChecksum::install(db);
    sqlite3_busy_timeout(db, StoreFile::kBusyTimeoutMs);
    // Every commit reaches the disk before it returns; what is deleted is overwritten, not left in
    // free pages; nothing goes to temporary files elsewhere. Setting them may read the file, which
    // may be damaged: whether they hold is asked once it is known sound (settingsHold()).
    execute(db, "PRAGMA synchronous = FULL");
    execute(db, "PRAGMA secure_delete = ON");
    execute(db, "PRAGMA temp_store = MEMORY");
    return true;
}

bool settingsHold(sqlite3* db)
{
    return holds(db, "PRAGMA synchronous", "2") && holds(db, "PRAGMA secure_delete", "1");
}

bool useJournal(sqlite3* db)
{
    // Every change is made in the database file itself, its former pages kept in a journal that is
    // synced before the file is touched and emptied (and synced) once the change is whole: what is
    // committed is in the file the checksums protect, and a journal found later belongs to a
    // change that never finished. A store made with a write-ahead log is moved over to it here,
    // the log copied in first.
    SqlStatement mode(db, "PRAGMA journal_mode = TRUNCATE");
    return mode.step() == SQLITE_ROW && mode.text(0) == QLatin1String("truncate");
}

QString ioProblem(sqlite3* db, int code)
{
    // A full disk is no file that "could not be read".
    const int system = db ? sqlite3_system_errno(db) : 0;
    if (system == ENOSPC || system == EDQUOT || system == EROFS || system == EFBIG)
        return StoreFile::tr("It could not be written: %1.").arg(QString::fromLocal8Bit(strerror(system)));
    if (system != 0)
        return StoreFile::tr("It could not be read: %1.").arg(QString::fromLocal8Bit(strerror(system)));
    return StoreFile::tr("It could not be read: %1.").arg(QString::fromUtf8(sqlite3_errstr(code)));
}

bool isDamage(int code)
{
    switch (code & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
        return true;
    default:
        return false;
    }
}

bool isBusy(int code)
{
    return (code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED;
}

} // namespace SqliteConnection
