// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/StoreInspection.h"

#include "store/RollbackJournal.h"
#include "store/RowChecksum.h"
#include "store/SqlStatement.h"
#include "store/SqliteConnection.h"
#include "store/SyncedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <utility>

using StoreFile::tr;

namespace {

// How long a file found damaged must stay unchanged before it is taken for damaged: a copy into
// place may pause for longer than the check takes.
constexpr int kSettleMs = 2000;
constexpr int kSettleStepMs = 100;

const QByteArray kDatabaseMark("SQLite format 3", 16);

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString systemError()
{
    return QString::fromLocal8Bit(strerror(errno));
}

} // namespace

StoreInspection::~StoreInspection()
{
    close();
}

void StoreInspection::close()
{
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

sqlite3* StoreInspection::takeConnection()
{
    return std::exchange(m_db, nullptr);
}

StoreInspection::Finding StoreInspection::found(Finding finding, const QString& why)
{
    if (finding != Finding::Sound)
        close();
    m_why = why;
    return finding;
}

StoreInspection::Finding StoreInspection::run()
{
    const QString folder = QFileInfo(m_path).absolutePath();
    const QString wal = m_path + QStringLiteral("-wal");
    const QString shm = m_path + QStringLiteral("-shm");
    const QString journal = m_path + QStringLiteral("-journal");

    // A folder that cannot be looked into is no first start: what it holds is unknown.
    struct stat info {};
    if (::stat(encoded(m_path).constData(), &info) != 0) {
        // Under a file rather than a folder it cannot be made either, which its first change reports.
        if (errno != ENOENT && errno != ENOTDIR)
            return found(Finding::CannotCheck, tr("It could not be read: %1.").arg(systemError()));
        struct stat folderInfo {};
        if (::stat(encoded(folder).constData(), &folderInfo) != 0 && errno != ENOENT && errno != ENOTDIR)
            return found(Finding::CannotCheck, tr("Its folder could not be read: %1.").arg(systemError()));
        return Finding::Sound;
    }
    if (!S_ISREG(info.st_mode))
        return found(Finding::CannotCheck, tr("It is not a file."));
    // SQLite would follow a link there and write wherever it points.
    for (const QString& part : {wal, shm, journal}) {
        struct stat sideInfo {};
        if (::lstat(encoded(part).constData(), &sideInfo) == 0 && !S_ISREG(sideInfo.st_mode))
            return found(Finding::CannotCheck,
                         tr("Beside it, %1 is not a plain file.").arg(QDir::toNativeSeparators(part)));
    }
    // The store holds the access code's hash: a file or folder others may read, and that cannot be
    // made its owner's alone, is not used.
    if (!SyncedFile::tighten(folder, 0700))
        return found(Finding::CannotCheck,
                     tr("Its folder could not be made its owner's alone: %1.").arg(systemError()));
    for (const QString& part : {m_path, wal, shm, journal})
        if (!SyncedFile::tighten(part, 0600))
            return found(
                Finding::CannotCheck,
                tr("%1 could not be made its owner's alone: %2.").arg(QDir::toNativeSeparators(part), systemError()));

    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return found(Finding::CannotCheck, tr("It could not be read: %1.").arg(file.errorString()));
    const QByteArray header = file.read(100);
    const bool readable = file.error() == QFileDevice::NoError;
    file.close();
    if (!readable)
        return found(Finding::CannotCheck, tr("It could not be read: %1.").arg(file.errorString()));
    // Every change would fail: the user hears it now, before anything is shown.
    for (const QString& part : {m_path, folder})
        if (::access(encoded(part).constData(), W_OK) != 0)
            return found(Finding::CannotCheck, tr("It cannot be used now: it is read-only (%1).").arg(systemError()));
    // Made, but nothing was ever written into it.
    if (header.isEmpty())
        return Finding::Sound;

    // The journal of a change that was cut off is checked before SQLite puts its pages back.
    const bool database = header.startsWith(kDatabaseMark);
    if (database) {
        if (const Finding replayed = replayJournal(header); replayed != Finding::Sound)
            return replayed;
    }
    // Its copy is of the database alone unless the journal was put back.
    m_hasJournal = false;

    // A log left beside the file holds changes not yet copied into it (stores made before the
    // rollback journal).
    m_hasWal = QFileInfo::exists(wal);
    const SyncedFile::State before = SyncedFile::stateOf(m_path);
    const SyncedFile::State walBefore = SyncedFile::stateOf(wal);
    Finding finding = Finding::Damaged;
    if (!database) {
        m_why = tr("It is not a database.");
        m_version = 0;
    } else {
        finding = checkOpened();
    }
    // A file that changed while it was looked at is in someone else's hands: no verdict. One that
    // looks damaged may be one still being copied into place: it is damaged only once it has stayed
    // as it was for a while.
    const auto unchanged = [&] {
        return SyncedFile::stateOf(m_path) == before && (!walBefore.present || SyncedFile::stateOf(wal) == walBefore);
    };
    if (!unchanged() || (finding == Finding::Damaged && !stayedStill(unchanged)))
        return found(Finding::CannotCheck, tr("It changed while it was being checked."));
    return found(finding, m_why);
}

StoreInspection::Finding StoreInspection::checkOpened()
{
    if (!SqliteConnection::open(encoded(m_path), m_db)) {
        const int code = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_CANTOPEN;
        m_version = 0;
        return found(SqliteConnection::isDamage(code) ? Finding::Damaged : Finding::CannotCheck,
                     tr("It could not be opened as a database."));
    }
    // Nothing is written into a file that may turn out damaged, not even on closing.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(m_db, StoreFile::kOpeningTimeoutMs);
    const auto damaged = [this](const QString& why) {
        m_version = 0;
        m_why = why;
        return Finding::Damaged;
    };
    const auto trouble = [this, &damaged](int code) {
        if (SqliteConnection::isDamage(code))
            return damaged(tr("Its integrity check failed."));
        m_version = 0;
        m_why = SqliteConnection::isBusy(code) ? tr("Another program is using it.")
                                               : SqliteConnection::ioProblem(m_db, code);
        return Finding::CannotCheck;
    };
    const auto single = [this](const char* sql, qint64& number) {
        SqlStatement query(m_db, sql);
        const int step = query.step();
        if (step == SQLITE_ROW)
            number = QStringView(query.text(0)).toLongLong();
        return step == SQLITE_ROW ? SQLITE_OK : sqlite3_extended_errcode(m_db);
    };

    // Every row's checksum is read on a second connection while this one runs the integrity check:
    // the two passes over the file, and the hashing, take their time side by side. Its answer counts
    // only once the database is known to be ours.
    std::future<int> checksums =
        std::async(std::launch::async, RowChecksum::checkAll, encoded(m_path), StoreFile::kOpeningTimeoutMs);

    {
        SqlStatement check(m_db, "PRAGMA quick_check");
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
            return damaged(tr("Its integrity check failed."));
    }

    // Our files end with their last page; bytes beyond it, or missing, mean damage.
    qint64 pageSize = 0;
    qint64 pageCount = 0;
    for (const auto& [sql, number] : {std::pair{"PRAGMA page_size", &pageSize}, {"PRAGMA page_count", &pageCount}})
        if (const int code = single(sql, *number); code != SQLITE_OK)
            return trouble(code);
    if (!m_hasWal && QFileInfo(m_path).size() != pageSize * pageCount)
        return damaged(tr("Its size does not match its contents."));

    qint64 applicationId = 0;
    qint64 version = 0;
    for (const auto& [sql, number] :
         {std::pair{"PRAGMA application_id", &applicationId}, {"PRAGMA user_version", &version}})
        if (const int code = single(sql, *number); code != SQLITE_OK)
            return trouble(code);
    const QString foreign = tr("It does not hold Orvanta's data.");
    if (applicationId != StoreFile::kApplicationId ||
        (version != StoreFile::kSchemaVersion && version != StoreFile::kUnsummedVersion))
        return damaged(foreign);
    {
        SqlStatement schema(m_db, "SELECT type, name, sql FROM sqlite_schema");
        int objects = 0;
        bool ours = true;
        int step = schema.step();
        for (; step == SQLITE_ROW; step = schema.step()) {
            ++objects;
            ours =
                ours && schema.text(0) == QLatin1String("table") && schema.text(1) == QLatin1String("settings") &&
                schema.text(2) == QLatin1String(version == StoreFile::kSchemaVersion ? StoreFile::kCreateTable
                                                                                     : StoreFile::kCreateUnsummedTable);
        }
        if (step != SQLITE_DONE)
            return trouble(sqlite3_extended_errcode(m_db));
        if (!ours || objects != 1)
            return damaged(foreign);
    }

    // Every row's checksum: SQLite itself keeps none, so a changed bit in a value would pass.
    if (version == StoreFile::kSchemaVersion) {
        const int step = checksums.get();
        if (step == SQLITE_ROW)
            return damaged(tr("A value in it is not as it was stored."));
        if (step != SQLITE_DONE)
            return trouble(step);
    }

    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_busy_timeout(m_db, StoreFile::kBusyTimeoutMs);
    m_version = static_cast<int>(version);
    return Finding::Sound;
}

StoreInspection::Finding StoreInspection::replayJournal(const QByteArray& header)
{
    const int fd = ::open(encoded(m_path + QStringLiteral("-journal")).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return Finding::Sound;
        return found(Finding::CannotCheck, tr("Its journal could not be read: %1.").arg(systemError()));
    }
    QFile file;
    QByteArray journal;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        journal = file.readAll();
    const bool readable = file.error() == QFileDevice::NoError;
    file.close();
    if (!readable)
        return found(Finding::CannotCheck, tr("Its journal could not be read: %1.").arg(file.errorString()));
    m_hasJournal = !journal.isEmpty();
    switch (RollbackJournal::inspect(journal, RollbackJournal::pageSizeOf(header))) {
    case RollbackJournal::State::None:
        return Finding::Sound;
    case RollbackJournal::State::Damaged:
        return found(Finding::Damaged, tr("The journal of a change that did not finish is damaged."));
    case RollbackJournal::State::Cut:
        return found(Finding::Damaged, tr("The journal of a change that did not finish is cut short."));
    case RollbackJournal::State::ToReplay:
        break;
    }
    // SQLite puts the pages back at its first read, before the file is checked as it then stands.
    // Should it then turn out damaged, the files as they were found are what is kept aside.
    QFile database(m_path);
    if (!database.open(QIODevice::ReadOnly))
        return found(Finding::CannotCheck, tr("It could not be read: %1.").arg(database.errorString()));
    m_unplayed = DamagedStore::Unplayed{database.readAll(), journal};
    if (!SqliteConnection::open(encoded(m_path), m_db)) {
        const int code = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_CANTOPEN;
        return found(SqliteConnection::isDamage(code) ? Finding::Damaged : Finding::CannotCheck,
                     tr("It could not be opened as a database."));
    }
    sqlite3_busy_timeout(m_db, StoreFile::kOpeningTimeoutMs);
    int step = SQLITE_ERROR;
    int code = SQLITE_OK;
    {
        SqlStatement schema(m_db, "PRAGMA schema_version");
        step = schema.step();
        code = sqlite3_extended_errcode(m_db);
    }
    const QString problem = SqliteConnection::ioProblem(m_db, code);
    close();
    if (step == SQLITE_ROW)
        return Finding::Sound;
    if (SqliteConnection::isBusy(code))
        return found(Finding::CannotCheck, tr("Another program is using it."));
    if (SqliteConnection::isDamage(code))
        return found(Finding::Damaged, tr("Its integrity check failed."));
    return found(Finding::CannotCheck, problem);
}

bool StoreInspection::stayedStill(const std::function<bool()>& unchanged)
{
    // Looked at again and again: one look cannot tell a finished file from a paused copy.
    for (int waited = 0; waited < kSettleMs; waited += kSettleStepMs) {
        ::usleep(kSettleStepMs * 1000);
        if (!unchanged())
            return false;
    }
    return true;
}
