// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SqliteBackend.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// What makes a database ours: its application id ("ORVN"), its version, and its one table.
constexpr int kApplicationId = 0x4F52564E;
constexpr int kSchemaVersion = 1;
constexpr const char* kCreateTable = "CREATE TABLE settings (section TEXT NOT NULL COLLATE NOCASE, key TEXT NOT NULL "
                                     "COLLATE NOCASE, value TEXT NOT NULL, PRIMARY KEY (section, key)) WITHOUT ROWID";
// How long a change waits for another connection to let go of the file.
constexpr int kBusyTimeoutMs = 1000;

QString tr(const char* text)
{
    return QCoreApplication::translate("SettingsStore", text);
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

class SqliteBackend::Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_stmt != nullptr; }
    void bind(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
    int step() { return sqlite3_step(m_stmt); }
    QString text(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column)),
                                 sqlite3_column_bytes(m_stmt, column));
    }
    void reset()
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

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
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

SqliteBackend::Opening SqliteBackend::open()
{
    const QFileInfo info(m_path);
    if (!info.exists())
        return {};
    QFile file(m_path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return {Opening::State::Unreadable, {}, {}};
    const QByteArray header = file.read(100);
    file.close();
    // Made, but nothing was ever written into it.
    if (header.isEmpty())
        return {};

    // A log left beside the file holds changes not yet copied into it (opening makes one).
    const QString wal = m_path + QStringLiteral("-wal");
    const bool hasWal = QFileInfo::exists(wal);
    QString damage;
    if (!header.startsWith(QByteArray("SQLite format 3", 16)))
        damage = tr("It is not a database.");
    else
        damage = checkOpened(hasWal);
    if (damage.isEmpty())
        return {};

    // The damaged file is kept, byte for byte, before the store starts again without it.
    closeDatabase();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString copy = m_path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = m_path + QStringLiteral(".damaged-") + stamp + QStringLiteral("-%1").arg(n);
    if (!QFile::copy(m_path, copy) || (hasWal && !QFile::copy(wal, copy + QStringLiteral("-wal")))) {
        QFile::remove(copy);
        return {Opening::State::Unreadable, damage, {}};
    }
    QFile::setPermissions(copy, kOwnerOnly);
    if (hasWal)
        QFile::setPermissions(copy + QStringLiteral("-wal"), kOwnerOnly);
    for (const QString& part : {m_path, wal, m_path + QStringLiteral("-shm")})
        QFile::remove(part);
    return {Opening::State::Damaged, damage, copy};
}

QString SqliteBackend::checkOpened(bool hasWal)
{
    const QByteArray name = QFile::encodeName(m_path);
    if (sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return tr("It could not be opened as a database.");
    // Nothing is written into a file that may turn out damaged, not even on closing.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    configure();

    const auto single = [this](const char* sql, QString* text, qint64* number) {
        Statement query(m_db, sql);
        if (!query.ok() || query.step() != SQLITE_ROW)
            return false;
        if (text)
            *text = query.text(0);
        if (number)
            *number = QStringView(query.text(0)).toLongLong();
        return true;
    };
    QString check;
    if (!single("PRAGMA quick_check", &check, nullptr) || check != QLatin1String("ok"))
        return tr("Its integrity check failed.");

    // Our files end with their last page; bytes beyond it, or missing, mean damage.
    qint64 pageSize = 0;
    qint64 pageCount = 0;
    if (!single("PRAGMA page_size", nullptr, &pageSize) || !single("PRAGMA page_count", nullptr, &pageCount))
        return tr("Its integrity check failed.");
    if (!hasWal && QFileInfo(m_path).size() != pageSize * pageCount)
        return tr("Its size does not match its contents.");

    qint64 applicationId = 0;
    qint64 version = 0;
    single("PRAGMA application_id", nullptr, &applicationId);
    single("PRAGMA user_version", nullptr, &version);
    Statement schema(m_db, "SELECT type, name, sql FROM sqlite_schema");
    int objects = 0;
    bool ours = schema.ok();
    while (ours && schema.step() == SQLITE_ROW) {
        ++objects;
        ours = schema.text(0) == QLatin1String("table") && schema.text(1) == QLatin1String("settings") &&
               schema.text(2) == QLatin1String(kCreateTable);
    }
    if (!ours || objects != 1 || applicationId != kApplicationId || version != kSchemaVersion)
        return tr("It does not hold Orvanta's data.");

    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return QString();
}

void SqliteBackend::configure()
{
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // Every commit reaches the disk before it returns; what is deleted is overwritten, not left in
    // free pages; nothing goes to temporary files elsewhere.
    execute("PRAGMA synchronous = FULL");
    execute("PRAGMA secure_delete = ON");
    execute("PRAGMA temp_store = MEMORY");
}

bool SqliteBackend::execute(const char* sql)
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SqliteBackend::failed(const QString& what)
{
    m_error = tr("Orvanta could not store this change in its data file\n%1\n\n%2: %3\n\nNothing of the change was "
                 "stored.")
                  .arg(native(m_path), what,
                       m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromLocal8Bit(strerror(errno)));
    return false;
}

bool SqliteBackend::create()
{
    // Only its owner may look into the folder and the file: the file holds the access code's hash.
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder))
        return failed(tr("The folder could not be made"));
    QFile::setPermissions(folder, kOwnerOnly | QFileDevice::ExeOwner);

    // The database is made whole under another name and then moved into place, so that a crash while
    // it is made leaves no half-made file where the store is looked for.
    const QString draft = m_path + QStringLiteral(".new");
    for (const QString& part : {draft, draft + QStringLiteral("-wal"), draft + QStringLiteral("-shm")})
        QFile::remove(part);
    const QByteArray draftName = QFile::encodeName(draft);
    const int fd = ::open(draftName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return failed(tr("The file could not be made"));
    ::fchmod(fd, 0600);
    ::close(fd);
    if (sqlite3_open_v2(draftName.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        failed(tr("The file could not be opened"));
        closeDatabase();
        QFile::remove(draft);
        return false;
    }
    configure();
    // One write-ahead log, synced at each commit: a change is whole after a crash, or not there.
    const QByteArray schema = QByteArray("BEGIN IMMEDIATE; ") + kCreateTable +
                              QByteArray("; PRAGMA application_id = ") + QByteArray::number(kApplicationId) +
                              QByteArray("; PRAGMA user_version = ") + QByteArray::number(kSchemaVersion) +
                              QByteArray("; COMMIT;");
    if (!execute("PRAGMA journal_mode = WAL") || !execute(schema.constData())) {
        failed(tr("The database could not be made"));
        execute("ROLLBACK");
        closeDatabase();
        QFile::remove(draft);
        return false;
    }
    // Closing copies the log into the file and syncs it; the move is then made lasting too.
    closeDatabase();
    const QByteArray name = QFile::encodeName(m_path);
    if (::rename(draftName.constData(), name.constData()) != 0) {
        failed(tr("The file could not be made"));
        QFile::remove(draft);
        return false;
    }
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }

    if (sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        failed(tr("The file could not be opened"));
        closeDatabase();
        return false;
    }
    configure();
    return true;
}

SqliteBackend::Statement& SqliteBackend::statement(std::unique_ptr<Statement>& slot, const char* sql)
{
    if (!slot)
        slot = std::make_unique<Statement>(m_db, sql);
    return *slot;
}

std::optional<QString> SqliteBackend::value(const QString& section, const QString& key)
{
    if (!m_db)
        return std::nullopt;
    Statement& query = statement(m_select, "SELECT value FROM settings WHERE section = ?1 AND key = ?2");
    query.bind(1, section);
    query.bind(2, key);
    std::optional<QString> result;
    if (query.step() == SQLITE_ROW)
        result = query.text(0);
    query.reset();
    return result;
}

void SqliteBackend::readSections(const QStringList& sections, StoreValues& values)
{
    if (!m_db || sections.isEmpty())
        return;
    QByteArray sql("SELECT section, key, value FROM settings WHERE section IN (?");
    for (qsizetype i = 1; i < sections.size(); ++i)
        sql += ",?";
    sql += ")";
    Statement query(m_db, sql.constData());
    for (qsizetype i = 0; i < sections.size(); ++i)
        query.bind(static_cast<int>(i + 1), sections[i]);
    while (query.step() == SQLITE_ROW)
        values.insert(query.text(0), query.text(1), query.text(2));
}

QList<StoredValue> SqliteBackend::readAll()
{
    QList<StoredValue> all;
    if (!m_db)
        return all;
    Statement& query = statement(m_selectAll, "SELECT section, key, value FROM settings ORDER BY section, key");
    while (query.step() == SQLITE_ROW)
        all.append({query.text(0), query.text(1), query.text(2)});
    query.reset();
    return all;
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
    Statement& query = statement(m_upsert, "INSERT INTO settings (section, key, value) VALUES (?1, ?2, ?3) "
                                           "ON CONFLICT (section, key) DO UPDATE SET value = excluded.value");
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
    Statement& query = statement(m_deleteSection, "DELETE FROM settings WHERE section = ?1");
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
    Statement& query = statement(m_deleteAll, "DELETE FROM settings");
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
    // Former contents of the pages live on in the log until they are copied back and the log is
    // emptied; deleted content was overwritten in the new versions.
    if (m_db)
        execute("PRAGMA wal_checkpoint(TRUNCATE)");
}

void SqliteBackend::rollback()
{
    if (m_db && !sqlite3_get_autocommit(m_db))
        execute("ROLLBACK");
}
