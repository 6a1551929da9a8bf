// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FolderChecks.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Checks have a pool of their own: checks hung on a network share tie up its threads, never those
// of the rest of the program. It lives as long as the program, since a hung thread may outlive
// every window.
QThreadPool& checkPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(8);
        p->setObjectName(QStringLiteral("folderChecks"));
        return p;
    }();
    return *pool;
}

} // namespace

FolderChecks::FolderChecks(std::shared_ptr<const FolderChecker> checker, QObject* parent)
    : QObject(parent), m_checker(std::move(checker)), m_giveUpTimer(new QTimer(this))
{
    m_giveUpTimer->setObjectName(QStringLiteral("giveUpTimer"));
    m_giveUpTimer->setSingleShot(true);
    m_giveUpTimer->setInterval(kGiveUpMs);
    connect(m_giveUpTimer, &QTimer::timeout, this, [this] {
        const int round = m_round;
        for (int number : QList<int>(m_unanswered)) {
            if (round != m_round)
                return;
            answer(round, number, FolderOutcome::noAnswer());
        }
    });
}

FolderChecks::~FolderChecks() = default;

void FolderChecks::setChecker(std::shared_ptr<const FolderChecker> checker)
{
    m_checker = std::move(checker);
}

void FolderChecks::stop()
{
    ++m_round;
    m_pending = 0;
    m_unanswered.clear();
    m_giveUpTimer->stop();
    // Watchers of the dropped round go; their checks finish unwatched.
    for (QObject* child : children()) {
        if (child != m_giveUpTimer)
            child->deleteLater();
    }
}

void FolderChecks::start(const QList<std::pair<int, QString>>& folders)
{
    stop();
    const int round = m_round;
    m_pending = int(folders.size());
    if (folders.isEmpty()) {
        Q_EMIT finished();
        return;
    }
    // Plain names rather than a structured binding: clang-tidy 14 cannot see a binding captured by a lambda.
    for (const auto& folder : folders) {
        const int number = folder.first;
        const QString& path = folder.second;
        m_unanswered.append(number);
        auto* watcher = new QFutureWatcher<FolderOutcome>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, round, number] {
            answer(round, number, watcher->result());
            watcher->deleteLater();
        });
        // The checker is shared with the thread, which may outlast this object.
        watcher->setFuture(
            QtConcurrent::run(&checkPool(), [checker = m_checker, path] { return checker->check(path); }));
    }
    m_giveUpTimer->start();
}

void FolderChecks::answer(int round, int number, const FolderOutcome& outcome)
{
    if (round != m_round || !m_unanswered.removeOne(number))
        return;
    --m_pending;
    Q_EMIT checked(number, outcome);
    if (m_pending == 0) {
        m_giveUpTimer->stop();
        Q_EMIT finished();
    }
}

QList<FolderOutcome> FolderChecks::outcomes(const std::shared_ptr<const FolderChecker>& checker,
                                            const QStringList& paths)
{
    QList<FolderOutcome> found(paths.size(), FolderOutcome::gone());
    FolderChecks checks(checker, nullptr);
    QEventLoop loop;
    QObject::connect(&checks, &FolderChecks::checked, &loop,
                     [&found](int number, const FolderOutcome& outcome) { found[number] = outcome; });
    QObject::connect(&checks, &FolderChecks::finished, &loop, &QEventLoop::quit);
    QList<std::pair<int, QString>> round;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (!paths[i].isEmpty())
            round.append({static_cast<int>(i), paths[i]});
    }
    checks.start(round);
    if (checks.running())
        loop.exec();
    return found;
}

QSet<QString> FolderChecks::foldersThere(const std::shared_ptr<const FolderChecker>& checker, const QStringList& paths)
{
    QSet<QString> there;
    const QList<FolderOutcome> found = outcomes(checker, paths);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (found[i].kind == FolderOutcome::Kind::There)
            there.insert(paths[i]);
    }
    return there;
}
