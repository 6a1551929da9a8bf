// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// Work that may block as long as a file system does (a folder on a network share that hangs), run
// off the thread that draws the windows. Its answer comes back on that thread; work without an
// answer in time is given up: its caller hears "no answer" at once, and its thread leaves the
// pool's count, so that work that hangs never holds up the work queued after it. A thread that
// hangs for good is simply left behind when the program ends. Only so many are left behind: while
// kMostHanging hang, new work is not begun and its caller hears "no answer" at once, until one of
// them returns.
namespace BlockingWork {

constexpr int kMostHanging = 32;

// Runs work on a thread of the pool; then, on the thread that draws the windows, either answered()
// once the work has returned, or gaveUp() when it has not returned giveUpMs after it began or was
// not begun at all. Neither is called once receiver (an object of that thread) is gone. ended() is
// called, whatever became of receiver, when the work has returned or was not begun, after whichever
// of the two came first. None is called before start returns.
struct Calls {
    std::function<void()> answered;
    std::function<void()> gaveUp;
    std::function<void()> ended;
};
void start(QObject* receiver, int giveUpMs, std::function<void()> work, Calls calls);

// How many pieces of work were given up and have not returned yet.
int hanging();

// The same for work with a result: done gets the result, or nothing when the work was given up.
template <typename Result, typename Work, typename Done> void run(QObject* receiver, int giveUpMs, Work work, Done done)
{
    auto result = std::make_shared<std::optional<Result>>();
    auto doneOnce = std::make_shared<Done>(std::move(done));
    start(receiver, giveUpMs, [result, work = std::move(work)]() mutable { *result = work(); },
          {[result, doneOnce] { (*doneOnce)(std::move(*result)); }, [doneOnce] { (*doneOnce)(std::nullopt); }, {}});
}

} // namespace BlockingWork
