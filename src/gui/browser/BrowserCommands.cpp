// SPDX-License-Identifier: GPL-3.0-or-later
#include "browser/BrowserCommands.h"

#include "browser/CellDrag.h"
#include "folders/FolderProbe.h"
#include "operations/BookmarkExchange.h"
#include "operations/CheckAllActions.h"
#include "operations/Deleting.h"
#include "operations/Moving.h"
#include "operations/PathCommands.h"
#include "operations/Renaming.h"
#include "operations/Restoring.h"
#include "operations/StepNames.h"
#include "operations/StoringFolder.h"
#include "store/CabinetModel.h"
#include "ui/Dialogs.h"
#include "ui/FolderChecks.h"
#include "ui/Selection.h"
#include "ui/StoreAlerts.h"
#include "windows/CheckAllWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

using namespace StepNames;

// Parented to the window, the commands go with it; the runner is a child of this object, and its
// finished signal is relayed as shown.
BrowserCommands::BrowserCommands(const Services& services, QWidget* window, std::function<void()> showAnew)
    : QObject(window), m_services(services), m_window(window), m_showAnew(std::move(showAnew)),
      m_probe(FolderChecks::fileSystem()), m_runner(new OperationRunner(services.store, this))
{
    connect(m_runner, &OperationRunner::finished, this, &BrowserCommands::shown);
}

OperationContext BrowserCommands::context() const
{
    return {m_services, m_probe, m_window, m_showAnew};
}

// Every declined command ends here: a beep, then refused for whoever listens.
void BrowserCommands::refuse()
{
    QApplication::beep();
    Q_EMIT refused();
}

// Immediate operations run at once and return their result; the active cabinet and shelf are
// handed over as the place of the step, and when the runner declines, the user is refused.
void BrowserCommands::run(const QString& name, const OperationRunner::Immediate& operation)
{
    const Selection& at = m_services.selection;
    if (!m_runner->run(name, {at.activeCabinet, at.activeShelf}, operation))
        refuse();
}

// Waiting operations get a done callback instead of returning a result, for work that goes on past
// this call.
void BrowserCommands::start(const QString& name, const OperationRunner::Waiting& operation)
{
    const Selection& at = m_services.selection;
    if (!m_runner->start(name, {at.activeCabinet, at.activeShelf}, operation))
        refuse();
}

void BrowserCommands::setDefaultCabinet(int index)
{
    run(kSetDefault, [this, index] {
        // No selection stands for the first cabinet.
        const int cabinet = index >= 0 && index < CabinetSnapshot::kCabinets ? index : 0;
        // Example: an index of -1 or of kCabinets becomes 0. The selection changes even when
        // saving fails, and the window is never asked to refresh.
        m_services.selection.activeCabinet = cabinet;
        if (!CabinetModel(m_services.store).saveDefaultCabinet(cabinet))
            StoreAlerts::reportNotStored(m_services.store, m_services.dialogs);
        return Refresh::None;
    });
}

void BrowserCommands::renameCabinet()
{
    run(kRenameCabinet, [this] { return Renaming(m_services).renameCabinet(); });
}

void BrowserCommands::deleteCabinet()
{
    run(kDeleteCabinet, [this] { return Deleting(m_services, m_window).deleteCabinet(); });
}

void BrowserCommands::renameShelf()
{
    run(kRenameShelf, [this] { return Renaming(m_services).renameActiveShelf(); });
}

void BrowserCommands::deleteShelf()
{
    // The active shelf is read when the step runs, not when the command is given.
    run(kDeleteShelf,
        [this] { return Deleting(m_services, m_window).deleteActiveShelf(m_services.selection.activeShelf); });
}

void BrowserCommands::importBookmarks()
{
    // The selection is copied, so an import still under way works on the cabinet and shelf that
    // were active when it began.
    const Selection at = m_services.selection;
    start(kImportBookmarks, [this, at](const OperationDone& done) {
        BookmarkExchange(context()).importBookmarks(at.activeCabinet, at.activeShelf, done);
    });
}

void BrowserCommands::exportBookmarks()
{
    // As for the import, the copy keeps the export on the shelf that was active at its start.
    const Selection at = m_services.selection;
    start(kExportBookmarks, [this, at](const OperationDone& done) {
        BookmarkExchange(context()).exportBookmarks(at.activeCabinet, at.activeShelf, done);
    });
}

