// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/CabinetModel.h"

#include <QList>
#include <QMenu>
#include <QPointer>

#include <memory>

class FolderChecks;
class FolderProbe;
struct FolderOutcome;
class QIcon;
class SettingsStore;

// The menu of the program's icon in the system tray: the three cabinets as the selector words
// them, each with its named shelves, each with its filled folder-locations by title; then "Show
// Orvanta" and "Find Folder-Location...". It is made anew, from one read of the store, each time it
// opens; the folders are then checked off the drawing thread, and a title whose folder is gone is
// struck through, one whose folder is not reachable set in italics, as the answers come.
class TrayMenu : public QMenu {
    Q_OBJECT

public:
    TrayMenu(SettingsStore& store, std::shared_ptr<const FolderProbe> probe, QWidget* parent);

    void setFolderProbe(std::shared_ptr<const FolderProbe> probe);
    // Reads the store and fills the menu anew; done each time the menu opens.
    void fill();
    // Puts the program's icon, with this menu, in the system tray where the desktop has one; once.
    // A click on the icon asks to show the window.
    void showIcon(const QIcon& icon);

Q_SIGNALS:
    void openRequested(const LocationSlot& slot);
    void showRequested();
    void findRequested();

private:
    void showOutcome(int number, const FolderOutcome& outcome);

    SettingsStore& m_store;
    FolderChecks* m_checks = nullptr;
    // The folder-locations' items, in the order their folders are checked.
    QList<QPointer<QAction>> m_locationItems;
};
