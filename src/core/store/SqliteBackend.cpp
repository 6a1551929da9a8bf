// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SqliteBackend.h"

#include "store/DamagedStore.h"
#include "store/LeftoverSweep.h"
#include "store/RowChecksum.h"
#include "store/SqlStatement.h"
#include "store/SqliteConnection.h"
#include "store/StoreInspection.h"
#include "store/SyncedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using StoreFile::tr;

namespace {

// A row and its checksum in one statement; a key stored before keeps its own spelling, and its
// checksum is made over that.
constexpr const char* kUpsert =
    "INSERT INTO settings (section, key, value, checksum) VALUES (?1, ?2, ?3, orvanta_checksum(?1, ?2, ?3)) "
    "ON CONFLICT (section, key) DO UPDATE SET value = excluded.value, "
    "checksum = orvanta_checksum(section, key, excluded.value)";

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// A database being made, with the files SQLite keeps beside it while it is made.
void removeDraft(const QString& draft)
{
    for (const char* part : {"", "-journal", "-wal", "-shm"})
        QFile::remove(draft + QLatin1String(part));
}

// Why a file whose connection does not keep the settings every change relies on is not used.
QString notSafe()
{
    return tr("It cannot be used safely: SQLite would not write every change to the disk in full and overwrite "
              "what is deleted.");
}

} // namespace

SqliteBackend::SqliteBackend(const QString& path) : m_path(path) {}

SqliteBackend::~SqliteBackend()
{
    closeDatabase();
}

