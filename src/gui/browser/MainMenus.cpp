// SPDX-License-Identifier: GPL-3.0-or-later
#include "browser/MainMenus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

// Appends the item at the end of the menu and gives it an object name, so each item can be looked
// up by name. The caption is used as written, & mnemonic marker included.
QAction* addItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

// An item that shows the key which does the same where the keys stand (a shelf or a
// folder-location): the key is the view's, so the item only shows it, in the menu bar's menus and in
// the pop-up menus alike.
void showKey(QAction* item, const QKeySequence& key)
{
    // Called after addItem, so the item is already on its menu when its key is set.
    item->setShortcut(key);
    // With the widget context the key only fires while a widget the item is on has focus, here its
    // menu. This keeps F2 and Delete, each set on both a shelf item and a folder-location item,
    // from clashing across the window.
    item->setShortcutContext(Qt::WidgetShortcut);
    // Forces the key to be printed beside the item in pop-up menus as well, where some styles
    // would otherwise leave it out.
    item->setShortcutVisibleInContextMenu(true);
}

// The menu is parented to the window, which then deletes it. It is not put on the bar here: that
// happens once, for all bar menus, at the end of the constructor.
QMenu* addMenu(QWidget* parent, const char* name, const QString& caption)
{
    auto* menu = new QMenu(caption, parent);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

} // namespace

// The bar is drawn inside the window rather than by the platform's own menu bar, so its height is
// part of the window's size (the main window adds menuBar()->sizeHint().height() to the client
// area) and openFirst can open its menus.
MainMenus::MainMenus(QMainWindow* window)
{
    window->menuBar()->setNativeMenuBar(false);

    file = addMenu(window, "mnuFile", QStringLiteral("&File"));
    changeAccessCode = addItem(file, "mnuChangeAccessCode", QStringLiteral("Change Access-Code..."));
    deleteAllInfo = addItem(file, "mnuDeleteAllInfo", QStringLiteral("Delete All Information..."));
    file->addSeparator()->setObjectName(QStringLiteral("mnuSep1"));
    // "Alt+F4" is only part of the caption: no key is set on this item, and the window's key
    // filter handles Alt+F4 itself.
    exit = addItem(file, "mnuExit", QStringLiteral("E&xit (Alt+F4)"));

    cabinet = addMenu(window, "mnuCabinet", QStringLiteral("&Cabinet"));
    setDefault = addItem(cabinet, "mnuSetDefaultCabinet", QStringLiteral("Set As &Default"));
    renameCabinet = addItem(cabinet, "mnuRenameCabinet", QStringLiteral("&Rename..."));
    deleteCabinet = addItem(cabinet, "mnuDeleteCabinet", QStringLiteral("Delete..."));
    cabinet->addSeparator()->setObjectName(QStringLiteral("mnuSepFind"));
    find = addItem(cabinet, "mnuFindLocation", QStringLiteral("&Find Folder-Location..."));
    // Unlike the showKey items, this key keeps the default window context and fires from anywhere
    // in the window.
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    checkAll = addItem(cabinet, "mnuCheckAllFolderLocations", QStringLiteral("&Check All Folder-Locations..."));
    cabinet->addSeparator()->setObjectName(QStringLiteral("mnuSepUndo"));
    undo = addItem(cabinet, "mnuUndo", QStringLiteral("&Undo"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // R is Rename's: Redo takes d, as KDE's own Redo does.
    redo = addItem(cabinet, "mnuRedo", QStringLiteral("Re&do"));
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));

    shelf = addMenu(window, "mnuShelves", QStringLiteral("&Shelf"));
    renameShelf = addItem(shelf, "mnuRenameShelf", QStringLiteral("&Rename..."));
    deleteShelf = addItem(shelf, "mnuDeleteShelf", QStringLiteral("Delete..."));
    shelf->addSeparator()->setObjectName(QStringLiteral("mnuSepBookmarks"));
    importBookmarks = addItem(shelf, "mnuImportBookmarks", QStringLiteral("&Import Desktop Bookmarks..."));
    exportBookmarks = addItem(shelf, "mnuExportBookmarks", QStringLiteral("&Export to Desktop Bookmarks..."));
    showKey(renameShelf, QKeySequence(Qt::Key_F2));
    showKey(deleteShelf, QKeySequence(Qt::Key_Delete));

    // Built like the others but left out of the bar list below, so it only appears where the
    // window pops it up.
    location = addMenu(window, "mnuContext", QStringLiteral("Folder-&Location"));
    newLocation = addItem(location, "mnuNewLocation", QStringLiteral("&New Folder-Location (Shortcut)..."));
    renameLocation = addItem(location, "mnuRenameLocation", QStringLiteral("&Rename Title..."));
    removeLocation = addItem(location, "mnuRemoveFolderLocation", QStringLiteral("Remove..."));
    // Ctrl+N rather than Insert, which a screen reader may keep for itself.
    showKey(newLocation, QKeySequence(Qt::CTRL | Qt::Key_N));
    showKey(renameLocation, QKeySequence(Qt::Key_F2));
    showKey(removeLocation, QKeySequence(Qt::Key_Delete));
    location->addSeparator()->setObjectName(QStringLiteral("mnuSepPath"));
    openTerminal = addItem(location, "mnuOpenInTerminal", QStringLiteral("Open in &Terminal"));
    showKey(openTerminal, QKeySequence(Qt::CTRL | Qt::Key_T));
    copyPath = addItem(location, "mnuCopyPath", QStringLiteral("&Copy Path"));
    showKey(copyPath, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));

    settings = addMenu(window, "mnuSettings", QStringLiteral("S&ettings"));
    backupNow = addItem(settings, "mnuBackupNow", QStringLiteral("Backup &Now..."));
    openBackupFolder = addItem(settings, "mnuOpenBackupFolder", QStringLiteral("&Open Backup Folder"));
    setBackupLocation = addItem(settings, "mnuSetBackupLocation", QStringLiteral("Set Backup &Location..."));
    confirmBackupOnExit = addItem(settings, "mnuConfirmBackupOnExit", QStringLiteral("&Confirm Backup on Exit"));
    settings->addSeparator()->setObjectName(QStringLiteral("mnuSep2"));
    saveWinPosOnExit = addItem(settings, "mnuSaveWinPosOnExit", QStringLiteral("&Save Window Position on Exit"));
    // Added after the menu's own items, past a separator.
    settings->addSeparator()->setObjectName(QStringLiteral("mnuSepRestore"));
    restore = addItem(settings, "mnuRestoreBackup", QStringLiteral("&Restore from Backup..."));
    // Both start checked; the window's load() then sets them from the stored preferences.
    for (QAction* check : {confirmBackupOnExit, saveWinPosOnExit}) {
        check->setCheckable(true);
        check->setChecked(true);
    }

    help = addMenu(window, "mnuHelp", QStringLiteral("Help"));
    guide = addItem(help, "mnuOpenOrvantaGuide", QStringLiteral("Open Orvanta Guide"));
    guide->setShortcut(QKeySequence(Qt::Key_F1));

    // The bar shows the menus in this order. The location menu is left out.
    for (QMenu* menu : {file, cabinet, shelf, settings, help})
        window->menuBar()->addMenu(menu);
}

void MainMenus::openFirst(QMenuBar* bar) const
{
    // Activating the File entry on the bar opens its menu.
    bar->setActiveAction(file->menuAction());
    // Guards constFirst(), which needs a non-empty list. File always gets its items first in the
    // constructor, so the first of them, Change Access-Code, is highlighted.
    if (!file->actions().isEmpty())
        file->setActiveAction(file->actions().constFirst());
}
