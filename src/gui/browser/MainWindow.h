// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "browser/Browsing.h"
#include "browser/MainMenus.h"
#include "ui/Services.h"

#include <QElapsedTimer>
#include <QMainWindow>

#include <memory>

class BrowserCommands;
class CabinetSelector;
class FolderProbe;
class LocationPanel;
class QAction;
class QLabel;
class QMenu;
class QTimer;
class ShelfColumn;
class StoreValues;
class TrayMenu;
struct LocationSlot;
class PreferenceItems;

// The main window: the cabinet selector, the shelf column of the active cabinet and the
// folder-location panel of the active shelf. What the user asks for goes to the window's commands as
// operations; the window shows their result anew from one snapshot of the store.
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
    void setFolderProbe(std::shared_ptr<const FolderProbe> probe);

    int outerHeightTwips() const { return m_outerHeightTwips; }
    void setOuterHeightTwips(int twips);

    // Asks whether to leave; on Yes stores the position if the user wants it kept, collapses to the
    // top strip, and ends the program half a second later.
    void exitAppOnRequest();
    // The session ends (the user logs out): nothing is ever unsaved, so the program ends at once.
    void sessionEnding();
    // Opens the folder of a folder-location of any cabinet as a double-click on it does, for the
    // tray and the shell.
    void openFolderOf(const LocationSlot& slot);

protected:
    // Alt+F4, F6, Shift+F6, F10, Ctrl+Z and Ctrl+Shift+Z for every control of the window, before the
    // control sees it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A close request of the window system.
    void closeEvent(QCloseEvent* event) override;
    // The first showing puts the program's icon in the system tray, where the desktop has one.
    void showEvent(QShowEvent* event) override;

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
    void connectViews();
    void connectMenus();
    void connectLocationMenus();
    void buildTimers();
    void connectTray();
    // The window, or the box over it that is to be answered first, brought up to the user.
    void bringToFront();
    // Ctrl+F: finds a folder-location in any cabinet, then opens its folder, a terminal in it or
    // copies its path, or shows it here.
    void findLocation();
    void showUndoItems();
    // Ctrl+Z, or Ctrl+Shift+Z when forth, that reached target: true when it was taken.
    bool walkHistoryByKey(QWidget* target, bool forth);
    void openHelpFile();

    Services m_services;
    BrowserCommands* m_commands;
    int m_outerHeightTwips = kFullHeight;
    bool m_askingToExit = false;
    bool m_ending = false;
    // Since the last exit request made by Alt+F4: the close the window system makes of the same key
    // press follows it.
    QElapsedTimer m_sinceExitKey;

    QWidget* m_client = nullptr;
    CabinetSelector* m_selector = nullptr;
    ShelfColumn* m_shelves = nullptr;
    LocationPanel* m_locations = nullptr;
    QLabel* m_shelfHint = nullptr;
    QLabel* m_locationHint = nullptr;
    // Made with the window; its icon is made when the window is first shown.
    TrayMenu* m_tray = nullptr;

    QTimer* m_backupCheckTimer = nullptr; // Timer1
    QTimer* m_endTimer = nullptr;         // Timer2
    QTimer* m_hideHintsTimer = nullptr;   // Timer3
    QTimer* m_showHintsTimer = nullptr;   // Timer4

    std::unique_ptr<MainMenus> m_menus;
    std::unique_ptr<PreferenceItems> m_preferences;
    std::unique_ptr<Browsing> m_browsing;
};
