// SPDX-License-Identifier: GPL-3.0-or-later
// Medians for the store: opening it and showing the access gate, and one user action with its
// commit, over a full store and over one of 100,000 keys.
#include "access/AccessGate.h"
#include "store/CabinetModel.h"
#include "store/Layout.h"
#include "store/Selection.h"
#include "store/SettingsStore.h"
#include "ui/Dialogs.h"
#include "ui/Launcher.h"
#include "ui/ProgramEnder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Nothing in the measured paths asks the user or starts anything.
class SilentDialogs : public Dialogs {
public:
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
    void endProgram() override { std::abort(); }
};

double medianMs(int runs, const std::function<void()>& measured)
{
    std::vector<qint64> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        measured();
        times.push_back(timer.nsecsElapsed());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2] / 1e6;
}

// Everything three cabinets can hold, and as many further keys as asked for beside it.
void fill(const QString& path, int extraKeys)
{
    SettingsStore store(path);
    SettingsStore::Transaction transaction(store);
    for (int c = 0; c < 3; ++c) {
        store.save(Layout::cabinetName(c), QStringLiteral("Cabinet name %1").arg(c));
        for (int s = 1; s <= 16; ++s) {
            store.save(Layout::shelfName(c, s), QStringLiteral("Shelf %1 of cabinet %2").arg(s).arg(c));
            for (int l = 1; l <= 16; ++l) {
                store.save(Layout::locationTitle(c, s, l), QStringLiteral("Title %1.%2.%3 xxxxxxxxxx").arg(c).arg(s).arg(l));
                store.save(Layout::locationPath(c, s, l),
                           QStringLiteral("/home/someone/Documents/Projects/Cabinet %1/Shelf %2/Folder %3")
                               .arg(c)
                               .arg(s)
                               .arg(l));
            }
        }
    }
    store.save(Layout::authorizedUserId(),
               QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQAAAAAAAAAAA$aGFzaGhhc2hoYXNoaGFzaA"));
    for (int k = 0; k < extraKeys; ++k)
        store.saveSetting(QStringLiteral("Extra%1").arg(k / 100), QStringLiteral("Key%1").arg(k),
                          QStringLiteral("a value of some forty characters, #%1").arg(k));
    transaction.commit();
}

void measure(const char* name, int extraKeys)
{
    constexpr int kRuns = 51;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Orvanta1_0/Orvanta1_0.db"));
    fill(path, extraKeys);
    Selection selection;
    SilentDialogs dialogs;
    NoLauncher launcher;
    NoEnd ender;

    const double gate = medianMs(kRuns, [&] {
        SettingsStore store(path);
        const Services services{store, selection, dialogs, launcher, ender};
        AccessGate access(services, false, [] { return nullptr; });
        access.load();
        access.show();
        if (!QTest::qWaitForWindowExposed(&access))
            std::abort();
    });

    SettingsStore store(path);
    CabinetModel model(store);
    int counter = 0;
    const double rename = medianMs(kRuns, [&] {
        model.renameShelf(1, 5, QStringLiteral("Renamed %1").arg(++counter));
        model.read(1, 5);
    });
    const double store16 = medianMs(kRuns, [&] {
        model.storeLocation(2, 16, 16, QStringLiteral("Stored %1").arg(++counter), QStringLiteral("/srv/data"));
        model.read(2, 16);
    });
    std::printf("%s (%lld keys, %lld bytes)\n", name, static_cast<long long>(store.readAll().size()),
                static_cast<long long>(QFileInfo(path).size()));
    std::printf("  open the store, show the gate   median %.3f ms\n", gate);
    std::printf("  rename a shelf + commit + read  median %.3f ms  (goal < 5 ms)\n", rename);
    std::printf("  store a folder-location + read  median %.3f ms  (goal < 5 ms)\n", store16);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    measure("full store", 0);
    measure("store of 100,000 keys", 100000 - 1588);
    return 0;
}
