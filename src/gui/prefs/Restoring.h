// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Services.h"

#include <QString>

#include <functional>
#include <memory>

namespace BackupReader {
struct Reading;
}

class FolderChecker;
class QWidget;

// Brings the cabinets, shelves and folder-locations back from a backup file, after the access code
// has been typed again. The start-up section (access code, backup folder, preferences) stays this
// machine's.
class Restoring {
public:
    // checker: how the backup's folders are looked for on this machine.
    Restoring(const Services& services, std::shared_ptr<const FolderChecker> checker, QWidget* mainWindow)
        : m_services(services), m_checker(std::move(checker)), m_mainWindow(mainWindow)
    {
    }

    // The file is read off the thread that draws the windows; restored is called once the store
    // holds the backup's cabinets, for the main window to show them anew.
    void restoreFromBackup(std::function<void()> restored);

private:
    bool restoreRead(const QString& path, const BackupReader::Reading& reading);

    Services m_services;
    std::shared_ptr<const FolderChecker> m_checker;
    QWidget* m_mainWindow;
};