void SqliteBackend::closeDatabase()
{
    m_select.reset();
    m_upsert.reset();
    m_deleteSection.reset();
    m_deleteAll.reset();
    m_selectAll.reset();
    m_sectionReads.clear();
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

QByteArray SqliteBackend::checksum(QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    return RowChecksum::of(section, key, value);
}

SqliteBackend::Opening SqliteBackend::open()
{
    if (sodium_init() < 0)
        return {Opening::State::CannotCheck, tr("Its checksums cannot be computed."), {}, 0, {}};
    const auto cannotCheck = [](const QString& why) { return Opening{Opening::State::CannotCheck, why, {}, 0, {}}; };

    LeftoverSweep::clear(m_path);
    StoreInspection inspection(m_path);
    switch (inspection.run()) {
    case StoreInspection::Finding::Sound:
        break;
    case StoreInspection::Finding::CannotCheck:
        return cannotCheck(inspection.why());
    case StoreInspection::Finding::Damaged:
        return setAside(inspection.why(), inspection);
    }
    m_db = inspection.takeConnection();
    // No file yet, or nothing ever written into it: it is made at the first change.
    if (!m_db)
        return {};
    // Known sound now: whether every commit will reach the disk in full, and what is deleted be
    // overwritten, can be asked without reading a damaged file.
    if (!SqliteConnection::settingsHold(m_db)) {
        closeDatabase();
        return cannotCheck(notSafe());
    }
    if (!SqliteConnection::useJournal(m_db)) {
        const QString why = SqliteConnection::ioProblem(m_db, sqlite3_extended_errcode(m_db));
        closeDatabase();
        return cannotCheck(why);
    }
    if (inspection.version() == StoreFile::kUnsummedVersion && !migrate()) {
        const QString why = tr("Its checksums could not be added: %1.").arg(m_error);
        closeDatabase();
        return cannotCheck(why);
    }
    return {};
}

SqliteBackend::Opening SqliteBackend::setAside(const QString& damage, const StoreInspection& inspection)
{
    closeDatabase();
    const SyncedFile::State checked = SyncedFile::stateOf(m_path);
    // The damaged file is kept, byte for byte and on the disk, before anything else happens.
    DamagedStore damaged(m_path);
    const std::optional<QString> copy =
        damaged.keepAside(inspection.hasWal(), inspection.hasJournal(), inspection.unplayed());
    if (!copy) {
        return {Opening::State::CannotCheck,
                damage + QLatin1Char(' ') + tr("It could not be copied aside, so it was left as it is."),
                {},
                0,
                {}};
    }

    // What can still be read, and whose checksum holds, is carried over; the copy is only read. A
    // file whose journal was put back is read as it now stands: its copy holds the change half made.
    const DamagedStore::Salvage salvaged = DamagedStore::salvage(inspection.unplayed() ? m_path : *copy);
    QFile::remove(*copy + QStringLiteral("-shm"));

    // Only a file that is still the one checked is replaced.
    if (SyncedFile::stateOf(m_path) != checked) {
        DamagedStore::dropCopy(*copy);
        return {Opening::State::CannotCheck, tr("It changed while it was being checked."), {}, 0, {}};
    }
    if (!create(salvaged.kept)) {
        return {Opening::State::CannotCheck,
                damage + QLatin1Char(' ') + tr("A new file could not be made in its place: %1").arg(m_error),
                *copy,
                0,
                {}};
    }
    QStringList lostSections(salvaged.lost.begin(), salvaged.lost.end());
    lostSections.sort(Qt::CaseInsensitive);
    return {Opening::State::Damaged, damage, *copy, static_cast<int>(salvaged.kept.size()), lostSections,
            salvaged.unread};
}

bool SqliteBackend::openConnection(const QByteArray& name)
{
    return SqliteConnection::open(name, m_db);
}

bool SqliteBackend::migrate()
{
    // The rows move through a table in memory into the table with checksums, all in one transaction.
    if (!execute("BEGIN IMMEDIATE"))
        return failed(tr("The file could not be written"));
    const QByteArray steps = QByteArray("CREATE TEMP TABLE unsummed AS SELECT section, key, value FROM settings; "
                                        "DROP TABLE settings; ") +
                             StoreFile::kCreateTable +
                             QByteArray("; INSERT INTO settings (section, key, value, checksum) SELECT section, key, "
                                        "value, orvanta_checksum(section, key, value) FROM unsummed; "
                                        "DROP TABLE unsummed; PRAGMA user_version = ") +
                             QByteArray::number(StoreFile::kSchemaVersion);
    if (!execute(steps.constData()) || !execute("COMMIT")) {
        failed(tr("The file could not be written"));
        execute("ROLLBACK");
        return false;
    }
    return true;
}

bool SqliteBackend::execute(const char* sql)
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void SqliteBackend::noteCause()
{
    // SQLite says "disk I/O error" or "database or disk is full"; the system says which.
    int code = m_db ? sqlite3_system_errno(m_db) : errno;
    // A write the disk had no room for leaves SQLite no system error of its own to give.
    if (code == 0 && m_db && (sqlite3_extended_errcode(m_db) & 0xFF) == SQLITE_FULL)
        code = ENOSPC;
    m_cause = native(m_path) + QStringLiteral(": ") +
              (code != 0 ? QString::fromLocal8Bit(strerror(code))
               : m_db    ? QString::fromUtf8(sqlite3_errmsg(m_db))
                         : tr("unknown error"));
}

bool SqliteBackend::failed(const QString& what)
{
    noteCause();
    m_error = tr("Orvanta could not store this change in its data file\n%1\n\n%2: %3\n\nNothing of the change was "
                 "stored.")
                  .arg(native(m_path), what,
                       m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromLocal8Bit(strerror(errno)));
    return false;
}

bool SqliteBackend::readFailed()
{
    noteCause();
    m_error = tr("Orvanta could not read its data file\n%1\n\n%2")
                  .arg(native(m_path), m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString());
    return false;
}

bool SqliteBackend::create(const QList<Row>& rows)
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!SyncedFile::makeFolder(folder))
        return failed(tr("The folder could not be made"));

    // The database is made whole under another name and then moved into place, so that a crash while
    // it is made leaves no half-made file where the store is looked for.
    const QString draft = SyncedFile::draftName(m_path);
    const QByteArray draftName = encoded(draft);
    const int fd = ::open(draftName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return failed(tr("The file could not be made"));
    ::fchmod(fd, 0600);
    ::close(fd);
    const auto abandon = [&](const QString& what) {
        failed(what);
        execute("ROLLBACK");
        closeDatabase();
        removeDraft(draft);
        return false;
    };
    if (!openConnection(draftName))
        return abandon(tr("The file could not be opened"));
    if (!SqliteConnection::settingsHold(m_db))
        return abandon(notSafe());
    const QByteArray schema = QByteArray("BEGIN IMMEDIATE; ") + StoreFile::kCreateTable +
                              QByteArray("; PRAGMA application_id = ") + QByteArray::number(StoreFile::kApplicationId) +
                              QByteArray("; PRAGMA user_version = ") + QByteArray::number(StoreFile::kSchemaVersion) +
                              QByteArray(";");
    if (!SqliteConnection::useJournal(m_db) || !execute(schema.constData()))
        return abandon(tr("The database could not be made"));
    for (const Row& row : rows) {
        SqlStatement& query = statement(m_upsert, kUpsert);
        query.bind(1, row.section);
        query.bind(2, row.key);
        query.bind(3, row.value);
        const int step = query.step();
        query.reset();
        if (step != SQLITE_DONE)
            return abandon(tr("A value could not be written"));
    }
    if (!execute("COMMIT"))
        return abandon(tr("The database could not be made"));
    // The move is made lasting too. A log or journal left where the store goes belongs to no
    // database now and would be replayed into this one.
    closeDatabase();
    QFile::remove(draft + QStringLiteral("-journal"));
    for (const char* side : {"-wal", "-shm", "-journal"})
        QFile::remove(m_path + QLatin1String(side));
    if (::rename(draftName.constData(), encoded(m_path).constData()) != 0) {
        failed(tr("The file could not be made"));
        QFile::remove(draft);
        return false;
    }
    // Until its folder is synced the new file's name may not outlast a power cut.
    if (!SyncedFile::syncFolder(folder))
        return failed(tr("Its folder could not be written to the disk"));

    if (!openConnection(encoded(m_path)) || !SqliteConnection::useJournal(m_db)) {
        failed(tr("The file could not be opened"));
        closeDatabase();
        return false;
    }
    if (!SqliteConnection::settingsHold(m_db)) {
        failed(notSafe());
        closeDatabase();
        return false;
    }
    return true;
}

