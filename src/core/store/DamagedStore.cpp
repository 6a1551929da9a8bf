// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/DamagedStore.h"

#include "store/PageSalvage.h"
#include "store/RowChecksum.h"
#include "store/SqlStatement.h"
#include "store/SyncedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>

#include <fcntl.h>
#include <stdio.h>

namespace {

QString walOf(const QString& copy)
{
    return copy + QStringLiteral("-wal");
}

QString journalOf(const QString& copy)
{
    return copy + QStringLiteral(".journal");
}

} // namespace

std::optional<QString> DamagedStore::keepAside(bool hasWal, bool hasJournal, const std::optional<Unplayed>& unplayed)
{
    const QString copy = SyncedFile::uniqueName(m_path + QStringLiteral(".damaged-"),
                                                {QStringLiteral("-wal"), QStringLiteral(".journal")});
    const QString copyWal = walOf(copy);
    const QString copyJournal = journalOf(copy);
    // Each part is written under a draft's name and takes its own only once it is whole, so that a
    // copy cut off half way is never taken for the file as it was (opening clears such a draft).
    const bool withWal = !unplayed && hasWal;
    const bool withJournal = unplayed || hasJournal;
    QHash<QString, QString> drafts;
    for (const QString& part : {copy, copyWal, copyJournal})
        drafts.insert(part, SyncedFile::draftName(part));
    bool kept = unplayed
                    ? SyncedFile::write(drafts[copy], unplayed->database) &&
                          SyncedFile::write(drafts[copyJournal], unplayed->journal)
                    : SyncedFile::copy(m_path, drafts[copy]) &&
                          (!withWal || SyncedFile::copy(m_path + QStringLiteral("-wal"), drafts[copyWal])) &&
                          (!withJournal || SyncedFile::copy(m_path + QStringLiteral("-journal"), drafts[copyJournal]));
    for (const QString& part : {copyWal, copyJournal, copy}) {
        if (kept && (part != copyWal || withWal) && (part != copyJournal || withJournal))
            kept = ::renameat2(AT_FDCWD, QFile::encodeName(drafts[part]).constData(), AT_FDCWD,
                               QFile::encodeName(part).constData(), RENAME_NOREPLACE) == 0;
    }
    if (!kept)
        for (const QString& draft : std::as_const(drafts))
            QFile::remove(draft);
    // The copy's names are lasting only once its folder is synced: until then it is not kept.
    if (!kept || !SyncedFile::syncFolder(QFileInfo(m_path).absolutePath())) {
        dropCopy(copy);
        return std::nullopt;
    }
    return copy;
}

void DamagedStore::dropCopy(const QString& copy)
{
    for (const QString& part : {copy, walOf(copy), copy + QStringLiteral("-shm"), journalOf(copy)})
        QFile::remove(part);
}

DamagedStore::Salvage DamagedStore::salvage(const QString& source)
{
    Salvage salvaged;
    QSet<QString> seen;
    const auto idOf = [](const QByteArray& section, const QByteArray& key) {
        return decodedText(section).toCaseFolded() + QChar(0) + decodedText(key).toCaseFolded();
    };
    bool summed = false;
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(source);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        SqlStatement version(db, "PRAGMA user_version");
        summed = version.step() == SQLITE_ROW && version.text(0).toInt() == StoreFile::kSchemaVersion;
        // A damaged page stops a walk through the table: walking from the other end reaches the
        // rows beyond it.
        for (const char* sql : {"SELECT section, key, value, checksum FROM settings ORDER BY section, key",
                                "SELECT section, key, value, checksum FROM settings ORDER BY section DESC, "
                                "key DESC"}) {
            SqlStatement rows(db, summed ? sql : "SELECT section, key, value FROM settings");
            int step = rows.step();
            for (; step == SQLITE_ROW; step = rows.step()) {
                const StoreFile::Row row{rows.bytes(0).toByteArray(), rows.bytes(1).toByteArray(),
                                         rows.bytes(2).toByteArray()};
                const QString id = idOf(row.section, row.key);
                if (seen.contains(id))
                    continue;
                seen.insert(id);
                if (summed && rows.blob(3) != RowChecksum::of(row.section, row.key, row.value)) {
                    salvaged.lost.insert(decodedText(row.section));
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
    QHash<QString, StoreFile::Row> found;
    QSet<QString> conflicting;
    for (const PageSalvage::Row& row : PageSalvage::rows(file.readAll())) {
        if (row.checksum != RowChecksum::of(row.section, row.key, row.value))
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
            salvaged.lost.insert(decodedText(it->section));
        else
            salvaged.kept.append(*it);
    }
    return salvaged;
}
