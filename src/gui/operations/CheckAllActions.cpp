// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/CheckAllActions.h"

#include "operations/LocationPicking.h"
#include "operations/ShelfNameCheck.h"
#include "store/CabinetModel.h"
#include "ui/StoreAlerts.h"

const QString CheckAllActions::kPointElsewhere = QStringLiteral("Point Folder-Location Elsewhere");
const QString CheckAllActions::kRemove = QStringLiteral("Remove Folder-Location");

// Returns Refresh::None with nothing stored when ShelfNameCheck finds the shelf unnamed, after its
// critical box, or when the picker is closed. Otherwise the chosen title and path are written over
// the same cabinet, shelf and location, so the listed entry keeps its slot.
OperationResult CheckAllActions::pointElsewhere(const StoredLocation& found, QWidget* over)
{
    const Services& services = m_context.services;
    // The same rules as storing a new folder-location: only on a named shelf.
    if (!ShelfNameCheck(services).isNamed(found.cabinet, found.shelf, Dialogs::Icon::Critical))
        return Refresh::None;
    const std::optional<FolderPicker::Choice> choice = LocationPicking::choose(services, over);
    if (!choice)
        return Refresh::None;
    // A failed store is reported, yet Window is still returned, so the window rereads whatever the
    // store now holds.
    if (!CabinetModel(services.store)
             .storeLocation(found.cabinet, found.shelf, found.location, choice->title, choice->path))
        StoreAlerts::reportNotStored(services.store, services.dialogs);
    return Refresh::Window;
}

// Removes by the cabinet, shelf and location of the listed entry. Unlike
// Deleting::removeActiveLocation, it asks no question first.
OperationResult CheckAllActions::remove(const StoredLocation& found)
{
    const Services& services = m_context.services;
    if (!CabinetModel(services.store).removeLocation(found.cabinet, found.shelf, found.location))
        StoreAlerts::reportNotStored(services.store, services.dialogs);
    return Refresh::Window;
}
