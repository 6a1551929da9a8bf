// SPDX-License-Identifier: GPL-3.0-or-later
// Medians for the main window over a full store: its start-up, and each user action with its
// commit and the window shown anew; the backup export of that store; and the find window over a
// store whose every slot holds a long title and a long path.
#include "BenchSupport.h"

#include "browser/CellGrid.h"
#include "browser/MainWindow.h"
#include "exchange/BackupExport.h"
#include "folders/FolderProbe.h"
#include "folders/LocationFinder.h"
#include "store/Layout.h"
#include "store/SettingsStore.h"
#include "ui/Selection.h"
#include "windows/FindWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

// Every slot of the three cabinets with a title of 32 characters and a path of 200, in one
// transaction; a few words recur, so that a query matches many slots, as a real store's would.
void fillLong(SettingsStore& store)
{
    const QStringList words{QStringLiteral("Café"),  QStringLiteral("Reports"), QStringLiteral("Photos"),
                            QStringLiteral("Taxes"), QStringLiteral("Garden"),  QStringLiteral("Music")};
    SettingsStore::Transaction transaction(store);
    for (int c = 0; c < 3; ++c) {
        for (int s = 1; s <= 16; ++s) {
            for (int l = 1; l <= 16; ++l) {
                const int n = (c * 16 + s - 1) * 16 + l - 1;
                const QString title = QStringLiteral("%1 %2 folder %3.%4.%5 ")
                                          .arg(words[n % words.size()], words[(n / 6) % words.size()])
                                          .arg(c)
                                          .arg(s)
                                          .arg(l)
                                          .leftJustified(32, QLatin1Char('x'), true);
                QString path = QStringLiteral("/home/someone/Documents/%1/Cabinet %2/Shelf %3/Folder %4/")
                                   .arg(words[(n / 36) % words.size()])
                                   .arg(c)
                                   .arg(s)
                                   .arg(l);
                path = path.leftJustified(200, QLatin1Char('p'), true);
                store.save(Layout::locationTitle(c, s, l), title);
                store.save(Layout::locationPath(c, s, l), path);
            }
        }
    }
    transaction.commit();
}

