// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SqliteBackend.h"

#include "store/PageSalvage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <sodium.h>
#include <sqlite3.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <future>
#include <iterator>

namespace {

// What makes a database ours: its application id ("ORVN"), its version, and its one table.
// Version 1 had no checksums; it is given them at its first opening.
constexpr int kApplicationId = 0x4F52564E;
constexpr int kSchemaVersion = 2;
constexpr int kUnsummedVersion = 1;
constexpr const char* kCreateTable =
    "CREATE TABLE settings (section TEXT NOT NULL COLLATE NOCASE, key TEXT NOT NULL COLLATE NOCASE, value TEXT NOT "
    "NULL, checksum BLOB NOT NULL, PRIMARY KEY (section, key)) WITHOUT ROWID";
constexpr const char* kCreateUnsummedTable =
    "CREATE TABLE settings (section TEXT NOT NULL COLLATE NOCASE, key TEXT NOT NULL COLLATE NOCASE, value TEXT NOT "
    "NULL, PRIMARY KEY (section, key)) WITHOUT ROWID";
// A row and its checksum in one statement; a key stored before keeps its own spelling, and its
// checksum is made over that.
constexpr const char* kUpsert =
    "INSERT INTO settings (section, key, value, checksum) VALUES (?1, ?2, ?3, orvanta_checksum(?1, ?2, ?3)) "
    "ON CONFLICT (section, key) DO UPDATE SET value = excluded.value, "
    "checksum = orvanta_checksum(section, key, excluded.value)";
constexpr int kChecksumBytes = 16;
// How long a change waits for another connection to let go of the file.
constexpr int kBusyTimeoutMs = 1000;
// How long opening waits for a file another program holds before it gives up.
constexpr int kOpeningTimeoutMs = 3000;
// How long a file found damaged must stay unchanged before it is taken for damaged: a copy into
// place may pause for longer than the check takes.
constexpr int kSettleMs = 2000;
constexpr int kSettleStepMs = 100;
// The rollback journal's header and records, as SQLite writes them.
constexpr unsigned char kJournalMagic[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr qint64 kJournalHeaderBytes = 28;
// Added to the name of a copy while it is being made.
constexpr const char* kPartialCopy = ".partial";

QString tr(const char* text)
{
    return QCoreApplication::translate("SettingsStore", text);
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// Stored text as it was given. QString::fromUtf8 drops a U+FEFF at the start, which in a value is a
// character of its own, not a byte-order mark.
QString decoded(QByteArrayView utf8)
{
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

// BLAKE2b with a 16-byte output and no key, set up once: a row's checksum starts from a copy of it.
const crypto_generichash_state& freshState()
{
    static const crypto_generichash_state state = [] {
        crypto_generichash_state made;
        crypto_generichash_init(&made, nullptr, 0, kChecksumBytes);
        return made;
    }();
    return state;
}

void checksumInto(unsigned char* sum, QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    const qsizetype size = section.size() + key.size() + value.size() + 2;
    // Opening checks every row: most rows fit a buffer on the stack and are hashed in one pass.
    char small[512];
    QByteArray large;
    char* input = small;
    if (size > qsizetype(sizeof small)) {
        large.resize(size);
        input = large.data();
    }
    char* at = input;
    const QByteArrayView parts[] = {section, key, value};
    for (std::size_t i = 0; i < std::size(parts); ++i) {
        if (i > 0)
            *at++ = '\0';
        if (!parts[i].isEmpty())
            at = std::copy(parts[i].begin(), parts[i].end(), at);
    }
    crypto_generichash_state state = freshState();
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(input),
                              static_cast<unsigned long long>(size));
    crypto_generichash_final(&state, sum, kChecksumBytes);
}

// The checksum as SQL sees it, so that a row and its checksum are written by one statement from
// the very bytes that are stored.
void checksumFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const auto bytes = [&](int i) {
        return QByteArrayView(reinterpret_cast<const char*>(sqlite3_value_text(arguments[i])),
                              sqlite3_value_bytes(arguments[i]));
    };
    unsigned char sum[kChecksumBytes];
    checksumInto(sum, bytes(0), bytes(1), bytes(2));
    sqlite3_result_blob(context, sum, kChecksumBytes, SQLITE_TRANSIENT);
}

// Whether a row's checksum (the fourth argument) is the one its section, key and value give: one
// answer per row, with no checksum made for SQL to compare.
void checksumHoldsFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const auto bytes = [&](int i) {
        return QByteArrayView(reinterpret_cast<const char*>(sqlite3_value_text(arguments[i])),
                              sqlite3_value_bytes(arguments[i]));
    };
    unsigned char sum[kChecksumBytes];
    checksumInto(sum, bytes(0), bytes(1), bytes(2));
    const bool holds = sqlite3_value_type(arguments[3]) == SQLITE_BLOB &&
                       sqlite3_value_bytes(arguments[3]) == kChecksumBytes &&
                       std::memcmp(sqlite3_value_blob(arguments[3]), sum, kChecksumBytes) == 0;
    sqlite3_result_int(context, holds ? 1 : 0);
}

// Every row's checksum, read on a connection of its own, so that it runs beside the integrity check
// of the first: SQLITE_DONE when every one holds, SQLITE_ROW at the first that does not, otherwise
// the error. The connection only reads.
int checkChecksums(const QByteArray& path)
{
    sqlite3* db = nullptr;
    int code = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kOpeningTimeoutMs);
        sqlite3_create_function_v2(db, "orvanta_checksum_holds", 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   &checksumHoldsFunction, nullptr, nullptr, nullptr);
        sqlite3_stmt* rows = nullptr;
        code = sqlite3_prepare_v2(
            db, "SELECT 1 FROM settings WHERE NOT orvanta_checksum_holds(section, key, value, checksum) LIMIT 1", -1,
            &rows, nullptr);
        if (code == SQLITE_OK)
            code = sqlite3_step(rows);
        if (code != SQLITE_ROW && code != SQLITE_DONE)
            code = sqlite3_extended_errcode(db);
        sqlite3_finalize(rows);
    } else if (db) {
        code = sqlite3_extended_errcode(db);
    }
    sqlite3_close(db);
    return code;
}

