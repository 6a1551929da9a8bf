// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "browser/CellDrag.h"
#include "browser/CellGrid.h"
#include "ui/Services.h"

#include <QString>

class BrowserCommands;
class CabinetSelector;
class CabinetSnapshot;
class LocationPanel;
class QPoint;
class QWidget;
class ShelfColumn;
struct MainMenus;
struct OperationResult;

// The main window's three views over the cabinets (the cabinet selector, the shelf column and the
// folder-location panel), shown from one snapshot of the store, and what a click, a key or a drag
// on them does.
class Browsing {
public:
    // The window's caption; a folder-location clicked adds its path.
    static const QString kTitle;

    struct Views {
        CabinetSelector* selector;
        ShelfColumn* shelves;
        LocationPanel* locations;
    };

    Browsing(const Services& services, QWidget* window, const Views& views, const MainMenus& menus,
             BrowserCommands& commands)
        : m_services(services), m_window(window), m_views(views), m_menus(menus), m_commands(commands)
    {
    }

    // Shows the active cabinet and shelf anew; no folder-location is active afterwards.
    void reload();
    void showSnapshot(const CabinetSnapshot& snapshot);
    // What an operation left: shown anew, and the folder-location or shelf it names made active
    // where the views show it.
    void showResult(const OperationResult& outcome);

    void pickCabinet(int index);
    void pressShelf(int shelf, Qt::MouseButton button, const QPoint& globalPos);
    void pressLocation(int location, Qt::MouseButton button, const QPoint& globalPos);
    void doubleClickLocation(int location);
    // The keys of the two views: each does what the mouse or the pop-up menu's item does.
    void commandShelf(int shelf, CellGrid::Command command);
    void commandLocation(int location, CellGrid::Command command);
    // F6 and Shift+F6: the top strip, the shelf column and the folder-location panel in turn.
    void cycleFocus(bool backwards);
    // Dragging a cell: a folder-location or a shelf, to be dropped on another cell.
    void startDrag(CellDrag::Kind kind, int number);

private:
    // Marks the folder-location picked up with Ctrl+X, when it is on the shelf shown.
    void showCutMark();
    void showLocationInTitle(int location);
    void openLocation();

    Services m_services;
    QWidget* m_window;
    Views m_views;
    const MainMenus& m_menus;
    BrowserCommands& m_commands;
};
