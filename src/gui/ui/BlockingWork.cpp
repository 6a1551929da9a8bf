// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/BlockingWork.h"

#include <QThreadPool>
#include <QTimer>

#include <atomic>

namespace {

enum State : int { Queued, Running, GivenUp, Done };

// Work given up that has not returned yet.
std::atomic<int> stillHanging = 0;

// A pool of its own, never the program's shared one, which is waited for at the program's end. It
// lives as long as the program, since a hung thread may outlive every window.
QThreadPool& pool()
{
    static QThreadPool* threads = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(8);
        p->setObjectName(QStringLiteral("blockingWork"));
        return p;
    }();
    return *threads;
}

// Where the answers and the give-ups are dealt with: an object of the thread that draws the
// windows, which every piece of work outlives.
QObject* relay()
{
    static QObject* object = new QObject;
    return object;
}

struct Job {
    std::atomic<int> state = Queued;
    QPointer<QObject> receiver;
    bool hasReceiver = false;
    BlockingWork::Calls calls;

    bool heard() const { return !hasReceiver || receiver; }
};

void armGiveUp(const std::shared_ptr<Job>& job, int giveUpMs)
{
    if (job->state != Running)
        return;
    QTimer::singleShot(giveUpMs, relay(), [job] {
        int running = Running;
        if (!job->state.compare_exchange_strong(running, GivenUp))
            return;
        // The hung thread no longer counts: the pool may start another for the work queued behind.
        ++stillHanging;
        pool().releaseThread();
        if (job->heard() && job->calls.gaveUp)
            job->calls.gaveUp();
        // What the caller left to be called holds its state (a window's, a store's): a thread that
        // may hang for good must not keep it alive past its owner.
        job->calls.answered = {};
        job->calls.gaveUp = {};
    });
}

} // namespace

namespace BlockingWork {

int hanging()
{
    return stillHanging;
}

void start(QObject* receiver, int giveUpMs, std::function<void()> work, Calls calls)
{
    auto job = std::make_shared<Job>();
    job->receiver = receiver;
    job->hasReceiver = receiver != nullptr;
    job->calls = std::move(calls);
    QObject* answers = relay();
    pool().start([job, answers, giveUpMs, work = std::move(work)] {
        job->state = Running;
        // The give-up counts from the start of the work, not from its wait in the queue.
        QMetaObject::invokeMethod(
            answers, [job, giveUpMs] { armGiveUp(job, giveUpMs); }, Qt::QueuedConnection);
        work();
        int running = Running;
        const bool inTime = job->state.compare_exchange_strong(running, Done);
        if (!inTime) {
            job->state = Done;
            --stillHanging;
            // Counted again for the moment it takes to leave.
            pool().reserveThread();
        }
        QMetaObject::invokeMethod(
            answers,
            [job, inTime] {
                if (inTime && job->heard() && job->calls.answered)
                    job->calls.answered();
                if (job->calls.ended)
                    job->calls.ended();
            },
            Qt::QueuedConnection);
    });
}

} // namespace BlockingWork
