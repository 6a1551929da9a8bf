// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/StoreChange.h"

#include <QString>
#include <QUndoStack>

class SettingsStore;

// The changes made to the cabinets in this session, each of which can be undone and redone whole.
class ChangeHistory {
public:
    // Where a change was made: the cabinet (0..2) and the shelf shown then.
    struct Place {
        int cabinet = 0;
        int shelf = 1;
    };
    using Outcome = StoreChange::Outcome;

    explicit ChangeHistory(SettingsStore& store) : m_store(store) {}

    // Notes what the cabinets hold from now on, as far as a change touches them, to be given to
    // record() after the change.
    StoreChange::Contents contents() const { return StoreChange::watch(m_store); }
    // Notes what changed in the cabinets since before as one step, named for the menu, in place of
    // any steps undone; nothing changed, nothing is noted. When either moment could not be read the
    // history is forgotten: a step over an unknown change could undo too much. Returns what the
    // cabinets hold after the change, for a change that follows.
    StoreChange::Contents record(const QString& name, const Place& place, const StoreChange::Contents& before);
    void clear() { m_steps.clear(); }

    bool canUndo() const { return m_steps.canUndo(); }
    bool canRedo() const { return m_steps.canRedo(); }
    QString undoName() const { return m_steps.undoText(); }
    QString redoName() const { return m_steps.redoText(); }

    // Each is one transaction. A step the store refused stays where it was, to be tried again; one
    // whose cabinets were changed since is refused, and the history forgotten.
    Outcome undo();
    Outcome redo();
    // Where the step last undone or redone was made.
    Place place() const { return m_place; }

private:
    // Undoes or redoes the step at index with forth; back returns the stack to it when the store
    // was not changed.
    Outcome walk(int index, void (QUndoStack::*forth)(), void (QUndoStack::*back)());

    SettingsStore& m_store;
    QUndoStack m_steps;
    Place m_place;
};
