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
// refused, so that no step ever holds two operations. An operation whose call to say it is over
// goes uncalled for good (its window went, and the answer it waited for with it) is over with
// nothing to show, and frees the runner.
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
    // Records the operation's step and lets the window show what it left.
    void finish(const QString& name, const ChangeHistory::Place& place, const OperationResult& outcome);

    ChangeHistory m_history;
    bool m_busy = false;
    // How many operations were started: an end that comes late finds out whether it is still theirs.
    quint64 m_operations = 0;
    // What the cabinets held before the operation under way, as far as it has changed them.
    StoreChange::Contents m_before;
};