// A share that hangs: every check blocks far longer than a click may take.
class HangingProbe : public FolderProbe {
public:
    FolderOutcome check(const QString&) const override
    {
        QThread::msleep(3000);
        return FolderOutcome::there();
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Bench::quietPlatformNoise();
    constexpr int kRuns = 51;
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("Orvanta1_0.db")));
    Bench::fill(store);
    Selection selection;
    Bench::AnsweringDialogs dialogs;
    Bench::NoLauncher launcher;
    Bench::NoEnd ender;
    const Services services{store, selection, dialogs, launcher, ender};

    std::unique_ptr<MainWindow> form;
    const double construct = Bench::medianMs(
        kRuns, [&] { form = std::make_unique<MainWindow>(services); }, [&] { form.reset(); });
    const double load = Bench::medianMs(
        kRuns, [&] { form->load(); },
        [&] {
            form = std::make_unique<MainWindow>(services);
            selection = Selection{};
        });

    int shelf = 0;
    // Each click starts the checks of its 16 folders; the answers of the click before are taken in
    // between, unmeasured.
    const auto clickShelves = [&] {
        return Bench::medianMs(
            kRuns,
            [&] {
                shelf = shelf % 16 + 1;
                Bench::press(form->findChild<QLabel*>(QStringLiteral("lblShelf%1").arg(shelf)));
            },
            [] { QCoreApplication::processEvents(); });
    };
    const double click = clickShelves();
    // A key move in each view, down its column and back to the top: every press lands on another cell.
    const auto keyMove = [&](const char* view) {
        auto* grid = form->findChild<CellGrid*>(QLatin1String(view));
        return Bench::medianMs(kRuns, [grid] {
            const int key = grid->current() % CellGrid::kRows == 0 ? Qt::Key_Home : Qt::Key_Down;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(grid, &press);
        });
    };
    const double shelfKey = keyMove("shelfGrid");
    const double locationKey = keyMove("locationGrid");
    auto* selector = form->findChild<QComboBox*>(QStringLiteral("cmbCabinets"));
    int cabinet = 0;
    const double change = Bench::medianMs(kRuns, [&] {
        cabinet = (cabinet + 1) % 3;
        selector->setCurrentIndex(cabinet);
        Q_EMIT selector->activated(cabinet);
    });
    int counter = 0;
    QAction* renameShelf = form->findChild<QAction*>(QStringLiteral("mnuRenameShelf"));
    const double rename = Bench::medianMs(
        kRuns, [&] { renameShelf->trigger(); }, [&] { dialogs.typed = QStringLiteral("Renamed %1").arg(++counter); });
    // Each undo takes back one of the renames, and each redo makes one again.
    QAction* undo = form->findChild<QAction*>(QStringLiteral("mnuUndo"));
    const double undone = Bench::medianMs(kRuns, [&] { undo->trigger(); });
    QAction* redo = form->findChild<QAction*>(QStringLiteral("mnuRedo"));
    const double redone = Bench::medianMs(kRuns, [&] { redo->trigger(); });
    QAction* deleteShelf = form->findChild<QAction*>(QStringLiteral("mnuDeleteShelf"));
    const double deletion = Bench::medianMs(kRuns, [&] { deleteShelf->trigger(); });
    form->setFolderProbe(std::make_shared<HangingProbe>());
    const double hungClick = clickShelves();
    form.reset();

    const QString backup = dir.filePath(QStringLiteral("Quelms1_0Bkp.reg"));
    const double exported = Bench::medianMs(kRuns, [&] { BackupExport::exportSettings(store, backup); });

    // Typed and taken back a character at a time: every keystroke changes the query, and its
    // first letter alone matches every slot.
    SettingsStore longStore(dir.filePath(QStringLiteral("long.db")));
    fillLong(longStore);
    std::unique_ptr<FindWindow> find;
    const double findOpen = Bench::medianMs(
        kRuns, [&] { find = std::make_unique<FindWindow>(LocationFinder::read(longStore), nullptr); },
        [&] { find.reset(); });
    find->show();
    auto* text = find->findChild<QLineEdit*>(QStringLiteral("txtFind"));
    const QString typed = QStringLiteral("folder 1.1 cafe rep");
    int at = 0;
    bool backwards = false;
    const double keystroke = Bench::medianMs(4 * static_cast<int>(typed.size()) + 1, [&] {
        if (!backwards && at == typed.size())
            backwards = true;
        else if (backwards && at == 0)
            backwards = false;
        const QChar next = backwards ? QChar() : typed[at];
        at += backwards ? -1 : 1;
        QKeyEvent press(QEvent::KeyPress, backwards ? int(Qt::Key_Backspace) : next.toUpper().unicode(), Qt::NoModifier,
                        backwards ? QString() : QString(next));
        QCoreApplication::sendEvent(text, &press);
    });
    find.reset();

    std::printf("full store: %lld keys\n", static_cast<long long>(store.readAll().size()));
    std::printf("  main window construction      median %7.3f ms\n", construct);
    std::printf("  main window load step         median %7.3f ms  (one read of the store)\n", load);
    std::printf("  shelf click, folders checked  median %7.3f ms  (goal < 0.5 ms)\n", click);
    std::printf("  shelf click, checks hung      median %7.3f ms  (goal < 5 ms)\n", hungClick);
    std::printf("  arrow key in the shelves      median %7.3f ms  (goal < 5 ms)\n", shelfKey);
    std::printf("  arrow key in the locations    median %7.3f ms  (goal < 5 ms)\n", locationKey);
    std::printf("  cabinet change                median %7.3f ms  (goal < 0.5 ms)\n", change);
    std::printf("  rename a shelf, with commit   median %7.3f ms  (goal < 5 ms)\n", rename);
    std::printf("  undo a rename, with commit    median %7.3f ms  (goal < 5 ms)\n", undone);
    std::printf("  redo a rename, with commit    median %7.3f ms  (goal < 5 ms)\n", redone);
    std::printf("  delete a shelf, with commit   median %7.3f ms  (goal < 5 ms)\n", deletion);
    std::printf("  backup export                 median %7.3f ms  (goal < 10 ms)\n", exported);
    std::printf("every slot with a 32-character title and a 200-character path:\n");
    std::printf("  find window opened            median %7.3f ms  (one read of the store)\n", findOpen);
    std::printf("  keystroke in the find window  median %7.3f ms  (goal < 5 ms)\n", keystroke);
    return 0;
}
