// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/OperationRunner.h"

#include <memory>
#include <utility>

OperationRunner::OperationRunner(SettingsStore& store, QObject* parent) : QObject(parent), m_history(store)
{
    setObjectName(QStringLiteral("operationRunner"));
}

bool OperationRunner::start(const QString& name, const ChangeHistory::Place& place, const Waiting& operation)
{
    if (m_busy)
        return false;
    m_busy = true;
    // The step is what changed from here to when the operation is over. Each section is noted just
    // before its first change, however long the operation waits before making it. The runner holds
    // the notes, not the call below: a call kept by work that hangs may outlast the store.
    m_before = m_history.contents();
    auto over = std::make_shared<bool>(false);
    operation([this, name, place, over](const OperationResult& outcome) {
        if (*over)
            return;
        *over = true;
        const StoreChange::Contents before = std::exchange(m_before, {});
        if (outcome.historyStartsAnew)
            m_history.clear();
        m_history.record(name, place, before);
        m_busy = false;
        Q_EMIT finished(outcome);
    });
    return true;
}

bool OperationRunner::run(const QString& name, const ChangeHistory::Place& place, const Immediate& operation)
{
    return start(name, place, [&operation](const OperationDone& done) { done(operation()); });
}
