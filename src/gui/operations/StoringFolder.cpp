// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/StoringFolder.h"

#include "operations/FolderDrop.h"
#include "operations/LocationPicking.h"
#include "operations/ShelfNameCheck.h"
#include "store/LineBreak.h"
#include "ui/Dialogs.h"
#include "ui/FolderChecks.h"
#include "ui/StoreAlerts.h"

#include <QWidget>

namespace {

const QString kStoreTitle = QStringLiteral("Store Folder-Location");

} // namespace

// The shelf is checked first, with a Critical icon. showAnew runs whether or not the shelf is
// named, and the picker opens only for a named shelf. A store failure is reported, but the window
// still refreshes.
OperationResult StoringFolder::pick(const LocationSlot& slot)
{
    const Services& services = m_context.services;
    const bool named = ShelfNameCheck(services).isNamed(slot.cabinet, slot.shelf, Dialogs::Icon::Critical);
    // Looking at the shelf's name shows the shelves and captions anew.
    m_context.showAnew();
    if (!named)
        return Refresh::None;
    const std::optional<FolderPicker::Choice> choice = LocationPicking::choose(services, m_context.window);
    // An empty choice ends with no refresh and stores nothing.
    if (!choice)
        return Refresh::None;
    if (!CabinetModel(services.store)
             .storeLocation(slot.cabinet, slot.shelf, slot.location, choice->title, choice->path))
        StoreAlerts::reportNotStored(services.store, services.dialogs);
    return Refresh::Window;
}

void StoringFolder::store(const LocationSlot& slot, const QMimeData& mime, const OperationDone& done)
{
    // The mime data is read here, before any waiting, so it need not outlive this call.
    const FolderDrop drop = FolderDrop::from(mime);
    if (!drop.ok()) {
        m_context.services.dialogs.message(drop.error, kStoreTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Exclamation);
        done(Refresh::None);
        return;
    }
    // A folder on a share that hangs counts as not there once its check has had no answer in time.
    FolderChecks::outcomes(m_context.probe, {drop.path}, m_context.window,
                           [self = *this, slot, path = drop.path, done](const QList<FolderOutcome>& found) mutable {
                               // Exactly one path was given, so the first outcome is that path's.
                               const FolderOutcome& outcome = found.constFirst();
                               if (outcome.kind == FolderOutcome::Kind::There) {
                                   done(self.storeThere(slot, path));
                                   return;
                               }
                               // Any outcome other than There, including a check that got no
                               // answer in time, ends with the not-found message.
                               self.m_context.services.dialogs.message(FolderDrop::notFound(path, outcome.file),
                                                                       kStoreTitle, Dialogs::Buttons::Ok,
                                                                       Dialogs::Icon::Exclamation);
                               done(Refresh::None);
                           });
}

// slot is taken by value so that a location of 0 can be replaced by the first empty one.
OperationResult StoringFolder::storeThere(LocationSlot slot, const QString& path)
{
    const Services& services = m_context.services;
    // The shelf is checked here, after the folder check has answered, rather than when the drop
    // arrived.
    const bool named = ShelfNameCheck(services).isNamed(slot.cabinet, slot.shelf, Dialogs::Icon::Critical);
    m_context.showAnew();
    if (!named)
        return Refresh::None;
    CabinetModel model(services.store);
    const CabinetSnapshot snapshot = model.read(slot.cabinet, slot.shelf);
    if (slot.location == 0)
        slot.location = firstEmpty(m_context, snapshot);
    // A location still at 0 means the shelf is full, and firstEmpty has already said so.
    if (slot.location == 0)
        return Refresh::None;
    const QString title = FolderDrop::proposedTitle(path);
    // Only an occupied slot asks first; declining leaves it as it was.
    if (!snapshot.path(slot.location).isEmpty() &&
        !confirmReplacing(m_context, slot.location, snapshot.title(slot.location), title))
        return Refresh::None;
    if (!model.storeLocation(slot.cabinet, slot.shelf, slot.location, title, path))
        StoreAlerts::reportNotStored(services.store, services.dialogs);
    OperationResult outcome(Refresh::Window);
    // The stored slot becomes the active one on refresh, even when storing failed.
    outcome.active = slot;
    return outcome;
}

int StoringFolder::firstEmpty(const OperationContext& context, const CabinetSnapshot& shelf)
{
    // Locations are numbered from 1 to kLocations, which leaves 0 free to mean none. For a shelf
    // with 1 and 2 taken, this returns 3.
    for (int free = 1; free <= CabinetSnapshot::kLocations; ++free) {
        if (shelf.path(free).isEmpty())
            return free;
    }
    context.services.dialogs.message(QStringLiteral("This shelf is full."), kStoreTitle, Dialogs::Buttons::Ok,
                                     Dialogs::Icon::Exclamation);
    return 0;
}

bool StoringFolder::confirmReplacing(const OperationContext& context, int location, const QString& oldTitle,
                                     const QString& newTitle)
{
    // YesNoDefaultNo means pressing Enter keeps the stored folder-location.
    return context.services.dialogs.message(
               QStringLiteral("Folder-Location %1 already holds ''%2''.").arg(location).arg(oldTitle) + kCrLf + kCrLf +
                   QStringLiteral("Replace it with ''%1''?").arg(newTitle),
               QStringLiteral("Replace Folder-Location"), Dialogs::Buttons::YesNoDefaultNo,
               Dialogs::Icon::Question) == Dialogs::Answer::Yes;
}
