// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "browser/CellDrag.h"
#include "browser/CellGrid.h"
#include "browser/ChangeHistory.h"
#include "browser/Refresh.h"
#include "store/CabinetModel.h"
#include "ui/Services.h"

#include <QElapsedTimer>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class CabinetSelector;
class CabinetSnapshot;
class FolderChecker;
class LocationPanel;
class QAction;
class QLabel;
class QMenu;
class QMimeData;
class QPoint;
class QTimer;
class ShelfColumn;
class StoreValues;
struct Setting;

// The main window: the cabinet selector, the shelf column of the active cabinet and the
// folder-location panel of the active shelf. It turns what the user asks for into operations and
// shows the result anew from one snapshot of the store.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // Sizes in twips: the client area, and the outer heights when everything or only the
    // top strip is shown.
    static constexpr int kClientWidth = 9435;
    static constexpr int kClientHeight = 6525;
    static constexpr int kFullHeight = 7000;
    static constexpr int kCollapsedHeight = 2100;

    explicit MainWindow(const Services& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence, run once before the window is first shown.
    void load();
    // Shows the active cabinet and shelf anew; no folder-location is active afterwards.
    void reload();
    // What looks at the folders of the folder-locations shown and listed; the file system's own
    // answer unless replaced.
    void setFolderChecker(std::shared_ptr<const FolderChecker> checker);

    int outerHeightTwips() const { return m_outerHeightTwips; }
    void setOuterHeightTwips(int twips);

    // Asks whether to leave; on Yes stores the position if the user wants it kept, collapses to the
    // top strip, and ends the program half a second later.
    void exitAppOnRequest();
    // The session ends (the user logs out): nothing is ever unsaved, so the program ends at once.
    void sessionEnding();

protected:
    // Alt+F4, F6 and Shift+F6 for every control of the window, before the control sees it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A close request of the window system.
    void closeEvent(QCloseEvent* event) override;

private Q_SLOTS:
    // Timer1: a second after start, the full height and the backup folder's check.
    void backupCheckTick();
    // Timer2: half a second after the window collapsed on the way out, the end.
    void endTick();
    // Timer3 and Timer4: the hints blink.
    void hideHintsTick();
    void showHintsTick();

private:
    void buildControls();
    void buildMenus();
    void buildTimers();
    void placeWindow(const StoreValues& values);
    void showSnapshot(const CabinetSnapshot& snapshot);
    // Marks the folder-location picked up with Ctrl+X, when it is on the shelf shown.
    void showCutMark();

    void pickCabinet(int index);
    void saveSelectedAsDefault();
    void pressShelf(int shelf, Qt::MouseButton button, const QPoint& globalPos);
    void pressLocation(int location, Qt::MouseButton button, const QPoint& globalPos);
    void doubleClickLocation(int location);
    // The keys of the two views: each does what the mouse or the pop-up menu's item does.
    void commandShelf(int shelf, CellGrid::Command command);
    void commandLocation(int location, CellGrid::Command command);
    // F6 and Shift+F6: the top strip, the shelf column and the folder-location panel in turn.
    void cycleFocus(bool backwards);
    void showLocationInTitle(int location);
    void openLocation();
    // Opens the folder in the file manager; an empty path or a folder that cannot be opened is reported.
    void openFolder(const QString& path);
    // Ctrl+F: finds a folder-location in any cabinet, then opens its folder or shows it here.
    void findLocation();
    void reportFolderNotOpened(const QString& path, int error);
    // A folder dropped or pasted: stored in folder-location l of shelf s of the active cabinet, as
    // the picker would store it; l 0 stands for the shelf's first empty folder-location.
    void storeFolder(int s, int l, const QMimeData& mime);
    // Ctrl+X remembers the folder-location; Ctrl+V moves it here, or stores the clipboard's folder.
    void cutLocation(int location);
    void pasteLocation(int location);
    // Alt and an arrow: the folder-location trades places with its neighbour, and the keyboard follows it.
    void swapLocation(int location, int neighbour);
    // Two folder-locations trade places; the active one is then the one at there.
    void swapSlots(const LocationSlot& here, const LocationSlot& there);
    // Dragging a cell: a folder-location or a shelf is dropped on another cell.
    void startDrag(CellDrag::Kind kind, int number);
    void dropOnLocation(int location, const QMimeData& mime);
    void dropOnShelf(int shelf, const QMimeData& mime);
    // To the first empty folder-location of the active cabinet's shelf.
    void moveToShelf(const LocationSlot& from, int shelf);
    void swapShelves(int a, int b);
    // What Ctrl+X picked up goes where it went: after a swap, or after a move when swapped is false.
    void followCut(const LocationSlot& from, const LocationSlot& to, bool swapped);
    // Asks before a stored folder-location is replaced; true on Yes.
    bool confirmReplacing(int location, const QString& oldTitle, const QString& newTitle);
    void refresh(Refresh refresh);
    // Runs what may change the cabinets; what it changed becomes one step of the history, named for
    // the Cabinet menu's "Undo" and "Redo".
    void undoable(const QString& name, const std::function<void()>& change);
    // Ctrl+Z and Ctrl+Shift+Z: the cabinets as before or after the step, shown where it was made.
    void undoChange();
    void redoChange();
    void showHistoryOutcome(ChangeHistory::Outcome outcome, const QString& title);
    void showUndoItems();
    void restoreFromBackup();
    void setNewFolderLocation();
    void showSettingsWindow();
    void showCheckAllWindow();
    void openHelpFile();
    // The Settings menu's check marks, from the stored preferences.
    void loadExitPreferences();
    // A check item's click: the preference flips, and its mark follows what is stored.
    void flipPreference(const Setting& setting, QAction* item);

    Services m_services;
    std::shared_ptr<const FolderChecker> m_folderChecker;
    int m_outerHeightTwips = kFullHeight;
    bool m_askingToExit = false;
    bool m_ending = false;
    // Since the last exit request made by Alt+F4: the close the window system makes of the same key
    // press follows it.
    QElapsedTimer m_sinceExitKey;
    // The folder-location Ctrl+X picked up, until Ctrl+V moves it.
    std::optional<LocationSlot> m_cut;
    ChangeHistory m_history;
    bool m_recording = false;

    QWidget* m_client = nullptr;
    CabinetSelector* m_selector = nullptr;
    ShelfColumn* m_shelves = nullptr;
    LocationPanel* m_locations = nullptr;
    QLabel* m_shelfHint = nullptr;
    QLabel* m_locationHint = nullptr;

    QTimer* m_backupCheckTimer = nullptr; // Timer1
    QTimer* m_endTimer = nullptr;         // Timer2
    QTimer* m_hideHintsTimer = nullptr;   // Timer3
    QTimer* m_showHintsTimer = nullptr;   // Timer4

    QMenu* m_shelfMenu = nullptr;
    QMenu* m_locationMenu = nullptr;
    QAction* m_renameShelf = nullptr;
    QAction* m_deleteShelf = nullptr;
    QAction* m_newLocation = nullptr;
    QAction* m_renameLocation = nullptr;
    QAction* m_removeLocation = nullptr;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    QAction* m_confirmBackupOnExit = nullptr;
    QAction* m_saveWinPosOnExit = nullptr;
};