void BrowserCommands::newLocation()
{
    const Selection& at = m_services.selection;
    const LocationSlot slot{at.activeCabinet, at.activeShelf, at.activeLocation};
    run(kNewLocation, [this, slot] { return StoringFolder(context()).pick(slot); });
}

void BrowserCommands::renameLocation()
{
    run(kRenameTitle, [this] { return Renaming(m_services).renameFolderLocation(); });
}

void BrowserCommands::removeLocation()
{
    run(kRemoveLocation, [this] { return Deleting(m_services, m_window).removeActiveLocation(); });
}

void BrowserCommands::openTerminal()
{
    // Opening a terminal and copying the path do not go through the runner, so they are neither
    // recorded nor refused by it.
    PathCommands(m_services, m_window).openTerminal(activeLocationPath());
}

void BrowserCommands::copyPath()
{
    PathCommands(m_services, m_window).copyPath(activeLocationPath());
}

// An empty path means the folder-location holds no folder, which cutLocation and pasteLocation
// rely on.
QString BrowserCommands::activeLocationPath() const
{
    const Selection& at = m_services.selection;
    return CabinetModel(m_services.store).locationPath(at.activeCabinet, at.activeShelf, at.activeLocation);
}

void BrowserCommands::restoreFromBackup()
{
    // Undone, the restore shows the cabinet it was made from at its first shelf.
    const ChangeHistory::Place place{m_services.selection.activeCabinet, 1};
    // Unlike start, this gives its own place rather than the active shelf.
    const bool started = m_runner->start(
        kRestore, place, [this](const OperationDone& done) { Restoring(context()).restoreFromBackup(done); });
    if (!started)
        refuse();
}

void BrowserCommands::walkHistory(bool forth)
{
    ChangeHistory& history = m_runner->history();
    // While an operation is under way its step is not recorded yet: what would be undone is the step
    // before it, and the operation would then land beside the undo.
    if (m_runner->busy() || (forth ? !history.canRedo() : !history.canUndo())) {
        refuse();
        return;
    }
    switch (forth ? history.redo() : history.undo()) {
    case ChangeHistory::Outcome::Done:
        // What was undone or redone is shown where it was made.
        m_services.selection.activeCabinet = history.place().cabinet;
        m_services.selection.activeShelf = history.place().shelf;
        // The cut mark is dropped, since the step may have changed the slot it names.
        m_cut.reset();
        break;
    case ChangeHistory::Outcome::NotStored:
        StoreAlerts::reportNotStored(m_services.store, m_services.dialogs);
        break;
    case ChangeHistory::Outcome::ChangedSince:
        m_services.dialogs.message(QStringLiteral("The cabinets were changed since, so this change can no longer be "
                                                  "undone or redone."),
                                   forth ? QStringLiteral("Redo") : QStringLiteral("Undo"), Dialogs::Buttons::Ok,
                                   Dialogs::Icon::Exclamation);
        break;
    }
    // The window is refreshed after every outcome, even when nothing was undone or redone.
    Q_EMIT shown(Refresh::Window);
}

void BrowserCommands::checkAll()
{
    // The window lives on this stack frame; the connections below have it as sender and end when
    // it is destroyed after exec returns.
    CheckAllWindow window(m_services, m_probe, m_window);
    // Each change the window asks for is a step of its own; the list is checked anew after it.
    const auto act = [this, &window](const QString& name, const std::function<OperationResult()>& action) {
        run(name, [&] {
            const OperationResult outcome = action();
            // An action whose refresh is None left the list as it was, so no recheck is made then.
            if (outcome.refresh != Refresh::None)
                window.recheck();
            return outcome;
        });
    };
    connect(&window, &CheckAllWindow::pointElsewhereRequested, this,
            [this, &window, act](const StoredLocation& chosen) {
                // The chosen location is copied first, and the action reads only the copy.
                const StoredLocation found = chosen;
                act(CheckAllActions::kPointElsewhere,
                    [&] { return CheckAllActions(context()).pointElsewhere(found, &window); });
            });
    connect(&window, &CheckAllWindow::removeRequested, this, [this, act](const StoredLocation& chosen) {
        const StoredLocation found = chosen;
        act(CheckAllActions::kRemove, [&] { return CheckAllActions(context()).remove(found); });
    });
    m_services.dialogs.exec(window);
}

