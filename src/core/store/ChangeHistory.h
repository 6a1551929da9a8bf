// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/StoreValues.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

class SettingsStore;

// The changes made to the cabinets in this session, each of which can be undone and redone whole.
// A step keeps the sections it changed as they were before and after it, so undoing puts back
// exactly what was there, keys that did not exist included.
class ChangeHistory {
public:
    // Where a change was made: the cabinet (0..2) and the shelf shown then.
    struct Place {
        int cabinet = 0;
        int shelf = 1;
    };
    // What the cabinets hold at one moment; nothing when it could not be read.
    using Contents = std::optional<QList<StoredValue>>;

    explicit ChangeHistory(SettingsStore& store) : m_store(store) {}

    Contents contents() const;
    // Notes what changed in the cabinets since before as one step, named for the menu, in place of
    // any steps undone; nothing changed, nothing is noted. When either moment could not be read the
    // history is forgotten: a step over an unknown change could undo too much.
    void record(const QString& name, const Place& place, const Contents& before);
    void clear();

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < m_steps.size(); }
    QString undoName() const;
    QString redoName() const;

    enum class Outcome {
        Done,
        NotStored,   // the store refused; nothing changed and the step stays (the store's lastError())
        ChangedSince // the cabinets no longer hold what the step left; nothing changed and the history is forgotten
    };
    // Each is one transaction.
    Outcome undo();
    Outcome redo();
    // Where the step last undone or redone was made.
    Place place() const { return m_place; }

private:
    struct Step {
        QString name;
        Place place;
        QStringList sections; // folded
        QList<StoredValue> before;
        QList<StoredValue> after;
    };
    // Puts the step's sections in the state `to`, after checking they are in the state `from`.
    Outcome apply(const Step& step, const QList<StoredValue>& from, const QList<StoredValue>& to);

    SettingsStore& m_store;
    std::vector<Step> m_steps;
    std::size_t m_done = 0; // the steps in effect: the first m_done
    Place m_place;
};