SqlStatement& SqliteBackend::statement(std::unique_ptr<SqlStatement>& slot, const char* sql)
{
    if (!slot)
        slot = std::make_unique<SqlStatement>(m_db, sql);
    return *slot;
}

bool SqliteBackend::value(const QString& section, const QString& key, std::optional<QString>& value)
{
    value.reset();
    if (!m_db)
        return true;
    SqlStatement& query = statement(m_select, "SELECT value FROM settings WHERE section = ?1 AND key = ?2");
    query.bind(1, section);
    query.bind(2, key);
    int step = query.step();
    if (step == SQLITE_ROW) {
        value = query.text(0);
        step = query.step();
    }
    query.reset();
    return step == SQLITE_DONE || readFailed();
}

bool SqliteBackend::readRowsIn(
    const QStringList& sections, const QStringList& keys, const char* orderBy,
    const std::function<void(const QString& section, const QString& key, const QString& value)>& take)
{
    if (!m_db || sections.isEmpty())
        return true;
    QByteArray sql("SELECT section, key, value FROM settings WHERE section IN (?");
    for (qsizetype i = 1; i < sections.size(); ++i)
        sql += ",?";
    sql += ")";
    // Each key is looked up in each section through the primary key, so that the keys that are not
    // asked for cost nothing, however many a section holds.
    if (!keys.isEmpty()) {
        sql += " AND key IN (?";
        for (qsizetype i = 1; i < keys.size(); ++i)
            sql += ",?";
        sql += ")";
    }
    sql += orderBy;
    // A shelf's read is made at every click: its statement is kept, as are those of other counts.
    SqlStatement& query = statement(m_sectionReads[sql], sql.constData());
    for (qsizetype i = 0; i < sections.size(); ++i)
        query.bind(static_cast<int>(i + 1), sections[i]);
    for (qsizetype i = 0; i < keys.size(); ++i)
        query.bind(static_cast<int>(sections.size() + i + 1), keys[i]);
    int step = query.step();
    for (; step == SQLITE_ROW; step = query.step())
        take(query.text(0), query.text(1), query.text(2));
    query.reset();
    const bool read = step == SQLITE_DONE || readFailed();
    // A statement that could not be made is made again next time.
    if (!query.ok())
        m_sectionReads.erase(sql);
    return read;
}

bool SqliteBackend::readSections(const QStringList& sections, StoreValues& values)
{
    return readRowsIn(sections, {}, "", [&values](const QString& section, const QString& key, const QString& value) {
        values.insert(section, key, value);
    });
}

bool SqliteBackend::readKeysIn(const QStringList& sections, const QStringList& keys, StoreValues& values)
{
    if (keys.isEmpty())
        return true;
    return readRowsIn(sections, keys, "", [&values](const QString& section, const QString& key, const QString& value) {
        values.insert(section, key, value);
    });
}

