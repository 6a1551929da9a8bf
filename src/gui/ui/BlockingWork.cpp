// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/BlockingWork.h"

#include <QCoreApplication>
#include <QThread>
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
// windows, which every piece of work outlives. Made when the application is, on its thread; should
// a caller on another thread come first, the object is still handed to that thread, since the
// caller's thread may have no event loop, or end before the answer comes.
QObject* relay()
{
    static QObject* object = [] {
        auto* made = new QObject;
        made->setObjectName(QStringLiteral("blockingWorkAnswers"));
        Q_ASSERT_X(QCoreApplication::instance(), "BlockingWork", "work started before the application");
        if (const QCoreApplication* app = QCoreApplication::instance(); app && made->thread() != app->thread())
            made->moveToThread(app->thread());
        return made;
    }();
    return object;
}

void makeRelay()
{
    relay();
}
Q_COREAPP_STARTUP_FUNCTION(makeRelay)

struct Job {
    std::atomic<int> state = Queued;
    QPointer<QObject> receiver;
    bool hasReceiver = false;
    BlockingWork::Calls calls;

    bool heard() const { return !hasReceiver || receiver; }
};

// The caller hears "no answer" at once, and the work is over, never run: too many threads hang
// already for one more to be risked.
void refuse(const std::shared_ptr<Job>& job)
{
    job->state = Done;
    QMetaObject::invokeMethod(
        relay(),
        [job] {
            if (job->heard() && job->calls.gaveUp)
                job->calls.gaveUp();
            if (job->calls.ended)
                job->calls.ended();
        },
        Qt::QueuedConnection);
}

void armGiveUp(const std::shared_ptr<Job>& job, int giveUpMs)
{
    if (job->state != Running)
        return;
    // The timer holds the job weakly: work that returned in time, its answer given, is let go at
    // once with all that its calls hold, not when the give-up would have come.
    QTimer::singleShot(giveUpMs, relay(), [weak = std::weak_ptr<Job>(job)] {
        const std::shared_ptr<Job> pending = weak.lock();
        if (!pending)
            return;
        int running = Running;
        if (!pending->state.compare_exchange_strong(running, GivenUp))
            return;
        // The hung thread no longer counts: the pool may start another for the work queued behind.
        ++stillHanging;
        pool().releaseThread();
        if (pending->heard() && pending->calls.gaveUp)
            pending->calls.gaveUp();
        // What the caller left to be called holds its state (a window's, a store's): a thread that
        // may hang for good must not keep it alive past its owner.
        pending->calls.answered = {};
        pending->calls.gaveUp = {};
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
    if (stillHanging >= kMostHanging) {
        refuse(job);
        return;
    }
    QObject* answers = relay();
    pool().start([job, answers, giveUpMs, work = std::move(work)] {
        // Work queued while the last threads the program risks were left hanging is not begun.
        if (stillHanging >= kMostHanging) {
            refuse(job);
            return;
        }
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
                job->calls = {};
            },
            Qt::QueuedConnection);
    });
}

} // namespace BlockingWork
