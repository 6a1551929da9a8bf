// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/Restoring.h"

#include "access/GuardedActions.h"
#include "exchange/BackupExport.h"
#include "exchange/BackupReader.h"
#include "prefs/BackupFileReading.h"
#include "store/Layout.h"
#include "store/LineBreak.h"
#include "store/SettingsStore.h"
#include "ui/Dialogs.h"
#include "ui/FolderChecks.h"
#include "ui/StoreAlerts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace {

// The title of every dialog the restore shows.
const QString kTitle = QStringLiteral(" Restore Personal Information Backup.");

// For example, counted(1, "shelf", "shelves") gives "1 shelf", and counted(3, ...) gives "3
// shelves".
QString counted(int count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// For example, "2 cabinets, 1 shelf and 0 folder-locations".
QString described(const BackupReader::Contents& contents)
{
    return counted(contents.cabinets, "cabinet", "cabinets") + QStringLiteral(", ") +
           counted(contents.shelves, "shelf", "shelves") + QStringLiteral(" and ") +
           counted(contents.locations, "folder-location", "folder-locations");
}

// Minutes are enough to tell backups apart in the dialogs.
QString dated(const QDateTime& written)
{
    return written.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

} // namespace

void Restoring::restoreFromBackup(std::function<void()> restored)
{
    Dialogs& dialogs = m_services.dialogs;
    SettingsStore& store = m_services.store;
    // The access code must be typed again before the file picker is opened; a refusal ends the
    // restore here.
    if (!GuardedActions(m_services, m_mainWindow).recheckAccess()) {
        dialogs.message(QStringLiteral("Access Denied"), kTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
        return;
    }
    // The folder the backup is written to, as "Backup Now" finds it.
    const QString folder = store.stored(Layout::backupPath()).value_or(QCoreApplication::applicationDirPath());
    // The path is empty when the picker is cancelled, and then nothing happens.
    const QString path =
        dialogs.openFile(kTitle, folder, BackupExport::kFileName, QStringLiteral("Registry files (*.reg)"));
    if (path.isEmpty())
        return;

    // The callback keeps its own copy of this object, together with the path and restored, so it
    // does not depend on the caller still existing when the reading comes back.
    BackupFileReading::read(path, m_mainWindow,
                            [self = *this, path, restored = std::move(restored)](const BackupReader::Reading& reading) {
                                // The copy held by a non-mutable lambda is const, so a fresh copy
                                // runs the non-const restoreRead. restored is called only when the
                                // restore went through.
                                if (Restoring(self).restoreRead(path, reading))
                                    restored();
                            });
}

bool Restoring::restoreRead(const QString& path, const BackupReader::Reading& reading)
{
    Dialogs& dialogs = m_services.dialogs;
    SettingsStore& store = m_services.store;
    if (!reading.backup) {
        const QString where = reading.line > 0 ? QStringLiteral("Line %1: ").arg(reading.line) : QString();
        dialogs.message(QStringLiteral("Orvanta cannot restore from") + kCrLf + QDir::toNativeSeparators(path) + kCrLf +
                            kCrLf + where + reading.error + kCrLf + kCrLf + QStringLiteral("Nothing was changed."),
                        kTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
        return false;
    }
    // The values are copied, because they may be replaced by their moved-home form below.
    QList<StoredValue> values = reading.backup->values;
    // Looked for off the thread that draws the windows: a folder on a share that hangs counts as missing.
    const QSet<QString> here = FolderChecks::foldersThere(m_checker, BackupReader::folders(values));
    // contents counts the cabinets, shelves and folder-locations; found counts how many of those
    // folders are in here.
    const BackupReader::Contents contents = BackupReader::contents(values, here);
    // For example, with found at 1 the text reads "1 of those folders exists".
    QString preview = QStringLiteral("Restore the backup of %1?").arg(dated(reading.backup->written)) + kCrLf + kCrLf +
                      QStringLiteral("It holds %1; %2 of those folders %3 on this machine.")
                          .arg(described(contents))
                          .arg(contents.found)
                          .arg(contents.found == 1 ? QStringLiteral("exists") : QStringLiteral("exist"));
    // The note about values left out is added only when some were.
    if (reading.backup->leftOut > 0)
        preview +=
            kCrLf + kCrLf +
            QStringLiteral("%1 of the file's values are not Orvanta's and are left out.").arg(reading.backup->leftOut);
    preview += kCrLf + kCrLf +
               QStringLiteral("The cabinets, shelves and folder-locations stored now will be replaced. Your "
                              "access code, backup folder and preferences stay as they are.");
    // Any answer but Yes leaves the store untouched.
    if (dialogs.message(preview, kTitle, Dialogs::Buttons::YesNo, Dialogs::Icon::Question) != Dialogs::Answer::Yes)
        return false;

    // A backup made on another machine names folders under another user's home.
    const QString home = QDir::homePath();
    // foreignHome is empty when the backup's folders show no other home prefix. Otherwise the
    // moved paths are checked as well, so the question can say how many would then be found; No
    // keeps the original paths.
    if (const QString foreign = BackupReader::foreignHome(values, home, here); !foreign.isEmpty()) {
        const QList<StoredValue> moved = BackupReader::movedHome(values, foreign, home);
        const QSet<QString> movedHere = FolderChecks::foldersThere(m_checker, BackupReader::folders(moved));
        const Dialogs::Answer answer = dialogs.message(
            QStringLiteral("Most of the backup's folders do not exist on this machine. Their paths begin with %1, and "
                           "your home folder is %2.")
                    .arg(foreign, home) +
                kCrLf + kCrLf +
                QStringLiteral("Put %1 in place of %2? %3 of the %4 folders would then be found.")
                    .arg(home, foreign)
                    .arg(BackupReader::contents(moved, movedHere).found)
                    .arg(contents.locations),
            kTitle, Dialogs::Buttons::YesNo, Dialogs::Icon::Question);
        if (answer == Dialogs::Answer::Yes)
            values = moved;
    }

    // The store as it is now stays at hand, whatever the backup turns out to hold.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    // The copy sits beside the store file, and its name carries the time to the second.
    QString copy = store.filePath() + QStringLiteral(".before-restore-") + stamp;
    // When a copy with that name exists already, "-2", "-3" and so on are appended until a name is
    // free.
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = store.filePath() + QStringLiteral(".before-restore-") + stamp + QStringLiteral("-%1").arg(n);
    // If the copy cannot be made, the restore stops before anything in the store is replaced.
    if (!store.copyAside(copy)) {
        dialogs.message(store.lastError() + kCrLf + kCrLf + QStringLiteral("Nothing was changed."), kTitle,
                        Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
        return false;
    }
    if (BackupReader::replaceCabinets(store, values)) {
        StoreAlerts::reportNotStored(store, dialogs);
        return false;
    }
    // An empty set is passed, because only the totals are shown here, not how many folders were
    // found.
    dialogs.message(QStringLiteral("The backup of %1 has been restored: %2.")
                            .arg(dated(reading.backup->written), described(BackupReader::contents(values, {}))) +
                        kCrLf + kCrLf + QStringLiteral("The data as it was before has been kept as") + kCrLf +
                        QDir::toNativeSeparators(copy),
                    kTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Information);
    // true lets the callback in restoreFromBackup call restored.
    return true;
}
