// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/OperationRunner.h"

#include <QCoreApplication>
#include <QPointer>

#include <atomic>
#include <memory>
#include <utility>

namespace {

// Shared by every copy of the call an operation is given to say it is over. Should the last copy go
// uncalled (the operation's window went, and the answer it waited for with it), gone is called.
class Pending {
public:
    explicit Pending(std::function<void()> gone) : m_gone(std::move(gone)) {}
    ~Pending()
    {
        if (!m_over.exchange(true))
            m_gone();
    }
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;

    // True the first time only.
    bool end() { return !m_over.exchange(true); }

private:
    std::atomic<bool> m_over = false;
    std::function<void()> m_gone;
};

} // namespace

OperationRunner::OperationRunner(SettingsStore& store, QObject* parent) : QObject(parent), m_history(store)
{
    setObjectName(QStringLiteral("operationRunner"));
}

bool OperationRunner::start(const QString& name, const ChangeHistory::Place& place, const Waiting& operation)
{
    if (m_busy)
        return false;
    m_busy = true;
    const quint64 number = ++m_operations;
    // The step is what changed from here to when the operation is over. Each section is noted just
    // before its first change, however long the operation waits before making it. The runner holds
    // the notes, not the call below: a call kept by work that hangs may outlast the store.
    m_before = m_history.contents();
    // The last copy of the call may go on a thread of the work the operation waited for: the end is
    // handed to the runner's own thread, and dropped there if the runner has gone meanwhile.
    auto pending = std::make_shared<Pending>([runner = QPointer<OperationRunner>(this), name, place, number] {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [runner, name, place, number] {
                if (runner && runner->m_busy && runner->m_operations == number)
                    runner->finish(name, place, Refresh::None);
            },
            Qt::QueuedConnection);
    });
    operation([this, name, place, pending](const OperationResult& outcome) {
        if (pending->end())
            finish(name, place, outcome);
    });
    return true;
}

bool OperationRunner::run(const QString& name, const ChangeHistory::Place& place, const Immediate& operation)
{
    return start(name, place, [&operation](const OperationDone& done) { done(operation()); });
}

void OperationRunner::finish(const QString& name, const ChangeHistory::Place& place, const OperationResult& outcome)
{
    const StoreChange::Contents before = std::exchange(m_before, {});
    if (outcome.historyStartsAnew)
        m_history.clear();
    m_history.record(name, place, before);
    m_busy = false;
    Q_EMIT finished(outcome);
}
