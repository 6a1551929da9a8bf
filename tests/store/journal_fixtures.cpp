// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the rollback journals of tests/fixtures/journals: each one as SQLite itself wrote it, copied
// while the change that wrote it was still open, beside the database file as it stood at that moment.
// Not run by the suite; the folder's README says when and how it was run.
//   journal_fixtures <folder>
// writes there, for each page size (512, 4096, 65536):
//   change-<size>.db, change-<size>.db-journal   a store of 18 rows, a change to every row open: its
//                                                pages flushed to the file once (twice at 512 bytes), so
//                                                that the journal's first header is synced and counts
//                                                its records, and the last header is not yet synced
// and once:
//   copy-512.db, copy-512.db-journal             VACUUM INTO a new file, cut off while it wrote the
//                                                copy's pages, after it synced the copy's journal
#include "store/SqliteConnection.h"
#include "store/StoreFile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sodium.h>
#include <sqlite3.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace {

constexpr const char* kSections[] = {"Cabinet0Shelf0Locations", "Cabinet0Shelf1Locations", "Cabinet0Shelf2Locations"};
constexpr int kKeys = 6;

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool execute(sqlite3* db, const QByteArray& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "%s: %s\n", sql.constData(), error ? error : "?");
    sqlite3_free(error);
    return false;
}

// A store of this page size in the temporary folder, as the store makes its own: its table, ids
// and connection settings, each row with its checksum.
sqlite3* makeStore(const QString& path, int pageSize)
{
    if (!writeFile(path, QByteArray()))
        return nullptr;
    sqlite3* db = nullptr;
    if (!SqliteConnection::open(QFile::encodeName(path), db) ||
        !execute(db, "PRAGMA page_size = " + QByteArray::number(pageSize)) || !SqliteConnection::useJournal(db)) {
        sqlite3_close(db);
        return nullptr;
    }
    QByteArray sql = QByteArray("BEGIN IMMEDIATE; ") + StoreFile::kCreateTable +
                     "; PRAGMA application_id = " + QByteArray::number(StoreFile::kApplicationId) +
                     "; PRAGMA user_version = " + QByteArray::number(StoreFile::kSchemaVersion) + "; ";
    for (const char* section : kSections) {
        for (int k = 1; k <= kKeys; ++k) {
            sql += QByteArray("INSERT INTO settings VALUES ('") + section + "', 'Key" + QByteArray::number(k) +
                   "', '/home/user/Folder " + QByteArray::number(k) + "', orvanta_checksum('" + section + "', 'Key" +
                   QByteArray::number(k) + "', '/home/user/Folder " + QByteArray::number(k) + "')); ";
        }
    }
    if (!execute(db, sql + "COMMIT")) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

bool keep(const QString& from, const QString& folder, const QString& name)
{
    const QByteArray database = readFile(from);
    const QByteArray journal = readFile(from + QStringLiteral("-journal"));
    const bool kept = !database.isEmpty() && !journal.isEmpty() &&
                      writeFile(folder + QLatin1Char('/') + name, database) &&
                      writeFile(folder + QLatin1Char('/') + name + QStringLiteral("-journal"), journal);
    std::printf("%s: database %lld bytes, journal %lld bytes\n", qPrintable(name), qint64(database.size()),
                qint64(journal.size()));
    return kept;
}

// Every row of one section changed at a time; after each of the first `flushes` sections the
// changed pages go to the file, which syncs the journal's header first and starts a new one.
bool change(const QString& work, const QString& folder, int pageSize, int flushes)
{
    const QString path = work + QStringLiteral("/change-%1.db").arg(pageSize);
    sqlite3* db = makeStore(path, pageSize);
    if (!db || !execute(db, "BEGIN IMMEDIATE")) {
        sqlite3_close(db);
        return false;
    }
    bool made = true;
    int flushed = 0;
    for (const char* section : kSections) {
        made = made && execute(db, QByteArray("UPDATE settings SET value = value || ' (changed)', checksum = "
                                              "orvanta_checksum(section, key, value || ' (changed)') "
                                              "WHERE section = '") +
                                       section + "'");
        if (flushed < flushes) {
            made = made && sqlite3_db_cacheflush(db) == SQLITE_OK;
            ++flushed;
        }
    }
    made = made && keep(path, folder, QStringLiteral("change-%1.db").arg(pageSize));
    execute(db, "ROLLBACK");
    sqlite3_close(db);
    return made;
}

// VACUUM INTO a new file by a child process that may write no file past two pages: the write of
// the copy's third page ends it, as a kill would, after SQLite synced the copy's journal.
bool copy(const QString& work, const QString& folder)
{
    const QString path = work + QStringLiteral("/store-512.db");
    sqlite3* store = makeStore(path, 512);
    sqlite3_close(store);
    if (!store)
        return false;
    const QString copy = work + QStringLiteral("/copy-512.db");
    const QByteArray sql = "VACUUM INTO '" + QFile::encodeName(copy) + "'";
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit limit{2 * 512, 2 * 512};
        sqlite3* db = nullptr;
        if (::setrlimit(RLIMIT_FSIZE, &limit) == 0 && SqliteConnection::open(QFile::encodeName(path), db))
            execute(db, sql);
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFSIGNALED(status) || WTERMSIG(status) != SIGXFSZ) {
        std::fprintf(stderr, "the copy was not cut off\n");
        return false;
    }
    return keep(copy, folder, QStringLiteral("copy-512.db"));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2 || sodium_init() < 0) {
        std::fprintf(stderr, "usage: journal_fixtures <folder>\n");
        return 2;
    }
    const QString folder = QDir(arguments[1]).absolutePath();
    QTemporaryDir work;
    if (!work.isValid() || !QDir().mkpath(folder))
        return 1;
    std::printf("SQLite %s\n", sqlite3_libversion());
    const bool made = change(work.path(), folder, 512, 2) && change(work.path(), folder, 4096, 1) &&
                      change(work.path(), folder, 65536, 1) && copy(work.path(), folder);
    return made ? 0 : 1;
}
