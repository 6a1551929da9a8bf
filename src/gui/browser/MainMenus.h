// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;

// The main window's menus and the folder-location's pop-up menu: their items, named, with their
// captions, keys and check marks, in the order the menu bar shows them. What each item does is the
// window's to wire.
struct MainMenus {
    explicit MainMenus(QMainWindow* window);
    // As GNOME and KDE do with F10: the first menu opens, on its first item.
    void openFirst(QMenuBar* bar) const;

    QMenu* file;
    QAction* changeAccessCode;
    QAction* deleteAllInfo;
    QAction* exit;

    QMenu* cabinet;
    QAction* setDefault;
    QAction* renameCabinet;
    QAction* deleteCabinet;
    QAction* find;
    QAction* checkAll;
    QAction* undo;
    QAction* redo;

    QMenu* shelf;
    QAction* renameShelf;
    QAction* deleteShelf;
    QAction* importBookmarks;
    QAction* exportBookmarks;

    // Only ever shown as the pop-up menu of a folder-location.
    QMenu* location;
    QAction* newLocation;
    QAction* renameLocation;
    QAction* removeLocation;
    // The keys are the folder-location panel's and the find window's: these items only show them.
    QAction* openTerminal;
    QAction* copyPath;

    QMenu* settings;
    QAction* backupNow;
    QAction* restore;
    QAction* openBackupFolder;
    QAction* setBackupLocation;
    QAction* confirmBackupOnExit;
    QAction* saveWinPosOnExit;

    QMenu* help;
    QAction* guide;
};
