// SPDX-License-Identifier: GPL-3.0-or-later
// Medians for the main window's start-up and for writes reaching the disk, over a full store.
#include "browser/MainWindow.h"
#include "store/Selection.h"
#include "store/SettingsStore.h"
#include "store/Layout.h"
#include "ui/Dialogs.h"
#include "ui/Launcher.h"
#include "ui/ProgramEnder.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Nothing in the measured paths asks the user or starts anything.
class SilentDialogs : public Dialogs {
public:
    // Any question put to the user during a measured step aborts the run, so a figure is never
    // taken over a path that stopped to ask.
    Answer message(const QString&, const QString&, Buttons, Icon) override { std::abort(); }
    QString input(const QString&, const QString&, const QString&) override { std::abort(); }
    int exec(QDialog&) override { std::abort(); }
};
class NoLauncher : public Launcher {
public:
    void openFolder(const QString&, WindowState, QObject*, FailureHandler) override {}
    void openDocument(const QString&, QObject*, FailureHandler) override {}
};
class NoEnd : public ProgramEnder {
public:
    // Ending the program aborts as well: nothing measured here should reach it.
    void endProgram() override { std::abort(); }
};

// Unlike the shared helper, prepare comes first and is called on every run without a check, so
// callers pass an empty lambda when there is nothing to prepare. The nanosecond times are sorted,
// and with 51 runs the median is the element at index 25, turned into milliseconds.
double medianMs(int runs, const std::function<void()>& prepare, const std::function<void()>& measured)
{
    std::vector<qint64> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        measured();
        times.push_back(timer.nsecsElapsed());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2] / 1e6;
}

void fill(SettingsStore& store)
{
    SettingsStore::Transaction transaction(store);
    for (int c = 0; c < 3; ++c) {
        store.save(Layout::cabinetName(c), QStringLiteral("Cabinet name %1").arg(c));
        for (int s = 1; s <= 16; ++s) {
            store.save(Layout::shelfName(c, s), QStringLiteral("Shelf %1 of cabinet %2").arg(s).arg(c));
            for (int l = 1; l <= 16; ++l) {
                store.save(Layout::locationTitle(c, s, l),
                           QStringLiteral("Title %1.%2.%3 xxxxxxxxxx").arg(c).arg(s).arg(l));
                store.save(Layout::locationPath(c, s, l),
                           QStringLiteral("/home/someone/Documents/Projects/Cabinet %1/Shelf %2/Folder %3")
                               .arg(c)
                               .arg(s)
                               .arg(l));
            }
        }
    }
    // The authorized-user key gets a fixed string rather than a computed hash, so the fill does no
    // hashing.
    store.save(
        Layout::authorizedUserId(),
        QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQAAAAAAAAAAA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaA"));
    transaction.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Orvanta1_0.db"));
    SettingsStore store(path);
    fill(store);
    Selection selection;
    SilentDialogs dialogs;
    NoLauncher launcher;
    NoEnd ender;
    Services services{store, selection, dialogs, launcher, ender};
    constexpr int kRuns = 51;

    std::unique_ptr<MainWindow> form;
    // Prepare drops the window from the run before, so only construction is timed, not
    // destruction.
    const double construct = medianMs(
        kRuns, [&] { form.reset(); }, [&] { form = std::make_unique<MainWindow>(services); });
    // Each run gets a fresh window and an empty selection, so every load starts from the same
    // state and only load() is timed.
    const double load = medianMs(
        kRuns,
        [&] {
            form = std::make_unique<MainWindow>(services);
            selection = Selection{};
        },
        [&] { form->load(); });

    // A press on a shelf label, as the user's click starts.
    int shelfNumber = 0;
    // The shelf number cycles from 1 to 16 and wraps: from 16, 16 % 16 + 1 gives 1. The window
    // clicked is the one left by the last load run, and no events are processed between presses.
    const double click = medianMs(
        kRuns, [] {},
        [&] {
            shelfNumber = shelfNumber % 16 + 1;
            auto* label = form->findChild<QLabel*>(QStringLiteral("lblShelf%1").arg(shelfNumber));
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), label->mapToGlobal(QPointF(5, 5)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(label, &press);
        });
    // The window is destroyed before the store writes are timed, so they run with no window alive.
    form.reset();

    int counter = 0;
    const double single = medianMs(
        kRuns, [] {},
        [&] {
            // counter % 3 cycles through 1, 2 and 0, so each write gives the default cabinet a
            // value different from the one before.
            store.save(Layout::defaultCabinet(), QString::number(++counter % 3));
        });

    const double shelf = medianMs(
        kRuns, [] {},
        [&] {
            // One shelf name plus 16 titles and 16 paths make the 33 writes, all under one
            // transaction and one commit; the counter gives every run new values.
            ++counter;
            SettingsStore::Transaction transaction(store);
            store.save(Layout::shelfName(1, 5), QString::number(counter));
            for (int l = 1; l <= 16; ++l) {
                store.save(Layout::locationTitle(1, 5, l), QString::number(counter));
                store.save(Layout::locationPath(1, 5, l), QString());
            }
            transaction.commit();
        });

    // The key count is computed, not read: 3 cabinet names, 48 shelf names (3 × 16), 1536 titles
    // and paths (3 × 16 × 16 × 2) and the access code, as fill writes them.
    std::printf("store file: %lld bytes, %d keys\n", static_cast<long long>(QFileInfo(path).size()), 3 + 48 + 1536 + 1);
    std::printf("main window construction median %.3f ms\n", construct);
    std::printf("main window load step   median %.3f ms  (goal < 5 ms)\n", load);
    std::printf("shelf click             median %.3f ms\n", click);
    std::printf("1 write + commit        median %.3f ms\n", single);
    std::printf("33 writes + commit      median %.3f ms  (one transaction)\n", shelf);
    return 0;
}
