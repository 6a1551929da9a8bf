// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "operations/CutMark.h"
#include "operations/OperationContext.h"
#include "operations/OperationRunner.h"

#include <QObject>

#include <functional>
#include <memory>

class FolderProbe;
class QMimeData;
class QWidget;

// What the main window's menus, keys and drags ask for, as operations on the place the window shows
// when they are asked (its cabinet, shelf and folder-location), run one at a time. What an operation
// leaves is signalled for the window to show.
class BrowserCommands : public QObject {
    Q_OBJECT

public:
    // window: over which the operations' boxes stand; showAnew: shows the window's cabinet and shelf anew.
    BrowserCommands(const Services& services, QWidget* window, std::function<void()> showAnew);

    void setFolderProbe(std::shared_ptr<const FolderProbe> probe) { m_probe = std::move(probe); }
    const ChangeHistory& history() const { return m_runner->history(); }
    const CutMark& cut() const { return m_cut; }

    void setDefaultCabinet(int index);
    void renameCabinet();
    void deleteCabinet();
    void renameShelf();
    void deleteShelf();
    void importBookmarks();
    void exportBookmarks();
    void newLocation();
    void renameLocation();
    void removeLocation();
    // Ctrl+T and Ctrl+Shift+C: a terminal in the folder-location's folder, its path on the clipboard.
    void openTerminal();
    void copyPath();
    void restoreFromBackup();
    // Ctrl+Z when forth is false, Ctrl+Shift+Z when it is true. Refused while an operation is under
    // way, or with nothing to undo or redo.
    void walkHistory(bool forth);
    void checkAll();

    // Alt and an arrow on a folder-location or a shelf.
    void swapLocation(int location, int neighbour);
    void swapShelves(int a, int b);
    // Ctrl+X remembers the folder-location; Ctrl+V moves it here, or stores the clipboard's folder.
    void cutLocation(int location);
    void pasteLocation(int location);
    // The mime data of a drag: a folder-location or a shelf of this window's, or a folder from outside.
    void dropOnLocation(int location, const QMimeData& mime);
    void dropOnShelf(int shelf, const QMimeData& mime);

Q_SIGNALS:
    // An operation is over, or the history walked: what the window shows anew.
    void shown(const OperationResult& outcome);
    // What was asked was refused, with a beep: another operation is under way, or there is nothing
    // to undo or redo.
    void refused();

private:
    OperationContext context() const;
    void refuse();
    // Empty when the active folder-location holds no folder.
    QString activeLocationPath() const;
    // Runs an operation made where the window is now; a second one while one waits is refused.
    void run(const QString& name, const OperationRunner::Immediate& operation);
    void start(const QString& name, const OperationRunner::Waiting& operation);
    // A folder dropped or pasted, into folder-location l of shelf s of the active cabinet; l 0 stands
    // for the shelf's first empty folder-location.
    void storeFolder(int s, int l, const QMimeData& mime);

    Services m_services;
    QWidget* m_window;
    std::function<void()> m_showAnew;
    std::shared_ptr<const FolderProbe> m_probe;
    OperationRunner* m_runner;
    CutMark m_cut;
};
