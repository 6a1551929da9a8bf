#pragma once

#include "ui/Services.h"

class QWidget;

// The backup folder and the backup itself.
class BackupCommands {
public:
    // mainWindow: the window whose top-left corner the folder picker takes.
    BackupCommands(const Services& services, QWidget* mainWindow) : m_services(services), m_mainWindow(mainWindow) {}

    // Lets the user choose the backup folder with the folder picker, and stores it.
    void setBackupLocation();

private:
    Services m_services;
    QWidget* m_mainWindow;
};
