// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/Deleting.h"

#include "access/GuardedActions.h"
#include "store/CabinetModel.h"
#include "store/LineBreak.h"
#include "ui/ConfirmByCode.h"
#include "ui/Dialogs.h"
#include "ui/Selection.h"
#include "ui/StoreAlerts.h"

namespace {

// Shared by the yes/no question and the typed confirmation, so both boxes carry the same title.
const QString kDeleteCabinetTitle = QStringLiteral("Delete Current Cabinet");
const QString kCannotBeUndone = QStringLiteral("(This could not be undone).");

} // namespace

// The order matters: access is checked again first, then the question, then the typed code, and
// only then the store. Any refusal on the way returns Refresh::None with the store untouched.
Refresh Deleting::deleteCabinet()
{
    Dialogs& dialogs = m_services.dialogs;
    const GuardedActions::Recheck recheck = GuardedActions(m_services, m_window).recheckAccess();
    // Once the access check reports that the program ended, no box is shown and nothing is stored.
    if (recheck == GuardedActions::Recheck::ProgramEnded)
        return Refresh::None;
    if (recheck == GuardedActions::Recheck::Refused) {
        dialogs.message(QStringLiteral("Access Denied"), QStringLiteral("Reset Current Cabinet"), Dialogs::Buttons::Ok,
                        Dialogs::Icon::Critical);
        return Refresh::None;
    }
    // activeCabinet counts from 0, so the text adds 1: cabinet 0 is asked about as "Cabinet 1".
    const int c = m_services.selection.activeCabinet;
    const Dialogs::Answer answer = dialogs.message(
        QStringLiteral("This will permanently delete Cabinet %1's Shelves & their Folder-Locations. Proceed?")
            .arg(c + 1),
        kDeleteCabinetTitle, Dialogs::Buttons::YesNo, Dialogs::Icon::Exclamation);
    // The || stops at the first refusal. The typed-code box appears only after Yes, and a No or a
    // failed code returns before anything is deleted.
    if (answer != Dialogs::Answer::Yes || !ConfirmByCode::confirm(dialogs, kDeleteCabinetTitle))
        return Refresh::None;
    if (!CabinetModel(m_services.store).deleteCabinet(c))
        StoreAlerts::reportNotStored(m_services.store, dialogs);
    // WindowFromShelf1 sends the window back to shelf 1, since the shelves it showed were deleted.
    // It is returned even when the delete failed and was reported.
    return Refresh::WindowFromShelf1;
}

// shelf is shown as given, with no +1 as for the cabinet. The cabinet is the one active in the
// selection when the question is answered.
Refresh Deleting::deleteActiveShelf(int shelf)
{
    const Dialogs::Answer answer = m_services.dialogs.message(
        QStringLiteral("Permanently delete Shlef %1 and all its Folder-Locations?").arg(shelf) + kCrLf + kCrLf +
            kCannotBeUndone,
        QStringLiteral(" Delete Shelf %1").arg(shelf), Dialogs::Buttons::YesNo, Dialogs::Icon::Exclamation);
    if (answer != Dialogs::Answer::Yes)
        return Refresh::None;
    if (!CabinetModel(m_services.store).deleteShelf(m_services.selection.activeCabinet, shelf))
        StoreAlerts::reportNotStored(m_services.store, m_services.dialogs);
    return Refresh::Window;
}

Refresh Deleting::removeActiveLocation()
{
    const Selection& selection = m_services.selection;
    const Dialogs::Answer answer = m_services.dialogs.message(
        QStringLiteral("Are you sure you wish to delete this memorized Folder-Location?") + kCrLf + kCrLf +
            kCannotBeUndone,
        QStringLiteral("Confirm Location Delete:"), Dialogs::Buttons::YesNo, Dialogs::Icon::Exclamation);
    if (answer != Dialogs::Answer::Yes)
        return Refresh::None;
    // Cabinet, shelf and location are read from the selection at call time. A failed removal is
    // reported, and Window is returned all the same.
    if (!CabinetModel(m_services.store)
             .removeLocation(selection.activeCabinet, selection.activeShelf, selection.activeLocation))
        StoreAlerts::reportNotStored(m_services.store, m_services.dialogs);
    return Refresh::Window;
}
