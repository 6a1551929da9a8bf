// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "operations/ChangeHistory.h"
#include "operations/OperationResult.h"

#include <QObject>

#include <functional>

class SettingsStore;

// Runs the operations that may change the cabinets, one at a time, and records each as one step of
// the history, named for the Cabinet menu's "Undo" and "Redo". An operation that waits for an answer
// (a folder check) holds the runner until it is over: what is asked meanwhile, undo and redo too, is
// refused, so that no step ever holds two operations.
class OperationRunner : public QObject {
    Q_OBJECT

public:
    using Waiting = std::function<void(const OperationDone& done)>;
    using Immediate = std::function<OperationResult()>;

    OperationRunner(SettingsStore& store, QObject* parent);

    // Starts an operation that calls done when it is over, perhaps later; place: where it is made,
    // shown again when its step is undone or redone. False, with nothing run, while another waits.
    bool start(const QString& name, const ChangeHistory::Place& place, const Waiting& operation);
    // The same for one that is over when it returns.
    bool run(const QString& name, const ChangeHistory::Place& place, const Immediate& operation);

    bool busy() const { return m_busy; }
    ChangeHistory& history() { return m_history; }
    const ChangeHistory& history() const { return m_history; }

Q_SIGNALS:
    // An operation is over and its step recorded: the window shows what it left.
    void finished(const OperationResult& outcome);

private:
    ChangeHistory m_history;
    bool m_busy = false;
    // What the cabinets held before the operation under way, as far as it has changed them.
    StoreChange::Contents m_before;
};
