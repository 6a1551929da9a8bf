#include "prefs/BackupCommands.h"

#include "picker/FolderPicker.h"
#include "store/Layout.h"
#include "store/SettingsStore.h"
#include "ui/Dialogs.h"
#include "ui/StoreAlerts.h"

#include <QCoreApplication>
#include <QWidget>

void BackupCommands::setBackupLocation()
{
    // None stored: the picker starts in the program's own folder.
    const Setting backupPath = Layout::backupPath();
    const QString start = m_services.store.stored(backupPath).value_or(QCoreApplication::applicationDirPath());
    FolderPicker picker(FolderPicker::Mode::BackupFolder, start, m_services.dialogs, m_mainWindow);
    picker.move(m_mainWindow->pos());
    m_services.dialogs.exec(picker);
    if (const std::optional<FolderPicker::Choice> choice = picker.choice()) {
        if (!m_services.store.save(backupPath, choice->path))
            StoreAlerts::reportNotStored(m_services.store, m_services.dialogs);
    }
}