bool SqliteBackend::readAll(QList<StoredValue>& values)
{
    if (!m_db)
        return true;
    SqlStatement& query = statement(m_selectAll, "SELECT section, key, value FROM settings ORDER BY section, key");
    int step = query.step();
    for (; step == SQLITE_ROW; step = query.step())
        values.append({query.text(0), query.text(1), query.text(2)});
    query.reset();
    return step == SQLITE_DONE || readFailed();
}

bool SqliteBackend::readAllIn(const QStringList& sections, QList<StoredValue>& values)
{
    return readRowsIn(sections, {}, " ORDER BY section, key",
                      [&values](const QString& section, const QString& key, const QString& value) {
                          values.append({section, key, value});
                      });
}

bool SqliteBackend::begin()
{
    if (!m_db && !create())
        return false;
    return execute("BEGIN IMMEDIATE") || failed(tr("The file could not be written"));
}

bool SqliteBackend::save(const QString& section, const QString& key, const QString& value)
{
    if (!m_db)
        return failed(tr("The file is not open"));
    SqlStatement& query = statement(m_upsert, kUpsert);
    query.bind(1, section);
    query.bind(2, key);
    query.bind(3, value);
    const bool done = query.step() == SQLITE_DONE;
    if (!done)
        failed(tr("A value could not be written"));
    query.reset();
    return done;
}

bool SqliteBackend::removeSection(const QString& section)
{
    if (!m_db)
        return failed(tr("The file is not open"));
    SqlStatement& query = statement(m_deleteSection, "DELETE FROM settings WHERE section = ?1");
    query.bind(1, section);
    const bool done = query.step() == SQLITE_DONE;
    if (!done)
        failed(tr("A section could not be deleted"));
    query.reset();
    return done;
}

bool SqliteBackend::removeAll()
{
    if (!m_db)
        return failed(tr("The file is not open"));
    SqlStatement& query = statement(m_deleteAll, "DELETE FROM settings");
    const bool done = query.step() == SQLITE_DONE;
    if (!done)
        failed(tr("The data could not be deleted"));
    query.reset();
    return done;
}

bool SqliteBackend::commit()
{
    if (!m_db)
        return failed(tr("The file is not open"));
    return execute("COMMIT") || failed(tr("The change could not be written to the disk"));
}

void SqliteBackend::eraseOverwritten()
{
    // The journal of the former pages is emptied at every commit; a log of a store made before the
    // journal holds them until it is copied back and emptied.
    if (m_db)
        execute("PRAGMA wal_checkpoint(TRUNCATE)");
}

bool SqliteBackend::copyTo(const QString& copyPath)
{
    if (!m_db || !sqlite3_get_autocommit(m_db))
        return failed(tr("The file is not open"));
    const auto notCopied = [this, &copyPath] {
        m_error = tr("Orvanta could not copy its data file\n%1\nto\n%2").arg(native(m_path), native(copyPath));
        return false;
    };
    // SQLite writes the copy itself, under a name of its own until it is whole, so that a copy cut
    // off half way is never taken for one (opening clears such a draft). A descriptor of our own on
    // the store's file would, once closed, drop the locks SQLite holds on it for this connection.
    const QByteArray target = encoded(copyPath);
    const QByteArray draft = encoded(SyncedFile::draftName(copyPath));
    const auto drop = [&] {
        ::unlink(draft.constData());
        ::unlink((draft + "-journal").constData());
        return notCopied();
    };
    const int made = ::open(draft.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (made < 0)
        return notCopied();
    ::close(made);
    SqlStatement vacuum(m_db, "VACUUM INTO ?1");
    vacuum.bind(1, draft);
    if (vacuum.step() != SQLITE_DONE)
        return drop();
    const int copy = ::open(draft.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    const bool synced = copy >= 0 && ::fsync(copy) == 0;
    if (copy >= 0)
        ::close(copy);
    if (!synced || ::renameat2(AT_FDCWD, draft.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0)
        return drop();
    // A copy whose name may not outlast a power cut is no copy to rely on: it goes, and the caller
    // hears it could not be made.
    if (!SyncedFile::syncFolder(QFileInfo(copyPath).absolutePath())) {
        const int saved = errno;
        ::unlink(target.constData());
        errno = saved;
        return notCopied();
    }
    return true;
}

void SqliteBackend::rollback()
{
    if (m_db && !sqlite3_get_autocommit(m_db))
        execute("ROLLBACK");
}
