// SPDX-License-Identifier: GPL-3.0-or-later
// Medians for the main window over a full store and, side by side, over a store of 100,000 rows with
// keys the program does not know in every section: its start-up, and each user action through the
// menus and keys a user has, with its commit, its undo step and the window shown anew; the backup
// export of the full store; and the find window over a store whose every slot holds a long title
// and a long path.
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
#include <memory>
#include <vector>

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

struct Figure {
    const char* name;
    double ms;
    const char* goal; // nothing when the figure has none
};

// A key pressed in a view, as the user's keyboard sends it.
void key(QWidget* view, int code)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &press);
}

// Every figure of the main window over the store at the path, each action taken as the user takes
// it: the menus' actions, the keys in the views, a click on a shelf.
std::vector<Figure> windowFigures(const QString& path)
{
    constexpr int kRuns = 51;
    SettingsStore store(path);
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

    // The folder-locations are shown, as after a click on a shelf.
    form->setOuterHeightTwips(MainWindow::kFullHeight);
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
        return Bench::medianMs(
            kRuns, [grid] { key(grid, grid->current() % CellGrid::kRows == 0 ? Qt::Key_Home : Qt::Key_Down); });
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
    const auto action = [&](const char* name) { return form->findChild<QAction*>(QLatin1String(name)); };
    const auto typing = [&] { dialogs.typed = QStringLiteral("Renamed %1").arg(++counter); };
    const double rename = Bench::medianMs(
        kRuns, [&] { action("mnuRenameShelf")->trigger(); }, typing);
    // Each undo takes back one of the renames, and each redo makes one again.
    const double undone = Bench::medianMs(kRuns, [&] { action("mnuUndo")->trigger(); });
    const double redone = Bench::medianMs(kRuns, [&] { action("mnuRedo")->trigger(); });
    const double renameCabinet = Bench::medianMs(
        kRuns, [&] { action("mnuRenameCabinet")->trigger(); }, typing);
    const double setDefault = Bench::medianMs(kRuns, [&] { action("mnuSetDefaultCabinet")->trigger(); });
    const double renameTitle = Bench::medianMs(
        kRuns, [&] { action("mnuRenameLocation")->trigger(); }, typing);
    // Each removal and deletion is of a filled slot or shelf: the one before is undone in between.
    const auto undo = [&] { action("mnuUndo")->trigger(); };
    const double removal = Bench::medianMs(
        kRuns, [&] { action("mnuRemoveFolderLocation")->trigger(); }, undo);
    const double deletion = Bench::medianMs(
        kRuns, [&] { action("mnuDeleteShelf")->trigger(); }, undo);
    form->setFolderProbe(std::make_shared<HangingProbe>());
    const double hungClick = clickShelves();
    form.reset();
    return {
        {"main window construction", construct, nullptr},
        {"main window load step", load, nullptr},
        {"shelf click, folders checked", click, "0.5"},
        {"shelf click, checks hung", hungClick, "5"},
        {"arrow key in the shelves", shelfKey, "5"},
        {"arrow key in the locations", locationKey, "5"},
        {"cabinet change", change, "0.5"},
        {"rename a shelf, with commit", rename, "5"},
        {"undo a rename, with commit", undone, "5"},
        {"redo a rename, with commit", redone, "5"},
        {"rename a cabinet, with commit", renameCabinet, "5"},
        {"set the default cabinet", setDefault, "5"},
        {"rename a title, with commit", renameTitle, "5"},
        {"remove a folder-location", removal, "5"},
        {"delete a shelf, with commit", deletion, "5"},
    };
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Bench::quietPlatformNoise();
    constexpr int kRuns = 51;
    constexpr int kLargeRows = 100000;
    QTemporaryDir dir;
    const QString largePath = dir.filePath(QStringLiteral("large.db"));
    {
        SettingsStore large(largePath);
        Bench::fill(large, Bench::extraKeysFor(kLargeRows));
    }
    const QString fullPath = dir.filePath(QStringLiteral("Orvanta1_0.db"));
    {
        SettingsStore full(fullPath);
        Bench::fill(full);
    }
    // A first pass, not counted, lays out the texts both stores share once: the store measured first
    // would otherwise pay for the font's caches alone.
    windowFigures(fullPath);
    const std::vector<Figure> full = windowFigures(fullPath);
    const std::vector<Figure> large = windowFigures(largePath);
    SettingsStore store(fullPath);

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

    std::printf("full store: %lld keys, beside a store of %d rows with unknown keys in every section\n",
                static_cast<long long>(store.readAll().size()), kLargeRows);
    for (size_t i = 0; i < full.size(); ++i) {
        std::printf("  %-30s median %7.3f ms   100,000 rows median %7.3f ms", full[i].name, full[i].ms, large[i].ms);
        if (full[i].goal)
            std::printf("  (goal < %s ms)", full[i].goal);
        std::printf("\n");
    }
    std::printf("full store:\n");
    std::printf("  backup export                  median %7.3f ms  (goal < 10 ms)\n", exported);
    std::printf("every slot with a 32-character title and a 200-character path:\n");
    std::printf("  find window opened            median %7.3f ms  (one read of the store)\n", findOpen);
    std::printf("  keystroke in the find window  median %7.3f ms  (goal < 5 ms)\n", keystroke);
    return 0;
}
