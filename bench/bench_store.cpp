// SPDX-License-Identifier: GPL-3.0-or-later
// Medians for the store: opening it with every row checked, opening it and showing the access gate, and one user action
// with its commit, over a full store and over one of 100,000 keys.
#include "BenchSupport.h"

#include "access/AccessGate.h"
#include "store/CabinetModel.h"
#include "store/Layout.h"
#include "store/SettingsStore.h"
#include "ui/Selection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Builds its own store in a fresh temporary folder, filled with extraKeys unknown keys, and closes
// it before anything is timed, so each measured open starts from the file on disk.
void measure(const char* name, int extraKeys)
{
    constexpr int kRuns = 51;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Orvanta1_0/Orvanta1_0.db"));
    {
        SettingsStore store(path);
        Bench::fill(store, extraKeys);
    }
    Selection selection;
    Bench::AnsweringDialogs dialogs;
    Bench::NoLauncher launcher;
    Bench::NoEnd ender;

    // Every row's checksum is verified at opening.
    const double open = Bench::medianMs(kRuns, [&] {
        SettingsStore store(path);
        // Any open state other than Ok aborts, so the figure is never taken over a store that
        // failed its checks.
        if (store.openState() != SettingsStore::OpenState::Ok)
            std::abort();
    });
    const double gate = Bench::medianMs(kRuns, [&] {
        SettingsStore store(path);
        const Services services{store, selection, dialogs, launcher, ender};
        AccessGate access(services, [](std::unique_ptr<QWidget>) { return nullptr; });
        access.load();
        access.show();
        // A run counts only once the gate's window is exposed; if it never is, the run aborts
        // rather than reporting a time.
        if (!QTest::qWaitForWindowExposed(&access))
            std::abort();
    });

    // One store and one model serve both actions, so opening is left out of their figures.
    SettingsStore store(path);
    CabinetModel model(store);
    int counter = 0;
    const double rename = Bench::medianMs(kRuns, [&] {
        // The counter makes every name new, so each rename is a real change; the shelf is then
        // read back.
        model.renameShelf(1, 5, QStringLiteral("Renamed %1").arg(++counter));
        model.read(1, 5);
    });
    const double store16 = Bench::medianMs(kRuns, [&] {
        // This writes the last slot of the last cabinet; the counter goes on from the renames, so
        // the first title here is Stored 52.
        model.storeLocation(2, 16, 16, QStringLiteral("Stored %1").arg(++counter), QStringLiteral("/srv/data"));
        model.read(2, 16);
    });
    std::printf("%s (%lld keys, %lld bytes)\n", name, static_cast<long long>(store.readAll().size()),
                static_cast<long long>(QFileInfo(path).size()));
    std::printf("  open and check the store        median %.3f ms  (goal < 50 ms)\n", open);
    std::printf("  open the store, show the gate   median %.3f ms\n", gate);
    std::printf("  rename a shelf + commit + read  median %.3f ms  (goal < 5 ms)\n", rename);
    std::printf("  store a folder-location + read  median %.3f ms  (goal < 5 ms)\n", store16);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Bench::quietPlatformNoise();
    measure("full store", 0);
    measure("store of 100,000 keys", Bench::extraKeysFor(100000));
    return 0;
}
