// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/OperationRunner.h"

#include <memory>

OperationRunner::OperationRunner(SettingsStore& store, QObject* parent) : QObject(parent), m_history(store)
{
    setObjectName(QStringLiteral("operationRunner"));
}

bool OperationRunner::start(const QString& name, const ChangeHistory::Place& place, const Waiting& operation)
{
    if (m_busy)
        return false;
    m_busy = true;
    // What the cabinets held before: the step is what changed from it when the operation is over.
    const StoreChange::Contents before = m_history.contents();
    auto over = std::make_shared<bool>(false);
    operation([this, name, place, before, over](const OperationResult& outcome) {
        if (*over)
            return;
        *over = true;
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
