// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/Moving.h"

#include "operations/ShelfNameCheck.h"
#include "operations/StoringFolder.h"
#include "ui/StoreAlerts.h"

void Moving::reportNotStored()
{
    StoreAlerts::reportNotStored(m_context.services.store, m_context.services.dialogs);
}

// active starts at here, so after a failed swap the selection stays put. Only a stored swap moves
// it to there and lets the cut mark trade places too.
OperationResult Moving::swap(const LocationSlot& here, const LocationSlot& there)
{
    if (here == there)
        return Refresh::None;
    OperationResult outcome(Refresh::Window);
    outcome.active = here;
    outcome.keyboardFollows = true;
    if (CabinetModel(m_context.services.store).swapLocations(here, there)) {
        outcome.active = there;
        m_cut.follow(here, there, true);
    } else {
        reportNotStored();
    }
    return outcome;
}

// Moving onto its own shelf returns None with no box. The target shelf must be named.
OperationResult Moving::moveToShelf(const LocationSlot& from, int c, int s)
{
    if (from.cabinet == c && from.shelf == s)
        return Refresh::None;
    const bool named = ShelfNameCheck(m_context.services).isNamed(c, s, Dialogs::Icon::Critical);
    // Redraws after the name check's box whatever its answer, before the target shelf is read.
    m_context.showAnew();
    if (!named)
        return Refresh::None;
    CabinetModel model(m_context.services.store);
    const int free = StoringFolder::firstEmpty(m_context, model.read(c, s));
    // A result of 0 stops the move with nothing refreshed, since it names no free slot.
    if (free == 0)
        return Refresh::None;
    const LocationSlot to{c, s, free};
    if (model.moveLocation(from, to))
        m_cut.follow(from, to, false);
    else
        reportNotStored();
    return Refresh::Window;
}

OperationResult Moving::pasteCut(const LocationSlot& to)
{
    // The cut slot is dereferenced without a check, so a cut mark must be set before this is
    // called.
    const LocationSlot from = *m_cut.slot();
    const bool named = ShelfNameCheck(m_context.services).isNamed(to.cabinet, to.shelf, Dialogs::Icon::Critical);
    m_context.showAnew();
    if (!named)
        return Refresh::None;
    CabinetModel model(m_context.services.store);
    const CabinetSnapshot target = model.read(to.cabinet, to.shelf);
    const CabinetSnapshot source = model.read(from.cabinet, from.shelf);
    OperationResult outcome;
    outcome.active = to;
    // The question is asked only when the target already holds a path. Declining returns an
    // outcome with Refresh::None but active set to the target slot.
    if (!target.path(to.location).isEmpty() &&
        !StoringFolder::confirmReplacing(m_context, to.location, target.title(to.location),
                                         source.title(from.location)))
        return outcome;
    // The cut mark is cleared only after a stored move. On failure it stays on the source, so the
    // paste can be tried again.
    if (model.moveLocation(from, to))
        m_cut.reset();
    else
        reportNotStored();
    outcome.refresh = Refresh::Window;
    return outcome;
}

// Example: shown 2 with a=2, b=5 becomes 5, so the window keeps the same shelf's contents. Refresh
// stays None, and the window is steered by shelf instead.
OperationResult Moving::swapShelves(int c, int a, int b, int shown)
{
    if (a == b)
        return Refresh::None;
    if (CabinetModel(m_context.services.store).swapShelves(c, a, b)) {
        // The shelf shown, and what Ctrl+X picked up, go where their shelf went.
        if (shown == a || shown == b)
            shown = shown == a ? b : a;
        m_cut.followShelves(c, a, b);
    } else {
        reportNotStored();
    }
    OperationResult outcome;
    outcome.shelf = ChangeHistory::Place{c, shown};
    return outcome;
}
