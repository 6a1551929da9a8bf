// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Services.h"

#include <QString>

#include <functional>

class QWidget;

// The backup folder and the backup itself.
class BackupCommands {
public:
    // mainWindow: the window whose top-left corner the folder picker takes, and that the file
    // manager's failures are told over.
    BackupCommands(const Services& services, QWidget* mainWindow) : m_services(services), m_mainWindow(mainWindow) {}

    // Asks, then writes everything stored into the backup file in the backup folder (the program's
    // own folder when none is registered). The file is written off the thread that draws the
    // windows, and given up after kGiveUpMs, as on a share that hangs; then is called once the
    // user has been told how it went.
    void backupNow(std::function<void()> then = {});

    static constexpr int kGiveUpMs = 10000;
    // Opens the registered backup folder in the file manager; nothing when none is registered.
    void openBackupFolder();
    // Lets the user choose the backup folder with the folder picker, and stores it.
    void setBackupLocation();
    // Whether a backup folder is registered, asking the user to choose one until one is or the user
    // declines; false then.
    bool checkBackupFolder();
    // The check at every start: a backup folder is registered, or the program ends; it is then
    // opened minimised, and the user is told what a missing taskbar entry means.
    void startUpCheck();

private:
    void openFolder(const QString& folder, bool minimised);

    Services m_services;
    QWidget* m_mainWindow;
};
