// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/ChangeHistory.h"

#include "store/ChangeWatch.h"
#include "store/SettingsStore.h"

#include <QUndoCommand>

#include <utility>

namespace {

// One change of the store: undoing and redoing write it, and note how that went. The change is in
// effect when it is pushed, so the stack's first redo() has nothing to do.
class ChangeStep : public QUndoCommand {
public:
    ChangeStep(const QString& name, const ChangeHistory::Place& place, StoreChange change, SettingsStore& store)
        : QUndoCommand(name), m_place(place), m_change(std::move(change)), m_store(store)
    {
    }

    void undo() override
    {
        if (!m_inEffect)
            return;
        m_outcome = m_change.undo(m_store);
        m_inEffect = m_outcome != StoreChange::Outcome::Done;
    }
    void redo() override
    {
        if (m_inEffect)
            return;
        m_outcome = m_change.redo(m_store);
        m_inEffect = m_outcome == StoreChange::Outcome::Done;
    }

    ChangeHistory::Place place() const { return m_place; }
    StoreChange::Outcome outcome() const { return m_outcome; }

private:
    ChangeHistory::Place m_place;
    StoreChange m_change;
    SettingsStore& m_store;
    bool m_inEffect = true;
    StoreChange::Outcome m_outcome = StoreChange::Outcome::Done;
};

} // namespace

StoreChange::Contents ChangeHistory::record(const QString& name, const Place& place,
                                            const StoreChange::Contents& before)
{
    ChangeWatch::Seen seen = before->seen();
    StoreChange::Contents after = contents();
    if (!seen.known) {
        clear();
        return after;
    }
    if (seen.change)
        m_steps.push(new ChangeStep(name, place, std::move(*seen.change), m_store));
    return after;
}

ChangeHistory::Outcome ChangeHistory::undo()
{
    if (!canUndo())
        return Outcome::Done;
    return walk(m_steps.index() - 1, &QUndoStack::undo, &QUndoStack::redo);
}

ChangeHistory::Outcome ChangeHistory::redo()
{
    if (!canRedo())
        return Outcome::Done;
    return walk(m_steps.index(), &QUndoStack::redo, &QUndoStack::undo);
}

ChangeHistory::Outcome ChangeHistory::walk(int index, void (QUndoStack::*forth)(), void (QUndoStack::*back)())
{
    const auto* step = static_cast<const ChangeStep*>(m_steps.command(index));
    (m_steps.*forth)();
    const Outcome outcome = step->outcome();
    if (outcome == Outcome::Done) {
        m_place = step->place();
        return outcome;
    }
    // The step did not change the store: it goes back to where it was without writing anything.
    (m_steps.*back)();
    if (outcome == Outcome::ChangedSince)
        clear();
    return outcome;
}
