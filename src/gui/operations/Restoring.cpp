// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/Restoring.h"

#include "access/GuardedActions.h"
#include "exchange/BackupExport.h"
#include "exchange/BackupReader.h"
#include "operations/BackupFileReading.h"
#include "store/Layout.h"
#include "store/LeftoverSweep.h"
#include "store/LineBreak.h"
#include "store/SettingsStore.h"
#include "store/SyncedFile.h"
#include "ui/Dialogs.h"
#include "ui/FolderChecks.h"
#include "ui/StoreAlerts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QWidget>

namespace {

const QString kTitle = QStringLiteral(" Restore Personal Information Backup.");
// How many copies of the store as it was before a restore stay beside it.
constexpr int kKeptCopies = 3;

// Joins the count with the singular or plural noun: counted(1, "shelf", "shelves") gives "1
// shelf", and counted(0, ...) gives "0 shelves".
QString counted(int count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// Used both by the preview and by the final message, so the two describe the backup the same way,
// for example "2 cabinets, 1 shelf and 5 folder-locations".
QString described(const BackupReader::Contents& contents)
{
    return counted(contents.cabinets, "cabinet", "cabinets") + QStringLiteral(", ") +
           counted(contents.shelves, "shelf", "shelves") + QStringLiteral(" and ") +
           counted(contents.locations, "folder-location", "folder-locations");
}

QString dated(const QDateTime& written)
{
    // hh is the 24-hour hour, so a backup written at 3 pm reads as 15:00.
    return written.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

// The first names, then how many more there are.
QString listed(const QStringList& names, int total)
{
    QString text = names.join(QStringLiteral(", "));
    // total can exceed the names given when only the first few were gathered: names {"A", "B"}
    // with total 5 give "A, B and 3 more".
    if (total > names.size())
        text += QStringLiteral(" and %1 more").arg(total - names.size());
    return text;
}

// What the preview says of the file's check, and of the names and titles that are cut; empty when
// there is nothing to say.
QString warnings(const BackupReader::Backup& backup)
{
    QString text;
    // Each note becomes its own paragraph, with two line breaks ahead of it, so the result can be
    // appended straight after the preview's first paragraph.
    const auto paragraph = [&text](const QString& added) { text += kCrLf + kCrLf + added; };
    switch (backup.checked) {
    case BackupReader::Backup::Checked::Whole:
        break;
    case BackupReader::Backup::Checked::Differs:
        // With no differing names counted, the general sentence is used. Otherwise the first arg
        // fills %1 with the count and the two-string arg fills %2 and %3, so a count of 1 reads "1
        // of its values is not ...".
        paragraph(backup.differing == 0
                      ? QStringLiteral("Its values are not those it was written with: it has been changed or "
                                       "damaged since.")
                      : QStringLiteral("%1 of its values %2 not as it was written with: %3. It has been changed or "
                                       "damaged since.")
                            .arg(backup.differing)
                            .arg(backup.differing == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                                 listed(backup.differingNames, backup.differing)));
        break;
    case BackupReader::Backup::Checked::Unchecked:
        paragraph(QStringLiteral("It carries no check of its values, as a backup of an earlier Orvanta or a "
                                 "registry editor's export does not: whether it is whole cannot be checked."));
        break;
    }
    if (!backup.cut.isEmpty()) {
        QStringList names;
        // At most kNamesShown entries are spelled out; listed then says how many more were cut.
        for (qsizetype i = 0; i < backup.cut.size() && i < BackupReader::kNamesShown; ++i) {
            const BackupReader::Backup::Cut& cut = backup.cut[i];
            names.append(QStringLiteral("%1\\%2 (%3 characters, cut to %4)")
                             .arg(cut.section, cut.key)
                             .arg(cut.length)
                             .arg(cut.kept));
        }
        // For one cut value only %1 exists, and it takes the list. For several, the first arg
        // fills %1 with the count, which leaves %2 as the lowest placeholder for the list.
        paragraph((backup.cut.size() == 1
                       ? QStringLiteral("A name or title is longer than Orvanta keeps it and will be cut: %1.")
                       : QStringLiteral("%1 names and titles are longer than Orvanta keeps them and will be cut: %2.")
                             .arg(backup.cut.size()))
                      .arg(listed(names, static_cast<int>(backup.cut.size()))));
    }
    return text;
}

} // namespace

void Restoring::restoreFromBackup(const OperationDone& done)
{
    const Services& services = m_context.services;
    Dialogs& dialogs = services.dialogs;
    // The access code is asked for again before anything else. Only Refused gets a message; any
    // other result that is not Accepted ends quietly.
    const GuardedActions::Recheck recheck = GuardedActions(services, m_context.window).recheckAccess();
    if (recheck != GuardedActions::Recheck::Accepted) {
        if (recheck == GuardedActions::Recheck::Refused)
            dialogs.message(QStringLiteral("Access Denied"), kTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
        done(Refresh::None);
        return;
    }
    // The folder the backup is written to, as "Backup Now" finds it.
    const QString folder = services.store.stored(Layout::backupPath()).value_or(QCoreApplication::applicationDirPath());
    const QString path =
        dialogs.openFile(kTitle, folder, BackupExport::kFileName, QStringLiteral("Registry files (*.reg)"));
    // An empty path means no file was chosen, so nothing changes.
    if (path.isEmpty()) {
        done(Refresh::None);
        return;
    }

    // self is a copy of this Restoring, context included, and the callback runs on that copy.
    // checkFolders continues the chain once the reading is delivered.
    BackupFileReading::read(path, m_context.window, [self = *this, path, done](const BackupReader::Reading& reading) {
        self.checkFolders(path, reading, done);
    });
}

void Restoring::checkFolders(const QString& path, const BackupReader::Reading& reading, const OperationDone& done) const
{
    // A reading that stopped part way shows its own error alone. A file that could not be read as
    // a backup names the file and, when known, the line.
    if (!reading.backup && reading.incomplete) {
        m_context.services.dialogs.message(reading.error + kCrLf + kCrLf + QStringLiteral("Nothing was changed."),
                                           kTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
        done(Refresh::None);
        return;
    }
    if (!reading.backup) {
        // line is 0 when no line is known, and then no "Line n: " prefix is shown.
        const QString where = reading.line > 0 ? QStringLiteral("Line %1: ").arg(reading.line) : QString();
        m_context.services.dialogs.message(QStringLiteral("Orvanta cannot restore from") + kCrLf +
                                               QDir::toNativeSeparators(path) + kCrLf + kCrLf + where + reading.error +
                                               kCrLf + kCrLf + QStringLiteral("Nothing was changed."),
                                           kTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
        done(Refresh::None);
        return;
    }
    // Looked for off the thread that draws the windows: a folder on a share that hangs counts as missing.
    const BackupReader::Backup backup = *reading.backup;
    FolderChecks::foldersThere(
        m_context.probe, BackupReader::folders(backup.values), m_context.window,
        [self = *this, backup, done](const QSet<QString>& here) { self.preview(backup, here, done); });
}

void Restoring::preview(const BackupReader::Backup& backup, const QSet<QString>& here, const OperationDone& done) const
{
    Dialogs& dialogs = m_context.services.dialogs;
    // Counts the backup's cabinets, shelves and folder-locations, and how many of their folders
    // are in the found set.
    const BackupReader::Contents contents = BackupReader::contents(backup.values, here);
    QString preview = QStringLiteral("Restore the backup of %1?").arg(dated(backup.written)) + kCrLf + kCrLf +
                      QStringLiteral("It holds %1; %2 of those folders %3 on this machine.")
                          .arg(described(contents))
                          .arg(contents.found)
                          .arg(contents.found == 1 ? QStringLiteral("exists") : QStringLiteral("exist"));
    preview += warnings(backup);
    if (backup.leftOut > 0)
        preview += kCrLf + kCrLf +
                   QStringLiteral("%1 of the file's values are not Orvanta's and are left out.").arg(backup.leftOut);
    preview += kCrLf + kCrLf +
               QStringLiteral("The cabinets, shelves and folder-locations stored now will be replaced. Your "
                              "access code, backup folder and preferences stay as they are.");
    // A backup that is not as it was written is restored only when the user says so.
    const bool differs = backup.checked == BackupReader::Backup::Checked::Differs;
    // Differs makes No the default button, so pressing Enter on a changed backup does not restore
    // it. Any answer other than Yes ends with no refresh.
    if (dialogs.message(preview, kTitle, differs ? Dialogs::Buttons::YesNoDefaultNo : Dialogs::Buttons::YesNo,
                        differs ? Dialogs::Icon::Exclamation : Dialogs::Icon::Question) != Dialogs::Answer::Yes) {
        done(Refresh::None);
        return;
    }

    // A backup made on another machine names folders under another user's home.
    const QString home = QDir::homePath();
    // An empty result means no other home was found. The offer is then skipped, with an empty
    // movedHere.
    const QString foreign = BackupReader::foreignHome(backup.values, home, here);
    if (foreign.isEmpty()) {
        offerHome(backup, foreign, {}, contents.locations, done);
        return;
    }
    const QList<StoredValue> moved = BackupReader::movedHome(backup.values, foreign, home);
    // The moved paths are checked too, so the question can say how many folders would be found
    // after the swap.
    FolderChecks::foldersThere(
        m_context.probe, BackupReader::folders(moved), m_context.window,
        [self = *this, backup, foreign, locations = contents.locations, done](const QSet<QString>& movedHere) {
            self.offerHome(backup, foreign, movedHere, locations, done);
        });
}

void Restoring::offerHome(BackupReader::Backup backup, const QString& foreign, const QSet<QString>& movedHere,
                          int locations, const OperationDone& done) const
{
    // Asked only when a foreign home was found; answering No keeps the backup's paths as written.
    if (!foreign.isEmpty()) {
        const QString home = QDir::homePath();
        // Recomputed here from the values, because only the found set was carried through the
        // asynchronous check.
        const QList<StoredValue> moved = BackupReader::movedHome(backup.values, foreign, home);
        const Dialogs::Answer answer = m_context.services.dialogs.message(
            QStringLiteral("Most of the backup's folders do not exist on this machine. Their paths begin with %1, and "
                           "your home folder is %2.")
                    .arg(foreign, home) +
                kCrLf + kCrLf +
                QStringLiteral("Put %1 in place of %2? %3 of the %4 folders would then be found.")
                    .arg(home, foreign)
                    .arg(BackupReader::contents(moved, movedHere).found)
                    .arg(locations),
            kTitle, Dialogs::Buttons::YesNo, Dialogs::Icon::Question);
        // Yes swaps in the moved values. backup is taken by value, so this change stays local to
        // the call.
        if (answer == Dialogs::Answer::Yes)
            backup.values = moved;
    }
    if (!replace(backup)) {
        done(Refresh::None);
        return;
    }
    OperationResult outcome(Refresh::WindowFromShelf1);
    // historyStartsAnew is set only on this path, after the cabinets were replaced.
    outcome.historyStartsAnew = true;
    done(outcome);
}

bool Restoring::replace(const BackupReader::Backup& backup) const
{
    Dialogs& dialogs = m_context.services.dialogs;
    SettingsStore& store = m_context.services.store;
    // The store as it is now stays at hand, whatever the backup turns out to hold.
    const QString copy =
        SyncedFile::uniqueName(store.filePath() + QStringLiteral(".before-restore-"), {QStringLiteral("-journal")});
    if (!store.copyAside(copy)) {
        dialogs.message(store.lastError() + kCrLf + kCrLf + QStringLiteral("Nothing was changed."), kTitle,
                        Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
        return false;
    }
    if (BackupReader::replaceCabinets(store, backup.values)) {
        StoreAlerts::reportNotStored(store, dialogs);
        return false;
    }
    // A copy is made at every restore: the oldest go once a newer restore has held.
    LeftoverSweep::keepNewestCopies(store.filePath(), copy, kKeptCopies);
    // The summary counts the restored values against an empty found set, so only the cabinet,
    // shelf and folder-location counts are used.
    dialogs.message(QStringLiteral("The backup of %1 has been restored: %2.")
                            .arg(dated(backup.written), described(BackupReader::contents(backup.values, {}))) +
                        kCrLf + kCrLf + QStringLiteral("The data as it was before has been kept as") + kCrLf +
                        QDir::toNativeSeparators(copy),
                    kTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Information);
    return true;
}
