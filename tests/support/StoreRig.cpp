// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreRig.h"

#include <QFile>
#include <QStringDecoder>

#include <sqlite3.h>

namespace {

// A second connection to the database, as another process would open it.
class Reader {
public:
    // Only an existing file is opened; otherwise m_db stays null and rows() returns nothing.
    explicit Reader(const QString& path)
    {
        if (!QFile::exists(path))
            return;
        const QByteArray name = QFile::encodeName(path);
        if (sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            // sqlite3_open_v2 may hand back a handle even when it fails, so it is closed before
            // m_db is cleared.
            sqlite3_close(m_db);
            m_db = nullptr;
            return;
        }
        // Waits up to 5 seconds for a lock the store holds instead of failing at once with
        // SQLITE_BUSY.
        sqlite3_busy_timeout(m_db, 5000);
        // query_only makes any write through this connection fail, so looking cannot change the
        // store.
        sqlite3_exec(m_db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
    }
    // sqlite3_close does nothing on a null handle, so a Reader that never opened can still be
    // destroyed.
    ~Reader() { sqlite3_close(m_db); }

    // Each row of the query's text columns joined by sep; bound parameters in order.
    QStringList rows(const char* sql, const QStringList& parameters = {}, const QString& sep = QStringLiteral("="))
    {
        QStringList result;
        sqlite3_stmt* statement = nullptr;
        // A missing file or bad SQL gives no rows rather than an error.
        if (!m_db || sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            return result;
        // The UTF-8 copies live in texts for the whole statement, because SQLITE_STATIC tells
        // SQLite not to copy them.
        QList<QByteArray> texts;
        for (const QString& parameter : parameters)
            texts.append(parameter.toUtf8());
        // Placeholders count from 1: parameter i binds ?(i+1).
        for (qsizetype i = 0; i < texts.size(); ++i)
            sqlite3_bind_text(statement, static_cast<int>(i + 1), texts[i].constData(),
                              static_cast<int>(texts[i].size()), SQLITE_STATIC);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList columns;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                // Exactly as stored: QString::fromUtf8 would drop a U+FEFF that begins a value.
                QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
                // sqlite3_column_text is called before sqlite3_column_bytes, so the byte count is
                // that of the UTF-8 text; a NULL value gives empty text.
                columns.append(
                    utf8.decode(QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                                               sqlite3_column_bytes(statement, c))));
            }
            // Columns "a/b" and "1" with sep "=" give the row "a/b=1".
            result.append(columns.join(sep));
        }
        // The loop ends on SQLITE_DONE and on an error alike, so a failed step only cuts the rows
        // short.
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3* m_db = nullptr;
};

} // namespace

QString storedText(const SettingsStore& store, const QString& section, const QString& key, const QString& missing)
{
    // A Setting naming only a section and a key; value_or gives missing when stored() returns
    // nothing.
    Setting setting;
    setting.section = section;
    setting.key = key;
    return store.stored(setting).value_or(missing);
}

// dir is declared before storePath, so it is constructed first and dir.filePath already works
// here.
StoreRig::StoreRig() : storePath(dir.filePath(QStringLiteral("Orvanta1_0.db")))
{
    store = std::make_unique<SettingsStore>(storePath);
}

void StoreRig::put(const QString& section, const QString& key, const QString& value)
{
    store->saveSetting(section, key, value);
}

QString StoreRig::onDisk(const QString& section, const QString& key, const QString& defaultValue) const
{
    // A new Reader on each call, so each read sees what has been committed at that moment.
    const QStringList found =
        Reader(storePath).rows("SELECT value FROM settings WHERE section = ?1 AND key = ?2", {section, key});
    // The first matching value, or defaultValue when there is none or the read failed.
    return found.isEmpty() ? defaultValue : found.first();
}

QStringList StoreRig::rows(const char* sql) const
{
    return Reader(storePath).rows(sql, {}, QStringLiteral("|"));
}

bool StoreRig::sectionOnDisk(const QString& section) const
{
    // LIMIT 1 stops at the first row; any row at all means the section is on disk.
    return !Reader(storePath).rows("SELECT 1 FROM settings WHERE section = ?1 LIMIT 1", {section}).isEmpty();
}

QString StoreRig::contents() const
{
    // Ordered by section and key, so equal stores give equal texts.
    return Reader(storePath)
        .rows("SELECT section || '/' || key, value FROM settings ORDER BY section, key")
        .join(QLatin1Char('\n'));
}

QByteArray StoreRig::fileBytes() const
{
    QByteArray bytes;
    // The database, its write-ahead log and its rollback journal; a part that cannot be opened is
    // skipped.
    for (const QString& part :
         {storePath, storePath + QStringLiteral("-wal"), storePath + QStringLiteral("-journal")}) {
        QFile file(part);
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll();
    }
    return bytes;
}

bool StoreRig::fileExists() const
{
    return QFile::exists(storePath);
}

void StoreRig::reopen()
{
    // The old store is destroyed before the new one opens, so two store objects never have the
    // file open at once.
    store.reset();
    store = std::make_unique<SettingsStore>(storePath);
}

void StoreRig::failWriteNumber(int k)
{
    // Set before the store is made; the lambda captures this, so the layer is built from the rig's
    // own writePlan.
    writePlan = {k, 0};
    store.reset();
    store = std::make_unique<SettingsStore>(storePath, [this](std::unique_ptr<StoreBackend> real) {
        return std::make_unique<FailingBackend>(std::move(real), writePlan);
    });
}

StoreRig::Writer::Writer(const QString& path, bool exclusive)
{
    const QByteArray name = QFile::encodeName(path);
    // On failure m_holds stays false, and holds() tells the test that no lock was taken.
    if (sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return;
    // A write in exclusive locking mode keeps the lock on the file itself until the connection ends.
    m_holds = exclusive ? sqlite3_exec(m_db,
                                       "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                                       "UPDATE settings SET value = value WHERE 0;",
                                       nullptr, nullptr, nullptr) == SQLITE_OK
                        : sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

StoreRig::Writer::~Writer()
{
    // Ends the open transaction without committing anything; closing the connection then lets go
    // of its locks.
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(m_db);
}

QByteArray StoreRig::readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool StoreRig::writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Each step must succeed; a short write or a failed flush gives false.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

bool StoreRig::runSql(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // SQLITE_OPEN_CREATE lets this make a new database file; when opening fails, && skips the
    // exec.
    const bool done =
        sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    // Closed on both paths, since a failed open may still have handed back a handle.
    sqlite3_close(db);
    return done;
}