// Which file a path is and how it stood, to tell whether it changed while it was looked at.
struct FileState {
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedNs = 0;
    bool operator==(const FileState&) const = default;
};

FileState fileState(const QString& path)
{
    struct stat info {};
    if (::lstat(encoded(path).constData(), &info) != 0)
        return {};
    return {true, info.st_dev, info.st_ino, info.st_size,
            static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// Only the owner may look into the folder and the files: they hold the access code's hash.
void tighten(const QString& path, mode_t mode)
{
    struct stat info {};
    const QByteArray name = encoded(path);
    if (::lstat(name.constData(), &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 07777) != mode &&
        (S_ISDIR(info.st_mode) || S_ISREG(info.st_mode)))
        ::chmod(name.constData(), (info.st_mode & 07777) & mode);
}

// Makes the folder and any missing parent, each for the owner alone from the moment it exists.
bool makeFolder(const QString& folder)
{
    const QStringList parts = QDir::cleanPath(folder).split(QLatin1Char('/'));
    QString path;
    for (const QString& part : parts) {
        if (part.isEmpty() && path.isEmpty()) {
            path = QStringLiteral("/");
            continue;
        }
        path += (path.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + part;
        if (::mkdir(encoded(path).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return QFileInfo(folder).isDir();
}

// A database being made, with the files SQLite keeps beside it while it is made.
void removeDraft(const QString& draft)
{
    for (const char* part : {"", "-journal", "-wal", "-shm"})
        QFile::remove(draft + QLatin1String(part));
}

void syncFolder(const QString& folder)
{
    const int dir = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// A byte-for-byte copy that is on the disk when this returns; the copy is its owner's alone.
bool copySynced(const QString& from, const QString& to)
{
    const int in = ::open(encoded(from).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return false;
    const int out = ::open(encoded(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool done = true;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            done = got == 0;
            break;
        }
        for (ssize_t written = 0; done && written < got;) {
            const ssize_t put = ::write(out, buffer + written, static_cast<size_t>(got - written));
            if (put < 0 && errno == EINTR)
                continue;
            done = put > 0;
            written += put;
        }
        if (!done)
            break;
    }
    done = done && ::fsync(out) == 0;
    done = ::close(out) == 0 && done;
    ::close(in);
    if (!done)
        ::unlink(encoded(to).constData());
    return done;
}

// A new file of these bytes, its owner's alone, on the disk when this returns.
bool writeSynced(const QString& to, const QByteArray& bytes)
{
    const int out = ::open(encoded(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0)
        return false;
    bool done = true;
    for (qsizetype written = 0; done && written < bytes.size();) {
        const ssize_t put = ::write(out, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (put < 0 && errno == EINTR)
            continue;
        done = put > 0;
        written += put;
    }
    done = done && ::fsync(out) == 0;
    done = ::close(out) == 0 && done;
    if (!done)
        ::unlink(encoded(to).constData());
    return done;
}

enum class Finding { Sound, Damaged, CannotCheck };

// What an error of SQLite's that is no damage means, in the system's own words where it gave any:
// a full disk is no file that "could not be read".
QString ioProblem(sqlite3* db, int code)
{
    const int system = db ? sqlite3_system_errno(db) : 0;
    if (system == ENOSPC || system == EDQUOT || system == EROFS || system == EFBIG)
        return tr("It could not be written: %1.").arg(QString::fromLocal8Bit(strerror(system)));
    if (system != 0)
        return tr("It could not be read: %1.").arg(QString::fromLocal8Bit(strerror(system)));
    return tr("It could not be read: %1.").arg(QString::fromUtf8(sqlite3_errstr(code)));
}

quint32 bigEndian32(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

// What the rollback journal beside a store says of its last change.
enum class Journal {
    None,     // nothing to put back: no journal, an empty one, or one the change never got to use
    ToReplay, // a whole record of the pages the change was overwriting: SQLite puts them back
    Damaged,  // a record that does not hold its own checksums
    Cut       // a record shorter than its header says
};

// Reads the journal as SQLite would replay it. The records a header counts were synced before the
// first page of the database was overwritten, so each of them is whole unless the file was damaged
// afterwards; SQLite would stop at the first bad one and leave the change half undone.
Journal readJournal(const QByteArray& journal, qint64 databasePageSize)
{
    if (journal.isEmpty())
        return Journal::None;
    if (journal.size() < kJournalHeaderBytes)
        return Journal::Cut;
    bool replay = false;
    for (qint64 at = 0; at < journal.size();) {
        if (journal.size() - at < kJournalHeaderBytes)
            return Journal::Cut;
        const char* header = journal.constData() + at;
        // A header's mark and count are written only once its records are synced: before that,
        // nothing it holds has touched the database.
        if (std::all_of(header, header + 12, [](char c) { return c == 0; }))
            break;
        if (!std::equal(std::begin(kJournalMagic), std::end(kJournalMagic),
                        reinterpret_cast<const unsigned char*>(header)))
            return Journal::Damaged;
        const quint32 records = bigEndian32(header + 8);
        const quint32 sumStart = bigEndian32(header + 12);
        const qint64 sectorSize = bigEndian32(header + 20);
        const qint64 pageSize = bigEndian32(header + 24);
        if (sectorSize < 512 || sectorSize > 65536 || (sectorSize & (sectorSize - 1)) != 0 ||
            pageSize != databasePageSize || records == 0xFFFFFFFF)
            return Journal::Damaged;
        // A change killed before its journal was synced has not touched the database.
        if (records == 0)
            break;
        const qint64 recordSize = pageSize + 8;
        qint64 record = at + sectorSize;
        for (quint32 r = 0; r < records; ++r, record += recordSize) {
            if (journal.size() < record + recordSize)
                return Journal::Cut;
            const char* data = journal.constData() + record + 4;
            quint32 sum = sumStart;
            for (qint64 i = pageSize - 200; i > 0; i -= 200)
                sum += static_cast<unsigned char>(data[i]);
            if (bigEndian32(journal.constData() + record) == 0 || bigEndian32(data + pageSize) != sum)
                return Journal::Damaged;
        }
        replay = true;
        at = (record + sectorSize - 1) / sectorSize * sectorSize;
    }
    return replay ? Journal::ToReplay : Journal::None;
}

// Whether a copy before a restore under its final name, with no draft name, was cut off while SQLite
// made it: its journal is there and says the copy was empty when its one change began, so opening
// the copy would roll it back to nothing; or the copy beside its journal is empty still. A copy
// without such a journal is whole and stays; a journal whose copy is gone is of nothing.
bool isCutOffCopy(const QByteArray& copy, const QByteArray& journal)
{
    struct stat copyInfo {};
    if (::lstat(copy.constData(), &copyInfo) != 0) {
        if (errno != ENOENT)
            return false;
    } else if (!S_ISREG(copyInfo.st_mode) || copyInfo.st_uid != ::geteuid()) {
        return false;
    }
    const int fd = ::open(journal.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat journalInfo {};
    std::array<char, 20> header{};
    const bool read = ::fstat(fd, &journalInfo) == 0 && S_ISREG(journalInfo.st_mode) &&
                      journalInfo.st_uid == ::geteuid() &&
                      ::read(fd, header.data(), header.size()) == static_cast<ssize_t>(header.size());
    ::close(fd);
    if (S_ISREG(journalInfo.st_mode) && journalInfo.st_uid == ::geteuid() && copyInfo.st_size == 0)
        return true;
    // The header's page count at 16: how large the copy was before its change.
    return read &&
           std::equal(std::begin(kJournalMagic), std::end(kJournalMagic),
                      reinterpret_cast<const unsigned char*>(header.data())) &&
           bigEndian32(header.data() + 16) == 0;
}

// What an SQLite error means for a file being checked: only what SQLite calls corrupt is damage.
Finding findingOf(int code)
{
    switch (code & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
        return Finding::Damaged;
    default:
        return Finding::CannotCheck;
    }
}

} // namespace

struct SqliteBackend::Check {
    Finding finding = Finding::Sound;
    QString why;
    int version = kSchemaVersion;
};

class SqliteBackend::Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        m_result = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_stmt != nullptr; }
    // The code of the last step, or of the preparation when it failed.
    int result() const { return m_result; }
    void bind(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, const QByteArray& utf8)
    {
        sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
    int step()
    {
        if (m_stmt)
            m_result = sqlite3_step(m_stmt);
        return m_result == SQLITE_OK ? SQLITE_MISUSE : m_result;
    }
    QString text(int column) const { return decoded(bytes(column)); }
    // The column's bytes as text, or as they are; valid until the next step.
    QByteArrayView bytes(int column) const
    {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QByteArrayView(data, sqlite3_column_bytes(m_stmt, column));
    }
    QByteArrayView blob(int column) const
    {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return QByteArrayView(data, sqlite3_column_bytes(m_stmt, column));
    }
    void reset()
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_result = SQLITE_OK;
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
    m_sectionReads.clear();
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

QByteArray SqliteBackend::checksum(QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    QByteArray sum(kChecksumBytes, '\0');
    checksumInto(reinterpret_cast<unsigned char*>(sum.data()), section, key, value);
    return sum;
}

SqliteBackend::Opening SqliteBackend::open()
{
    if (sodium_init() < 0)
        return {Opening::State::CannotCheck, tr("Its checksums cannot be computed."), {}, 0, {}};
    const QString folder = QFileInfo(m_path).absolutePath();
    const QString wal = m_path + QStringLiteral("-wal");
    const QString shm = m_path + QStringLiteral("-shm");
    const QString journal = m_path + QStringLiteral("-journal");
    const auto cannotCheck = [](const QString& why) { return Opening{Opening::State::CannotCheck, why, {}, 0, {}}; };

    clearLeftovers();

    // A folder that cannot be looked into is no first start: what it holds is unknown.
    struct stat info {};
    if (::stat(encoded(m_path).constData(), &info) != 0) {
        // Under a file rather than a folder it cannot be made either, which its first change reports.
        if (errno != ENOENT && errno != ENOTDIR)
            return cannotCheck(tr("It could not be read: %1.").arg(QString::fromLocal8Bit(strerror(errno))));
        struct stat folderInfo {};
        if (::stat(encoded(folder).constData(), &folderInfo) != 0 && errno != ENOENT && errno != ENOTDIR)
            return cannotCheck(tr("Its folder could not be read: %1.").arg(QString::fromLocal8Bit(strerror(errno))));
        return {};
    }
    if (!S_ISREG(info.st_mode))
        return cannotCheck(tr("It is not a file."));
    // SQLite would follow a link there and write wherever it points.
    for (const QString& part : {wal, shm, journal}) {
        struct stat sideInfo {};
        if (::lstat(encoded(part).constData(), &sideInfo) == 0 && !S_ISREG(sideInfo.st_mode))
            return cannotCheck(tr("Beside it, %1 is not a plain file.").arg(native(part)));
    }
    tighten(folder, 0700);
    for (const QString& part : {m_path, wal, shm, journal})
        tighten(part, 0600);

    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return cannotCheck(tr("It could not be read: %1.").arg(file.errorString()));
    const QByteArray header = file.read(100);
    const bool readable = file.error() == QFileDevice::NoError;
    file.close();
    if (!readable)
        return cannotCheck(tr("It could not be read: %1.").arg(file.errorString()));
    // Every change would fail: the user hears it now, before anything is shown.
    for (const QString& part : {m_path, folder})
        if (::access(encoded(part).constData(), W_OK) != 0)
            return cannotCheck(
                tr("It cannot be used now: it is read-only (%1).").arg(QString::fromLocal8Bit(strerror(errno))));
    // Made, but nothing was ever written into it.
    if (header.isEmpty())
        return {};

    // The journal of a change that was cut off is checked before SQLite puts its pages back.
    bool hasJournal = false;
    if (header.startsWith(QByteArray("SQLite format 3", 16))) {
        const Check replayed = replayJournal(header, hasJournal);
        if (replayed.finding == Finding::CannotCheck)
            return cannotCheck(replayed.why);
        if (replayed.finding == Finding::Damaged)
            return setAside(replayed.why, false, hasJournal);
    }

    // A log left beside the file holds changes not yet copied into it (stores made before the
    // rollback journal).
    const bool hasWal = QFileInfo::exists(wal);
    const FileState before = fileState(m_path);
    const FileState walBefore = fileState(wal);
    Check check;
    if (!header.startsWith(QByteArray("SQLite format 3", 16)))
        check = {Finding::Damaged, tr("It is not a database."), 0};
    else
        check = checkOpened(hasWal);
    // A file that changed while it was looked at is in someone else's hands: no verdict. One that
    // looks damaged may be one still being copied into place: it is damaged only once it has stayed
    // as it was for a while.
    const auto unchanged = [&] {
        return fileState(m_path) == before && (!walBefore.present || fileState(wal) == walBefore);
    };
    if (!unchanged() || (check.finding == Finding::Damaged && !stayedStill(unchanged))) {
        closeDatabase();
        return cannotCheck(tr("It changed while it was being checked."));
    }
    switch (check.finding) {
    case Finding::Sound:
        break;
    case Finding::CannotCheck:
        closeDatabase();
        return cannotCheck(check.why);
    case Finding::Damaged:
        return setAside(check.why, hasWal, false);
    }
    if (!useJournal()) {
        const QString why = ioProblem(m_db, sqlite3_extended_errcode(m_db));
        closeDatabase();
        return cannotCheck(why);
    }
    if (check.version == kUnsummedVersion && !migrate()) {
        const QString why = tr("Its checksums could not be added: %1.").arg(m_error);
        closeDatabase();
        return cannotCheck(why);
    }
    return {};
}

SqliteBackend::Check SqliteBackend::checkOpened(bool hasWal)
{
    if (!openConnection(encoded(m_path))) {
        const int code = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_CANTOPEN;
        return {findingOf(code), tr("It could not be opened as a database."), 0};
    }
    // Nothing is written into a file that may turn out damaged, not even on closing.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(m_db, kOpeningTimeoutMs);
    const auto trouble = [this](int code) -> Check {
        if (findingOf(code) == Finding::Damaged)
            return {Finding::Damaged, tr("Its integrity check failed."), 0};
        if ((code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED)
            return {Finding::CannotCheck, tr("Another program is using it."), 0};
        return {Finding::CannotCheck, ioProblem(m_db, code), 0};
    };
    const auto single = [this](const char* sql, qint64& number) {
        Statement query(m_db, sql);
        const int step = query.step();
        if (step == SQLITE_ROW)
            number = QStringView(query.text(0)).toLongLong();
        return step == SQLITE_ROW ? SQLITE_OK : sqlite3_extended_errcode(m_db);
    };

    // Every row's checksum is read on a second connection while this one runs the integrity check:
    // the two passes over the file, and the hashing, take their time side by side. Its answer counts
    // only once the database is known to be ours.
    std::future<int> checksums = std::async(std::launch::async, checkChecksums, encoded(m_path));

    {
        Statement check(m_db, "PRAGMA quick_check");
        int rows = 0;
        bool ok = true;
        int step = check.step();
        for (; step == SQLITE_ROW; step = check.step()) {
            ++rows;
            ok = ok && check.text(0) == QLatin1String("ok");
        }
        if (step != SQLITE_DONE)
            return trouble(sqlite3_extended_errcode(m_db));
        if (!ok || rows != 1)
            return {Finding::Damaged, tr("Its integrity check failed."), 0};
    }

    // Our files end with their last page; bytes beyond it, or missing, mean damage.
    qint64 pageSize = 0;
    qint64 pageCount = 0;
    for (const auto& [sql, number] : {std::pair{"PRAGMA page_size", &pageSize}, {"PRAGMA page_count", &pageCount}})
        if (const int code = single(sql, *number); code != SQLITE_OK)
            return trouble(code);
    if (!hasWal && QFileInfo(m_path).size() != pageSize * pageCount)
        return {Finding::Damaged, tr("Its size does not match its contents."), 0};

    qint64 applicationId = 0;
    qint64 version = 0;
    for (const auto& [sql, number] :
         {std::pair{"PRAGMA application_id", &applicationId}, {"PRAGMA user_version", &version}})
        if (const int code = single(sql, *number); code != SQLITE_OK)
            return trouble(code);
    const Check foreign{Finding::Damaged, tr("It does not hold Orvanta's data."), 0};
    if (applicationId != kApplicationId || (version != kSchemaVersion && version != kUnsummedVersion))
        return foreign;
    {
        Statement schema(m_db, "SELECT type, name, sql FROM sqlite_schema");
        int objects = 0;
        bool ours = true;
        int step = schema.step();
        for (; step == SQLITE_ROW; step = schema.step()) {
            ++objects;
            ours = ours && schema.text(0) == QLatin1String("table") && schema.text(1) == QLatin1String("settings") &&
                   schema.text(2) == QLatin1String(version == kSchemaVersion ? kCreateTable : kCreateUnsummedTable);
        }
        if (step != SQLITE_DONE)
            return trouble(sqlite3_extended_errcode(m_db));
        if (!ours || objects != 1)
            return foreign;
    }

    // Every row's checksum: SQLite itself keeps none, so a changed bit in a value would pass.
    if (version == kSchemaVersion) {
        const int step = checksums.get();
        if (step == SQLITE_ROW)
            return {Finding::Damaged, tr("A value in it is not as it was stored."), 0};
        if (step != SQLITE_DONE)
            return trouble(step);
    }

    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    return {Finding::Sound, {}, static_cast<int>(version)};
}

SqliteBackend::Opening SqliteBackend::setAside(const QString& damage, bool hasWal, bool hasJournal)
{
    closeDatabase();
    const QString folder = QFileInfo(m_path).absolutePath();
    const QString wal = m_path + QStringLiteral("-wal");
    const QString shm = m_path + QStringLiteral("-shm");
    const FileState checked = fileState(m_path);

    // The damaged file is kept, byte for byte and on the disk, before anything else happens.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString copy = m_path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(copy) || QFileInfo::exists(copy + QStringLiteral("-wal")) ||
                    QFileInfo::exists(copy + QStringLiteral(".journal"));
         ++n)
        copy = m_path + QStringLiteral(".damaged-") + stamp + QStringLiteral("-%1").arg(n);
    const QString copyWal = copy + QStringLiteral("-wal");
    // Not named as SQLite names a journal: SQLite would play it back into the copy.
    const QString copyJournal = copy + QStringLiteral(".journal");
    // Each part is written under a draft's name and takes its own only once it is whole, so that a
    // copy cut off half way is never taken for the file as it was (opening clears such a draft).
    const auto draft = [](const QString& part) { return part + QLatin1String(kPartialCopy); };
    const auto dropCopy = [&] {
        for (const QString& part : {copy, copyWal, copy + QStringLiteral("-shm"), copyJournal}) {
            QFile::remove(part);
            QFile::remove(draft(part));
        }
    };
    const bool withWal = !m_replayed && hasWal;
    const bool withJournal = m_replayed || hasJournal;
    bool kept = m_replayed
                    ? writeSynced(draft(copy), m_unplayedDatabase) && writeSynced(draft(copyJournal), m_unplayedJournal)
                    : copySynced(m_path, draft(copy)) && (!withWal || copySynced(wal, draft(copyWal))) &&
                          (!withJournal || copySynced(m_path + QStringLiteral("-journal"), draft(copyJournal)));
    for (const QString& part : {copyWal, copyJournal, copy}) {
        if (kept && (part != copyWal || withWal) && (part != copyJournal || withJournal))
            kept = ::renameat2(AT_FDCWD, encoded(draft(part)).constData(), AT_FDCWD, encoded(part).constData(),
                               RENAME_NOREPLACE) == 0;
    }
    if (!kept) {
        dropCopy();
        return {Opening::State::CannotCheck,
                damage + QLatin1Char(' ') + tr("It could not be copied aside, so it was left as it is."),
                {},
                0,
                {}};
    }
    syncFolder(folder);

    // What can still be read, and whose checksum holds, is carried over; the copy is only read. A
    // file whose journal was put back is read as it now stands: its copy holds the change half made.
    const Salvage salvaged = salvage(m_replayed ? m_path : copy);
    QFile::remove(copy + QStringLiteral("-shm"));

    // Only a file that is still the one checked is replaced.
    if (fileState(m_path) != checked) {
        dropCopy();
        return {Opening::State::CannotCheck, tr("It changed while it was being checked."), {}, 0, {}};
    }
    if (!create(salvaged.kept)) {
        return {Opening::State::CannotCheck,
                damage + QLatin1Char(' ') + tr("A new file could not be made in its place: %1").arg(m_error),
                copy,
                0,
                {}};
    }
    QStringList lostSections(salvaged.lost.begin(), salvaged.lost.end());
    lostSections.sort(Qt::CaseInsensitive);
    return {Opening::State::Damaged, damage, copy, static_cast<int>(salvaged.kept.size()), lostSections,
            salvaged.unread};
}

SqliteBackend::Salvage SqliteBackend::salvage(const QString& source)
{
    Salvage salvaged;
    QSet<QString> seen;
    const auto idOf = [](const QByteArray& section, const QByteArray& key) {
        return decoded(section).toCaseFolded() + QChar(0) + decoded(key).toCaseFolded();
    };
    bool summed = false;
    sqlite3* db = nullptr;
    const QByteArray name = encoded(source);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        Statement version(db, "PRAGMA user_version");
        summed = version.step() == SQLITE_ROW && version.text(0).toInt() == kSchemaVersion;
        // A damaged page stops a walk through the table: walking from the other end reaches the
        // rows beyond it.
        for (const char* sql : {"SELECT section, key, value, checksum FROM settings ORDER BY section, key",
                                "SELECT section, key, value, checksum FROM settings ORDER BY section DESC, "
                                "key DESC"}) {
            Statement rows(db, summed ? sql : "SELECT section, key, value FROM settings");
            int step = rows.step();
            for (; step == SQLITE_ROW; step = rows.step()) {
                const Row row{rows.bytes(0).toByteArray(), rows.bytes(1).toByteArray(), rows.bytes(2).toByteArray()};
                const QString id = idOf(row.section, row.key);
                if (seen.contains(id))
                    continue;
                seen.insert(id);
                if (summed && rows.blob(3) != checksum(row.section, row.key, row.value)) {
                    salvaged.lost.insert(decoded(row.section));
                    continue;
                }
                salvaged.kept.append(row);
            }
            salvaged.unread = salvaged.unread || (rows.ok() && step != SQLITE_DONE);
            if (!summed)
                break;
        }
    }
    sqlite3_close(db);

    // The pages the walks did not reach, read one by one: a file cut short keeps the rows of every
    // page that is there. Only a row whose checksum holds counts, and a key found with two
    // different values on pages the walks missed is not guessed at.
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return salvaged;
    QHash<QString, Row> found;
    QSet<QString> conflicting;
    for (const PageSalvage::Row& row : PageSalvage::rows(file.readAll())) {
        if (row.checksum != checksum(row.section, row.key, row.value))
            continue;
        const QString id = idOf(row.section, row.key);
        if (seen.contains(id))
            continue;
        const auto known = found.constFind(id);
        if (known == found.cend())
            found.insert(id, {row.section, row.key, row.value});
        else if (known->value != row.value)
            conflicting.insert(id);
    }
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        if (conflicting.contains(it.key()))
            salvaged.lost.insert(decoded(it->section));
        else
            salvaged.kept.append(*it);
    }
    return salvaged;
}

bool SqliteBackend::openConnection(const QByteArray& name)
{
    // One thread uses a connection: SQLite need not lock around each call.
    if (sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return false;
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_create_function_v2(m_db, "orvanta_checksum", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               &checksumFunction, nullptr, nullptr, nullptr);
    configure();
    return true;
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

bool SqliteBackend::useJournal()
{
    // Every change is made in the database file itself, its former pages kept in a journal that is
    // synced before the file is touched and emptied (and synced) once the change is whole: what is
    // committed is in the file the checksums protect, and a journal found later belongs to a
    // change that never finished. A store made with a write-ahead log is moved over to it here,
    // the log copied in first.
    Statement mode(m_db, "PRAGMA journal_mode = TRUNCATE");
    return mode.step() == SQLITE_ROW && mode.text(0) == QLatin1String("truncate");
}

SqliteBackend::Check SqliteBackend::replayJournal(const QByteArray& header, bool& hasJournal)
{
    const QByteArray journalName = encoded(m_path + QStringLiteral("-journal"));
    const int fd = ::open(journalName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return {};
        return {Finding::CannotCheck,
                tr("Its journal could not be read: %1.").arg(QString::fromLocal8Bit(strerror(errno))), 0};
    }
    QFile file;
    QByteArray journal;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        journal = file.readAll();
    const bool readable = file.error() == QFileDevice::NoError;
    file.close();
    if (!readable)
        return {Finding::CannotCheck, tr("Its journal could not be read: %1.").arg(file.errorString()), 0};
    hasJournal = !journal.isEmpty();
    // The page size as the file's header gives it: 1 stands for 65536.
    const qint64 sizeField =
        (qint64(static_cast<unsigned char>(header.at(16))) << 8) | static_cast<unsigned char>(header.at(17));
    switch (readJournal(journal, sizeField == 1 ? 65536 : sizeField)) {
    case Journal::None:
        return {};
    case Journal::Damaged:
        return {Finding::Damaged, tr("The journal of a change that did not finish is damaged."), 0};
    case Journal::Cut:
        return {Finding::Damaged, tr("The journal of a change that did not finish is cut short."), 0};
    case Journal::ToReplay:
        break;
    }
    // SQLite puts the pages back at its first read, before the file is checked as it then stands.
    // Should it then turn out damaged, the files as they were found are what is kept aside.
    QFile found(m_path);
    if (!found.open(QIODevice::ReadOnly))
        return {Finding::CannotCheck, tr("It could not be read: %1.").arg(found.errorString()), 0};
    m_unplayedDatabase = found.readAll();
    m_unplayedJournal = journal;
    m_replayed = true;
    if (!openConnection(encoded(m_path)))
        return {findingOf(m_db ? sqlite3_extended_errcode(m_db) : SQLITE_CANTOPEN),
                tr("It could not be opened as a database."), 0};
    sqlite3_busy_timeout(m_db, kOpeningTimeoutMs);
    int step = SQLITE_ERROR;
    int code = SQLITE_OK;
    {
        Statement schema(m_db, "PRAGMA schema_version");
        step = schema.step();
        code = sqlite3_extended_errcode(m_db);
    }
    const QString problem = ioProblem(m_db, code);
    closeDatabase();
    if (step == SQLITE_ROW)
        return {};
    if ((code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED)
        return {Finding::CannotCheck, tr("Another program is using it."), 0};
    if (findingOf(code) == Finding::Damaged)
        return {Finding::Damaged, tr("Its integrity check failed."), 0};
    return {Finding::CannotCheck, problem, 0};
}

bool SqliteBackend::stayedStill(const std::function<bool()>& unchanged)
{
    // Looked at again and again: one look cannot tell a finished file from a paused copy.
    for (int waited = 0; waited < kSettleMs; waited += kSettleStepMs) {
        ::usleep(kSettleStepMs * 1000);
        if (!unchanged())
            return false;
    }
    return true;
}

bool SqliteBackend::migrate()
{
    // The rows move through a table in memory into the table with checksums, all in one transaction.
    if (!execute("BEGIN IMMEDIATE"))
        return failed(tr("The file could not be written"));
    const QByteArray steps = QByteArray("CREATE TEMP TABLE unsummed AS SELECT section, key, value FROM settings; "
                                        "DROP TABLE settings; ") +
                             kCreateTable +
                             QByteArray("; INSERT INTO settings (section, key, value, checksum) SELECT section, key, "
                                        "value, orvanta_checksum(section, key, value) FROM unsummed; "
                                        "DROP TABLE unsummed; PRAGMA user_version = ") +
                             QByteArray::number(kSchemaVersion);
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
    if (!makeFolder(folder))
        return failed(tr("The folder could not be made"));

    // The database is made whole under another name and then moved into place, so that a crash while
    // it is made leaves no half-made file where the store is looked for.
    const QString draft = m_path + QStringLiteral(".new");
    removeDraft(draft);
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
    const QByteArray schema = QByteArray("BEGIN IMMEDIATE; ") + kCreateTable +
                              QByteArray("; PRAGMA application_id = ") + QByteArray::number(kApplicationId) +
                              QByteArray("; PRAGMA user_version = ") + QByteArray::number(kSchemaVersion) +
                              QByteArray(";");
    if (!useJournal() || !execute(schema.constData()))
        return abandon(tr("The database could not be made"));
    for (const Row& row : rows) {
        Statement& query = statement(m_upsert, kUpsert);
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
    syncFolder(folder);

    if (!openConnection(encoded(m_path)) || !useJournal()) {
        failed(tr("The file could not be opened"));
        closeDatabase();
        return false;
    }
    return true;
}

SqliteBackend::Statement& SqliteBackend::statement(std::unique_ptr<Statement>& slot, const char* sql)
{
    if (!slot)
        slot = std::make_unique<Statement>(m_db, sql);
    return *slot;
}

bool SqliteBackend::value(const QString& section, const QString& key, std::optional<QString>& value)
{
    value.reset();
    if (!m_db)
        return true;
    Statement& query = statement(m_select, "SELECT value FROM settings WHERE section = ?1 AND key = ?2");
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
    const QStringList& sections, const char* orderBy,
    const std::function<void(const QString& section, const QString& key, const QString& value)>& take)
{
    if (!m_db || sections.isEmpty())
        return true;
    QByteArray sql("SELECT section, key, value FROM settings WHERE section IN (?");
    for (qsizetype i = 1; i < sections.size(); ++i)
        sql += ",?";
    sql += ")";
    sql += orderBy;
    // A shelf's read is made at every click: its statement is kept, as are those of other counts.
    Statement& query = statement(m_sectionReads[sql], sql.constData());
    for (qsizetype i = 0; i < sections.size(); ++i)
        query.bind(static_cast<int>(i + 1), sections[i]);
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
    return readRowsIn(sections, "", [&values](const QString& section, const QString& key, const QString& value) {
        values.insert(section, key, value);
    });
}

bool SqliteBackend::readAll(QList<StoredValue>& values)
{
    if (!m_db)
        return true;
    Statement& query = statement(m_selectAll, "SELECT section, key, value FROM settings ORDER BY section, key");
    int step = query.step();
    for (; step == SQLITE_ROW; step = query.step())
        values.append({query.text(0), query.text(1), query.text(2)});
    query.reset();
    return step == SQLITE_DONE || readFailed();
}

bool SqliteBackend::readAllIn(const QStringList& sections, QList<StoredValue>& values)
{
    return readRowsIn(sections, " ORDER BY section, key",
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
    Statement& query = statement(m_upsert, kUpsert);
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
    const QByteArray draft = encoded(copyPath + QLatin1String(kPartialCopy));
    const auto drop = [&] {
        ::unlink(draft.constData());
        ::unlink((draft + "-journal").constData());
        return notCopied();
    };
    const int made = ::open(draft.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (made < 0)
        return notCopied();
    ::close(made);
    Statement vacuum(m_db, "VACUUM INTO ?1");
    vacuum.bind(1, draft);
    if (vacuum.step() != SQLITE_DONE)
        return drop();
    const int copy = ::open(draft.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    const bool synced = copy >= 0 && ::fsync(copy) == 0;
    if (copy >= 0)
        ::close(copy);
    if (!synced || ::renameat2(AT_FDCWD, draft.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0)
        return drop();
    syncFolder(QFileInfo(copyPath).absolutePath());
    return true;
}

void SqliteBackend::clearLeftovers()
{
    // What a start killed while making the store left behind.
    removeDraft(m_path + QStringLiteral(".new"));

    // The folder is read once and each name compared as bytes: decoding every name and matching it
    // against patterns cost the start more than the rest of the opening.
    const QFileInfo store(m_path);
    const QByteArray folder = encoded(store.absolutePath()) + '/';
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const QByteArray beforeRestore = encoded(store.fileName()) + ".before-restore-";
    const QByteArray damaged = encoded(store.fileName()) + ".damaged-";
    const QByteArrayView partial(kPartialCopy);
    const QByteArrayView journalEnd("-journal");
    const auto named = [](QByteArrayView name, QByteArrayView start, QByteArrayView end) {
        return name.size() >= start.size() + end.size() && name.startsWith(start) && name.endsWith(end);
    };
    QList<QByteArray> journals;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (entry->d_type == DT_DIR)
            continue;
        // Copies before a restore, with the journal SQLite keeps beside them, and copies of a damaged
        // file, that a kill cut off before they were whole.
        if (named(name, beforeRestore, partial) || named(name, damaged, partial) ||
            (named(name, beforeRestore, journalEnd) && name.chopped(journalEnd.size()).endsWith(partial)))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        else if (named(name, beforeRestore, journalEnd))
            journals.append(folder + name.toByteArray());
    }
    ::closedir(dir);

    // A copy before a restore made under its final name and cut off half way: SQLite's journal beside
    // it says the copy was empty when the copy began. The copy goes first: a kill between the two then
    // leaves a journal of nothing, not a copy that looks whole.
    for (const QByteArray& journal : std::as_const(journals)) {
        const QByteArray copy = journal.chopped(journalEnd.size());
        if (!isCutOffCopy(copy, journal))
            continue;
        if (::unlink(copy.constData()) == 0 || errno == ENOENT)
            ::unlink(journal.constData());
    }
}

void SqliteBackend::rollback()
{
    if (m_db && !sqlite3_get_autocommit(m_db))
        execute("ROLLBACK");
}
