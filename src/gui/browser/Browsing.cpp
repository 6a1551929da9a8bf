// SPDX-License-Identifier: GPL-3.0-or-later
#include "browser/Browsing.h"

#include "browser/BrowserCommands.h"
#include "browser/CabinetSelector.h"
#include "browser/LocationPanel.h"
#include "browser/MainMenus.h"
#include "browser/ShelfColumn.h"
#include "operations/FolderOpening.h"
#include "operations/OperationResult.h"
#include "store/CabinetModel.h"
#include "ui/Selection.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QLabel>
#include <QMenu>

#include <array>

const QString Browsing::kTitle = QStringLiteral(" Orvanta 1.0");

namespace {

// Where a key opens a cell's pop-up menu: at its middle.
QPoint menuPosition(const QWidget* cell)
{
    return cell->mapToGlobal(cell->rect().center());
}

} // namespace

void Browsing::reload()
{
    const Selection& selection = m_services.selection;
    showSnapshot(CabinetModel(m_services.store).read(selection.activeCabinet, selection.activeShelf));
}

// Clears the active folder-location first, so nothing stays selected from before. Order matters:
// the selector's entries are set before its caption, which copies the combo's current text, and
// the shelf grid's accessible name is copied from that caption after it is set. The cut mark comes
// last, once the titles are in place.
void Browsing::showSnapshot(const CabinetSnapshot& snapshot)
{
    Selection& selection = m_services.selection;
    selection.activeLocation = Selection::kNone;
    const int shelf = selection.activeShelf;
    m_views.selector->showEntries(snapshot, selection.activeCabinet);
    m_views.selector->showCaption();
    m_views.shelves->grid()->setAccessibleName(m_views.selector->caption()->text());
    m_views.shelves->showShelves(snapshot, shelf);
    m_views.shelves->moveArrow(shelf);
    m_views.locations->showCaption(shelf, snapshot.shelfName(shelf));
    m_views.locations->showTitles(snapshot);
    showCutMark();
}

// The mark shows only when the cut slot lies in the active cabinet and shelf. For example, a cut
// at cabinet 1, shelf 3, location 5 while shelf 2 is shown gives setCutMark(0), which clears every
// cell's mark.
void Browsing::showCutMark()
{
    const Selection& selection = m_services.selection;
    const std::optional<LocationSlot>& cut = m_commands.cut().slot();
    const bool here = cut && cut->cabinet == selection.activeCabinet && cut->shelf == selection.activeShelf;
    m_views.locations->grid()->setCutMark(here ? cut->location : 0);
}

// Order matters here: shelf 1 is set before reload so that reload reads shelf 1. pressShelf then
// changes activeShelf, so the folder-location check below is made against the shelf it left
// active.
void Browsing::showResult(const OperationResult& outcome)
{
    Selection& selection = m_services.selection;
    if (outcome.refresh == Refresh::WindowFromShelf1)
        selection.activeShelf = 1;
    if (outcome.refresh != Refresh::None)
        reload();
    if (outcome.shelf && outcome.shelf->cabinet == selection.activeCabinet)
        pressShelf(outcome.shelf->shelf, Qt::LeftButton, QPoint());
    const std::optional<LocationSlot>& active = outcome.active;
    // Only a folder-location on the shelf now shown is pressed. With keyboardFollows, the grid's
    // current cell moves to it first, so the keys stand where the selection is.
    if (active && active->cabinet == selection.activeCabinet && active->shelf == selection.activeShelf) {
        if (outcome.keyboardFollows)
            m_views.locations->grid()->setCurrent(active->location);
        pressLocation(active->location, Qt::LeftButton, QPoint());
    }
    // What the keys stand on may have changed under them (emptied, moved, pasted, undone): the
    // reader hears it anew.
    m_views.shelves->grid()->announceCurrent();
    m_views.locations->grid()->announceCurrent();
}

// An index out of range, such as -1 when typing has left no entry selected, falls back to cabinet
// 0. Each pick starts again at shelf 1.
void Browsing::pickCabinet(int index)
{
    Selection& selection = m_services.selection;
    selection.activeCabinet = index >= 0 && index < CabinetSnapshot::kCabinets ? index : 0;
    selection.activeShelf = 1;
    reload();
}

// The new shelf is stored in the selection before the read, so the snapshot, and reload calls
// after it, show this shelf. globalPos is used only for a right click.
void Browsing::pressShelf(int shelf, Qt::MouseButton button, const QPoint& globalPos)
{
    m_services.selection.activeShelf = shelf;
    const CabinetSnapshot snapshot = CabinetModel(m_services.store).read(m_services.selection.activeCabinet, shelf);
    showSnapshot(snapshot);
    // The shelf just clicked shows its name as stored: nothing at all when it has none.
    m_views.shelves->setShelfText(shelf, snapshot.shelfName(shelf));
    if (button == Qt::RightButton)
        m_menus.shelf->popup(globalPos);
}