void BrowserCommands::swapLocation(int location, int neighbour)
{
    const Selection& at = m_services.selection;
    const LocationSlot here{at.activeCabinet, at.activeShelf, location};
    run(kMoveLocation, [this, here, neighbour] {
        // here and the neighbour share the active cabinet and shelf, so a swap moves folders only
        // within the shown shelf.
        return Moving(context(), m_cut).swap(here, {here.cabinet, here.shelf, neighbour});
    });
}

void BrowserCommands::swapShelves(int a, int b)
{
    const Selection& at = m_services.selection;
    const int c = at.activeCabinet;
    const int shown = at.activeShelf;
    // a and b can be any two shelves of the active cabinet, not only the shown one.
    run(kMoveShelf, [this, c, a, b, shown] { return Moving(context(), m_cut).swapShelves(c, a, b, shown); });
}

void BrowserCommands::storeFolder(int s, int l, const QMimeData& mime)
{
    // The shelf and location come from the caller; only the cabinet is the active one.
    const LocationSlot slot{m_services.selection.activeCabinet, s, l};
    // The folder is read from the mime data before this returns; the operation goes on when the
    // folder's check answers.
    start(kStoreFolder,
          [this, slot, &mime](const OperationDone& done) { StoringFolder(context()).store(slot, mime, done); });
}

void BrowserCommands::cutLocation(int location)
{
    const Selection& at = m_services.selection;
    const LocationSlot slot{at.activeCabinet, at.activeShelf, location};
    // An empty folder-location has nothing to move.
    if (CabinetModel(m_services.store).locationPath(slot.cabinet, slot.shelf, slot.location).isEmpty())
        m_cut.reset();
    else
        m_cut.set(slot);
}

void BrowserCommands::pasteLocation(int location)
{
    const Selection& at = m_services.selection;
    const LocationSlot to{at.activeCabinet, at.activeShelf, location};
    const std::optional<LocationSlot>& cut = m_cut.slot();
    // What was cut may have been removed since: then the clipboard's folder is pasted.
    if (cut && CabinetModel(m_services.store).locationPath(cut->cabinet, cut->shelf, cut->location).isEmpty())
        m_cut.reset();
    // With no cut mark the paste takes the clipboard's data, and a clipboard with no data is given
    // as an empty mime data so storeFolder always gets one.
    if (!cut) {
        const QMimeData nothing;
        const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
        storeFolder(to.shelf, to.location, clipboard ? *clipboard : nothing);
        return;
    }
    // Pasting onto the very slot that was cut does nothing.
    if (*cut == to)
        return;
    // Otherwise the cut folder-location is moved to the target as a step of its own.
    run(kMoveLocation, [this, to] { return Moving(context(), m_cut).pasteCut(to); });
}

void BrowserCommands::dropOnLocation(int location, const QMimeData& mime)
{
    const Selection& at = m_services.selection;
    const std::optional<CellDrag> dragged = CellDrag::from(mime);
    // Data that is not a cell drag is taken as a folder dropped from outside and stored at that
    // location of the active shelf.
    if (!dragged) {
        storeFolder(at.activeShelf, location, mime);
        return;
    }
    // A shelf has no place among the folder-locations.
    if (dragged->kind != CellDrag::Kind::Location)
        return;
    const LocationSlot to{at.activeCabinet, at.activeShelf, location};
    // A folder-location dragged from elsewhere trades places with the one it lands on.
    run(kMoveLocation, [this, from = dragged->slot, to] { return Moving(context(), m_cut).swap(from, to); });
}

void BrowserCommands::dropOnShelf(int shelf, const QMimeData& mime)
{
    const std::optional<CellDrag> dragged = CellDrag::from(mime);
    if (!dragged) {
        // A folder dropped on a shelf is stored in that shelf's location 0.
        storeFolder(shelf, 0, mime);
        return;
    }
    if (dragged->kind == CellDrag::Kind::Shelf) {
        swapShelves(dragged->slot.shelf, shelf);
        return;
    }
    // A dragged folder-location is moved to the shelf it lands on, in the active cabinet.
    const int c = m_services.selection.activeCabinet;
    run(kMoveLocation,
        [this, from = dragged->slot, c, shelf] { return Moving(context(), m_cut).moveToShelf(from, c, shelf); });
}
