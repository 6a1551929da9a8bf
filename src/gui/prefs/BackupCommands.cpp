// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/BackupCommands.h"

#include "exchange/BackupExport.h"
#include "picker/FolderPicker.h"
#include "store/Layout.h"
#include "store/LineBreak.h"
#include "store/SettingsStore.h"
#include "ui/BlockingWork.h"
#include "ui/Dialogs.h"
#include "ui/Launcher.h"
#include "ui/ProgramEnder.h"
#include "ui/StoreAlerts.h"

#include <QCoreApplication>
#include <QWidget>

void BackupCommands::backupNow(std::function<void()> then)
{
    Dialogs& dialogs = m_services.dialogs;
    // stored() gives no value when no path is saved; the program's folder is then used.
    const QString folder =
        m_services.store.stored(Layout::backupPath()).value_or(QCoreApplication::applicationDirPath());
    const Dialogs::Answer answer = dialogs.message(
        QStringLiteral("Save your personal settings as ") + BackupExport::kFileName + QStringLiteral("?") + kCrLf +
            kCrLf + QStringLiteral("(This will overwrite any existing backup file!)"),
        QStringLiteral(" Save Personal Information Backup."), Dialogs::Buttons::YesNo, Dialogs::Icon::Exclamation);
    // Any answer but Yes cancels. then runs on every path, so the caller goes on either way.
    if (answer != Dialogs::Answer::Yes) {
        dialogs.message(QStringLiteral("Backup action cancelled by user."), QStringLiteral(" Orvanta 1.0"),
                        Dialogs::Buttons::Ok, Dialogs::Icon::Information);
        if (then)
            then();
        return;
    }
    // Taken from the store here, as of the moment the user said yes; only the file is written
    // off this thread.
    const BackupExport::Export exported = BackupExport::text(m_services.store);
    // Joined as it always was, even after a folder that ends with the separator.
    const QString file = folder + QLatin1Char('/') + BackupExport::kFileName;
    // The worker returns an error text or nothing on success. The outer optional is empty when no
    // answer came within kGiveUpMs, and the message then reports the timeout in whole seconds, for
    // example 2500 ms as "2 seconds". The handler captures dialogs and then, not this.
    BlockingWork::run<std::optional<QString>>(
        m_mainWindow, kGiveUpMs, [exported, file] { return BackupExport::write(exported, file); },
        [dialogs = &dialogs, then = std::move(then)](const std::optional<std::optional<QString>>& written) {
            // An error, or no answer at all.
            if (!written || *written)
                dialogs->messageWithDetails(
                    QStringLiteral("An error occured while trying to export Orvanta registry settings."),
                    QStringLiteral("Registry Export Error "), Dialogs::Buttons::Ok, Dialogs::Icon::Exclamation,
                    written ? **written
                            : QStringLiteral("The file gave no answer within %1 seconds.").arg(kGiveUpMs / 1000));
            if (then)
                then();
        });
}

void BackupCommands::openFolder(const QString& folder, bool minimised)
{
    Dialogs* dialogs = &m_services.dialogs;
    // Minimised opens without taking focus, as used at start-up. Errors come back through the
    // callback, which puts the error number in the title.
    m_services.launcher.openFolder(
        folder, minimised ? Launcher::WindowState::MinimizedWithoutFocus : Launcher::WindowState::NormalWithFocus,
        m_mainWindow, [dialogs](int error) {
            dialogs->message(QStringLiteral("There was an error while trying to open the Backup Folder. Please click "
                                            "the ''Set Backup Location'' button to select a new Backup folder."),
                             QStringLiteral("Backup Folder Not Found #%1").arg(error), Dialogs::Buttons::Ok,
                             Dialogs::Icon::Exclamation);
        });
}

void BackupCommands::openBackupFolder()
{
    // read() gives an empty string when no path is stored; then nothing opens and no message is
    // shown.
    const QString folder = m_services.store.read(Layout::backupPath());
    if (!folder.isEmpty())
        openFolder(folder, false);
}

void BackupCommands::setBackupLocation()
{
    // None stored: the picker starts in the program's own folder.
    const Setting backupPath = Layout::backupPath();
    const QString start = m_services.store.stored(backupPath).value_or(QCoreApplication::applicationDirPath());
    FolderPicker picker(FolderPicker::Mode::BackupFolder, start, m_services.dialogs, m_mainWindow);
    // The picker opens at the main window's position.
    picker.move(m_mainWindow->pos());
    m_services.dialogs.exec(picker);
    // A choice exists only when the store button was pressed; Close leaves the stored path
    // unchanged. A failed save is reported, and the old value stays.
    if (const std::optional<FolderPicker::Choice> choice = picker.choice()) {
        if (!m_services.store.save(backupPath, choice->path))
            StoreAlerts::reportNotStored(m_services.store, m_services.dialogs);
    }
}

bool BackupCommands::checkBackupFolder()
{
    Dialogs& dialogs = m_services.dialogs;
    // The store is reread on each pass, so closing the picker without a choice asks again. The
    // loop ends only when a path is stored or the user declines.
    while (m_services.store.read(Layout::backupPath()).isEmpty()) {
        const Dialogs::Answer answer = dialogs.message(
            QStringLiteral("Orvanta did not find any default data-backup location. Would you like to "
                           "choose a new Backup-Folder now (recommended)?"),
            QStringLiteral("Backup Folder Information Not Found."), Dialogs::Buttons::YesNo, Dialogs::Icon::Question);
        if (answer != Dialogs::Answer::Yes) {
            dialogs.message(QStringLiteral("Orvanta cannot continue until you select a Data Backup-Folder.") + kCrLf +
                                QStringLiteral("To select the Default Data Backup Folder, choose ''Set Backup "
                                               "Location'' from the Settings menu."),
                            QStringLiteral("Orvanta 1.0"), Dialogs::Buttons::Ok, Dialogs::Icon::Information);
            // false makes startUpCheck end the program.
            return false;
        }
        setBackupLocation();
    }
    return true;
}

void BackupCommands::startUpCheck()
{
    if (!checkBackupFolder()) {
        m_services.ender.endProgram();
        return;
    }
    // The folder opens minimised; the message that follows tells the user to look for it in the
    // taskbar as a validity check.
    openFolder(m_services.store.read(Layout::backupPath()), true);
    m_services.dialogs.message(
        QStringLiteral("If you cannot see the Default Backup Folder - appearing minimized in the Windows taskbar, then "
                       "it indicates that your Backup Folder path is invalid.") +
            kCrLf + kCrLf +
            QStringLiteral("(To check the validity of your Backup Folder, you can always choose ''Set Backup "
                           "Location...'' from the Settings menu)."),
        QStringLiteral("Orvanta 1.0 - Backup Folder Validity Check"), Dialogs::Buttons::Ok, Dialogs::Icon::Exclamation);
}