// An empty folder-location gives an empty path, so the title ends in " []".
void Browsing::showLocationInTitle(int location)
{
    const Selection& selection = m_services.selection;
    const QString path =
        CabinetModel(m_services.store).locationPath(selection.activeCabinet, selection.activeShelf, location);
    m_views.locations->markLocation(location);
    m_views.locations->grid()->setSelected(location);
    m_window->setWindowTitle(kTitle + QStringLiteral(" [") + path + QStringLiteral("]"));
}

// The active folder-location is set before the menu pops up, so it is already in place when an
// item is chosen.
void Browsing::pressLocation(int location, Qt::MouseButton button, const QPoint& globalPos)
{
    m_services.selection.activeLocation = location;
    showLocationInTitle(location);
    if (button == Qt::RightButton)
        m_menus.location->popup(globalPos);
}

// Same as a left click, then the stored folder is opened through FolderOpening.
void Browsing::doubleClickLocation(int location)
{
    m_services.selection.activeLocation = location;
    showLocationInTitle(location);
    openLocation();
}

// Rename and Remove trigger the menu's actions, so the keys run exactly what the menu runs. Menu
// opens at the shelf label's middle, as a right click there would. Any other command does nothing
// on a shelf.
void Browsing::commandShelf(int shelf, CellGrid::Command command)
{
    if (command == CellGrid::Command::Rename)
        m_menus.renameShelf->trigger();
    else if (command == CellGrid::Command::Remove)
        m_menus.deleteShelf->trigger();
    else if (command == CellGrid::Command::Menu)
        pressShelf(shelf, Qt::RightButton, menuPosition(m_views.shelves->label(shelf)));
}

void Browsing::commandLocation(int location, CellGrid::Command command)
{
    if (command == CellGrid::Command::Open) {
        doubleClickLocation(location);
        return;
    }
    if (command == CellGrid::Command::Menu) {
        pressLocation(location, Qt::RightButton, menuPosition(m_views.locations->label(location)));
        return;
    }
    // As the menu's items are reached: the folder-location is made active first.
    pressLocation(location, Qt::LeftButton, QPoint());
    switch (command) {
    case CellGrid::Command::Rename:
        m_menus.renameLocation->trigger();
        break;
    case CellGrid::Command::Remove:
        m_menus.removeLocation->trigger();
        break;
    case CellGrid::Command::Insert:
        m_menus.newLocation->trigger();
        break;
    // The mark is redrawn here, at once, after the folder-location is remembered.
    case CellGrid::Command::Cut:
        m_commands.cutLocation(location);
        showCutMark();
        break;
    case CellGrid::Command::Paste:
        m_commands.pasteLocation(location);
        break;
    case CellGrid::Command::Terminal:
        m_menus.openTerminal->trigger();
        break;
    case CellGrid::Command::CopyPath:
        m_menus.copyPath->trigger();
        break;
    // Both were handled above; they are listed so the switch names every command.
    case CellGrid::Command::Open:
    case CellGrid::Command::Menu:
        break;
    }
}

// A shelf drag fills the slot's location with 1. That number is unused, but it must lie in range,
// or CellDrag::from would reject the drop. A folder-location drag always comes from the active
// shelf.
void Browsing::startDrag(CellDrag::Kind kind, int number)
{
    const Selection& selection = m_services.selection;
    const bool shelf = kind == CellDrag::Kind::Shelf;
    const CellDrag dragged{kind, {selection.activeCabinet, shelf ? number : selection.activeShelf, shelf ? 1 : number}};
    // An empty folder-location has nothing to move.
    if (!shelf && CabinetModel(m_services.store)
                      .locationPath(dragged.slot.cabinet, dragged.slot.shelf, dragged.slot.location)
                      .isEmpty())
        return;
    // The drag hangs on the label of the cell dragged. exec runs until the drop ends, offering
    // only a move.
    auto* drag = new QDrag(shelf ? m_views.shelves->label(number) : m_views.locations->label(number));
    drag->setMimeData(dragged.toMimeData());
    drag->exec(Qt::MoveAction);
}

void Browsing::openLocation()
{
    const Selection& at = m_services.selection;
    FolderOpening(m_services, m_window)
        .openFolder(CabinetModel(m_services.store).locationPath(at.activeCabinet, at.activeShelf, at.activeLocation));
}

// For example, from the folder-location panel (at 2) forward gives (2+1)%3 = 0, the top strip.
// Backwards adds 2, which steps back one: from the top strip (0), (0+2)%3 = 2.
void Browsing::cycleFocus(bool backwards)
{
    QWidget* top = m_views.selector->comboBox();
    const std::array<QWidget*, 3> regions{top, m_views.shelves->grid(), m_views.locations->grid()};
    QWidget* focus = QApplication::focusWidget();
    // Anything but the two views belongs to the top strip.
    std::size_t at = 0;
    if (focus == regions[1])
        at = 1;
    else if (focus == regions[2])
        at = 2;
    regions[(at + (backwards ? 2 : 1)) % regions.size()]->setFocus(Qt::OtherFocusReason);
}
