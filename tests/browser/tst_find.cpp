// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "browser/MainWindow.h"
#include "folders/LocationFinder.h"
#include "windows/FindWindow.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

using Box = ScriptedDialogs::Box;
using Choice = FindWindow::Choice;

namespace {

// Line break used to build the expected message-box texts in
// enterReportsWhatADoubleClickReports_data. The texts are compared whole, so a bare "\n" there
// would not match.
const QString kCrLf = QStringLiteral("\r\n");

// Folder-locations spread over the three cabinets, with accents, placeholders and empty slots.
void fill(StoreRig& rig)
{
    // Cabinet names use 1-based keys: "Cabinet1Name" names cabinet 0 and "Cabinet2Name" names
    // cabinet 1. Shelf sections use the 0-based cabinet index. So the Tax Papers slot at cabinet 1
    // shows as "Cabinet2: Work" on shelf "Finance", and cabinet 2 gets no name at all.
    rig.put("CabinetNames", "Cabinet1Name", "Home");
    rig.put("CabinetNames", "Cabinet2Name", "Work");
    rig.put("Cabinet0Shelves", "Shelf1Name", "Personal");
    rig.put("Cabinet0Shelves", "Shelf2Name", "Memories");
    rig.put("Cabinet1Shelves", "Shelf16Name", "Finance");
    // Writes one slot's Title and Path keys. For example, location(1, 16, 3, ...) writes
    // Cabinet1Shelf16Location3Title and Cabinet1Shelf16Location3Path under section
    // Cabinet1Shelf16Locations.
    const auto location = [&rig](int c, int s, int l, const QString& title, const QString& path) {
        const QString section = QStringLiteral("Cabinet%1Shelf%2Locations").arg(c).arg(s);
        const QString key = QStringLiteral("Cabinet%1Shelf%2Location%3").arg(c).arg(s).arg(l);
        rig.put(section, key + "Title", title);
        rig.put(section, key + "Path", path);
    };
    location(0, 1, 1, QStringLiteral("Café Receipts"), "/home/u/Documents/Receipts");
    location(0, 1, 2, "Photos 2023", "/home/u/Pictures/2023");
    location(0, 2, 16, "Old Photos", "/mnt/archive/old");
    location(1, 2, 5, "Myphotos", "/home/u/my");
    location(1, 3, 1, "Reports", "/srv/work/photos-backup");
    location(1, 16, 3, "Tax Papers", "/srv/work/tax");
    // These two slots, "..." with no path and an empty title with no path, are the ones the finder
    // drops. That turns these ten slots into the eight that foundLocationCarriesWhatIsShown
    // counts. "Empty One" is kept although its path is empty.
    location(2, 1, 1, "...", "");
    location(2, 1, 2, "", "");
    location(2, 1, 3, "Empty One", "");
    // Neither cabinet 2 nor shelf 16 of cabinet 2 has a stored name, so this slot tests the labels
    // the finder falls back to.
    location(2, 16, 16, "(scanned) Photos", "/data/scans");
}

// Flattens matches to "cabinet.shelf.location", for example {1, 16, 3, ...} becomes "1.16.3". This
// lets the ranking rows state the expected order compactly.
QStringList places(const QList<FoundLocation>& found)
{
    QStringList texts;
    for (const FoundLocation& f : found)
        texts << QStringLiteral("%1.%2.%3").arg(f.cabinet).arg(f.shelf).arg(f.location);
    return texts;
}

// Looks up the query field by object name. The tests dereference the result directly, so the find
// window must keep this name.
QLineEdit* textOf(QWidget& window)
{
    return window.findChild<QLineEdit*>("txtFind");
}

// Looks up the match list by object name, the same way textOf does.
QTreeWidget* listOf(QWidget& window)
{
    return window.findChild<QTreeWidget*>("lstMatches");
}

// Gives the cells of one top-level row in column order: cabinet, shelf, title, path. The row must
// be below topLevelItemCount().
QStringList rowTexts(QTreeWidget* list, int row)
{
    QStringList texts;
    for (int column = 0; column < list->columnCount(); ++column)
        texts << list->topLevelItem(row)->text(column);
    return texts;
}

// Shows the window as its opener does, with the focus where a user finds it.
void showForTyping(QWidget& window)
{
    // The key clicks that follow go to the focused widget, so the window must be active before a
    // test types into it.
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// A main window over the fixture, as a second after start.
struct Browser : MainWindowFixture {
    // Reads are counted from before open(). A test can therefore take rig.reads() after
    // construction as a baseline and see only what the find window reads.
    Browser()
    {
        fill(rig);
        rig.countReads();
        open();
        // Ctrl+F is sent to the main window, so it must be active for the shortcut to fire.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    // Ctrl+F, then the query and the keys in the find window.
    void find(const QString& query, QKeyCombination key)
    {
        // The script must be queued before the key press, because it is what drives the find
        // window once it opens.
        expectFind(query, key);
        pressCtrlF();
    }
    void expectFind(const QString& query, QKeyCombination key)
    {
        // Runs later, when the find window opens, so query and key are captured by value. setText
        // puts the whole query in one change. The key then goes to the text field, and the
        // window's result is returned to the caller: Accepted if a choice closed it, Rejected
        // otherwise.
        rig.dialogs.onWindow([query, key](QDialog& window) {
            showForTyping(window);
            textOf(window)->setText(query);
            QTest::keyClick(textOf(window), key.key(), key.keyboardModifiers());
            return window.result();
        });
    }
    void pressCtrlF()
    {
        // Exactly one window, "frmFind", may have opened, and its script must have been used up.
        QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(rig.dialogs.windows, QStringList{"frmFind"});
        QVERIFY(rig.dialogs.scriptDone());
    }
};

} // namespace

// Each *_data slot supplies the rows for the slot of the same name without the suffix.
class TestFind : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Finding
    void ranking_data();
    void ranking();
    void foundLocationCarriesWhatIsShown();

    // The find window
    void windowShowsMatchesAsTyped();
    void arrowsMoveWhileTheTextKeepsTheFocus();
    void onlyTheTextHasTheFocus();
    void keysChoose_data();
    void keysChoose();
    void doubleClickShowsTheRow();
    void enterWithoutMatchesChoosesNothing();
    void typingDoesNotReadTheStore();

    // From the main window
    void menuItemOpensTheWindow();
    void enterOpensTheFolder();
    void enterReportsWhatADoubleClickReports_data();
    void enterReportsWhatADoubleClickReports();
    void ctrlEnterShowsItInTheMainWindow();
    void escapeChangesNothing();
};

// ---- Finding ----

void TestFind::ranking_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    // Title starts with it, a title word starts with it, the title holds it, only the path does;
    // ties in cabinet, shelf, folder-location order.
    QTest::newRow("four ranks") << "photos" << QStringList{"0.1.2", "0.2.16", "2.16.16", "1.2.5", "1.3.1"};
    // Case is ignored, giving the same list as "photos". "Photos 2023" begins with it. "Old
    // Photos" and "(scanned) Photos" have a word that begins with it, in cabinet order. "Myphotos"
    // holds it inside a word. "Reports" matches only through /srv/work/photos-backup.
    QTest::newRow("case") << "PHOTOS" << QStringList{"0.1.2", "0.2.16", "2.16.16", "1.2.5", "1.3.1"};
    // "cafe" finds "Café Receipts", and so does the next row's upper-case E followed by a
    // combining acute accent.
    QTest::newRow("accent left out") << "cafe" << QStringList{"0.1.1"};
    QTest::newRow("accent decomposed") << QStringLiteral("CAFE\u0301") << QStringList{"0.1.1"};
    // Every query word must match. "20" rules out "Old Photos" and "(scanned) Photos", leaving
    // only "Photos 2023".
    QTest::newRow("words begin the title") << "pho 20" << QStringList{"0.1.2"};
    // Held inside words only: the store's order again, the path-only match still last.
    QTest::newRow("inside words") << "hot" << QStringList{"0.1.2", "0.2.16", "1.2.5", "2.16.16", "1.3.1"};
    // The punctuation is part of the searched text, so "scanned) ph" still finds "(scanned)
    // Photos".
    QTest::newRow("phrase after punctuation") << "scanned) ph" << QStringList{"2.16.16"};
    QTest::newRow("words out of order") << "2023 photos" << QStringList{"0.1.2"};
    QTest::newRow("title word before path word") << "old photos" << QStringList{"0.2.16"};
    // Each word may match in a different field: "tax" in the title and "srv" in the path.
    QTest::newRow("one word in the title, one in the path") << "tax srv" << QStringList{"1.16.3"};
    // Both match only through their paths, so they tie. They follow store order with shelves
    // compared as numbers: shelf 3 before shelf 16, not the text order where "16" sorts first.
    QTest::newRow("path fragment") << "srv/work" << QStringList{"1.3.1", "1.16.3"};
    // One word with no match anywhere removes every result.
    QTest::newRow("a word found nowhere") << "photos zebra" << QStringList{};
    QTest::newRow("title without a folder") << "empty" << QStringList{"2.1.3"};
    // The "..." slot was dropped at reading, so its title can never be found.
    QTest::newRow("placeholder never matches") << "..." << QStringList{};
    // A query of only spaces, like an empty one, lists nothing rather than everything.
    QTest::newRow("blank query") << "   " << QStringList{};
    QTest::newRow("empty query") << "" << QStringList{};
}

void TestFind::ranking()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    StoreRig rig;
    fill(rig);
    // Each row builds a fresh store, so rows cannot affect each other.
    QCOMPARE(places(LocationFinder::read(*rig.store).find(query)), expected);
}

void TestFind::foundLocationCarriesWhatIsShown()
{
    StoreRig rig;
    fill(rig);
    const LocationFinder finder = LocationFinder::read(*rig.store);
    // Only slots with a title or a folder are kept.
    QCOMPARE(finder.size(), 8);
    // The braces give cabinet, shelf and location numbers, then the cabinet label, the shelf name,
    // the title and the path, in the column order the find window shows.
    QCOMPARE(finder.find("tax"),
             (QList<FoundLocation>{{1, 16, 3, "Cabinet2: Work", "Finance", "Tax Papers", "/srv/work/tax"}}));
    // An unnamed cabinet is its bare entry, an unnamed shelf the placeholder.
    QCOMPARE(finder.find("scanned"),
             (QList<FoundLocation>{{2, 16, 16, "Cabinet3: ", "...", "(scanned) Photos", "/data/scans"}}));
}

// ---- The find window ----

void TestFind::windowShowsMatchesAsTyped()
{
    StoreRig rig;
    fill(rig);
    // The finder is read from the store once, here. The window gets it whole and has no parent.
    FindWindow window(LocationFinder::read(*rig.store), nullptr);
    showForTyping(window);
    QCOMPARE(window.windowTitle(), QStringLiteral(" Find Folder-Location"));
    QCOMPARE(QApplication::focusWidget(), textOf(window));
    QTreeWidget* list = listOf(window);
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Cabinet"));
    QCOMPARE(list->topLevelItemCount(), 0); // nothing typed, nothing listed
    // keyClicks types one character at a time, so the list must already update while typing.
    QTest::keyClicks(textOf(window), "tax");
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(rowTexts(list, 0), (QStringList{"Cabinet2: Work", "Finance", "Tax Papers", "/srv/work/tax"}));
    // The best match is selected without any arrow key.
    QCOMPARE(list->selectedItems(), QList<QTreeWidgetItem*>{list->topLevelItem(0)});
    // Backspace and "ypo" turn "tax" into "taypo", which matches nothing, so the list empties
    // again.
    QTest::keyClick(textOf(window), Qt::Key_Backspace);
    QTest::keyClicks(textOf(window), "ypo");
    QCOMPARE(list->topLevelItemCount(), 0);
    QVERIFY(!textOf(window)->accessibleName().isEmpty());
    QVERIFY(!list->accessibleName().isEmpty());
}

void TestFind::arrowsMoveWhileTheTextKeepsTheFocus()
{
    StoreRig rig;
    fill(rig);
    FindWindow window(LocationFinder::read(*rig.store), nullptr);
    showForTyping(window);
    QTest::keyClicks(textOf(window), "photos");
    QTreeWidget* list = listOf(window);
    // Gives -1 unless exactly one row is selected, so a selection left on two rows also fails the
    // checks.
    const auto currentRow = [list] {
        const QList<QTreeWidgetItem*> selected = list->selectedItems();
        return selected.size() == 1 ? list->indexOfTopLevelItem(selected[0]) : -1;
    };
    QCOMPARE(currentRow(), 0);
    QTest::keyClick(textOf(window), Qt::Key_Up); // already at the top
    QCOMPARE(currentRow(), 0);
    // Six Downs over five matches: the selection stops at row 4 and does not wrap to the top.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(textOf(window), Qt::Key_Down);
    QCOMPARE(currentRow(), 4); // stops at the last
    QTest::keyClick(textOf(window), Qt::Key_Up);
    QCOMPARE(currentRow(), 3);
    QCOMPARE(list->selectedItems(), QList<QTreeWidgetItem*>{list->topLevelItem(3)});
    // Arrows move the selection in the list while the focus and the typed text stay in the field.
    QCOMPARE(QApplication::focusWidget(), textOf(window));
    QCOMPARE(textOf(window)->text(), QStringLiteral("photos"));
    // A new word starts again at the best match.
    QTest::keyClicks(textOf(window), " 20");
    // "photos 20" leaves only "Photos 2023", and the selection returns to row 0.
    QCOMPARE(currentRow(), 0);
}

// A screen reader hears one focus, the text's: the chosen match is selected, never focused, whether
// typing, the arrows or a click chose it.
void TestFind::onlyTheTextHasTheFocus()
{
    StoreRig rig;
    fill(rig);
    FindWindow window(LocationFinder::read(*rig.store), nullptr);
    showForTyping(window);
    QTreeWidget* list = listOf(window);
    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(textOf(window));
    QAccessibleInterface* matches = QAccessible::queryAccessibleInterface(list);
    // Names of the list's accessible children that report focus. The list must never report any.
    const auto focusedCells = [matches] {
        QStringList focused;
        for (int i = 0; i < matches->childCount(); ++i) {
            if (matches->child(i)->state().focused)
                focused << matches->child(i)->text(QAccessible::Name);
        }
        return focused;
    };
    // Only column 2, the title, is collected, so each selected row counts once.
    const auto selectedTitle = [matches] {
        QStringList selected;
        for (int i = 0; i < matches->childCount(); ++i) {
            if (matches->child(i)->state().selected && matches->child(i)->tableCellInterface() &&
                matches->child(i)->tableCellInterface()->columnIndex() == 2)
                selected << matches->child(i)->text(QAccessible::Name);
        }
        return selected;
    };
    QTest::keyClicks(textOf(window), "photos");
    QCOMPARE(list->topLevelItemCount(), 5);
    // No current index means the view never gives a row item focus.
    QVERIFY(!list->currentIndex().isValid());
    QCOMPARE(focusedCells(), QStringList());
    QCOMPARE(selectedTitle(), QStringList{rowTexts(list, 0)[2]});
    QVERIFY(text->state().focused);
    QVERIFY(!matches->state().focused);
    QTest::keyClick(textOf(window), Qt::Key_Down);
    QCOMPARE(focusedCells(), QStringList());
    QCOMPARE(selectedTitle(), QStringList{rowTexts(list, 1)[2]});
    // A click on the third row must select it just as the arrows do, without taking focus from the
    // field.
    const QRect third = list->visualItemRect(list->topLevelItem(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
    QVERIFY(!list->currentIndex().isValid());
    QCOMPARE(focusedCells(), QStringList());
    QCOMPARE(selectedTitle(), QStringList{rowTexts(list, 2)[2]});
    QCOMPARE(QApplication::focusWidget(), textOf(window));
    QVERIFY(text->state().focused);
}

void TestFind::keysChoose_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<std::optional<Choice>>("expected");
    // The second match of "photos": "Old Photos".
    QTest::newRow("Enter opens") << int(Qt::Key_Return) << int(Qt::NoModifier)
                                 << std::optional<Choice>(Choice{Choice::Action::Open, 0, 2, 16});
    // The keypad's Enter arrives as Key_Enter with KeypadModifier, not as Key_Return.
    QTest::newRow("keypad Enter opens") << int(Qt::Key_Enter) << int(Qt::KeypadModifier)
                                        << std::optional<Choice>(Choice{Choice::Action::Open, 0, 2, 16});
    QTest::newRow("Ctrl+Enter shows") << int(Qt::Key_Return) << int(Qt::ControlModifier)
                                      << std::optional<Choice>(Choice{Choice::Action::Show, 0, 2, 16});
    QTest::newRow("Ctrl+T opens a terminal") << int(Qt::Key_T) << int(Qt::ControlModifier)
                                             << std::optional<Choice>(Choice{Choice::Action::Terminal, 0, 2, 16});
    QTest::newRow("Ctrl+Shift+C copies the path") << int(Qt::Key_C) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                                  << std::optional<Choice>(Choice{Choice::Action::CopyPath, 0, 2, 16});
    // An empty optional stands for no choice, and the window closes as Rejected.
    QTest::newRow("Escape closes") << int(Qt::Key_Escape) << int(Qt::NoModifier) << std::optional<Choice>();
}

void TestFind::keysChoose()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(std::optional<Choice>, expected);
    StoreRig rig;
    fill(rig);
    FindWindow window(LocationFinder::read(*rig.store), nullptr);
    showForTyping(window);
    QTest::keyClicks(textOf(window), "photos");
    // After "photos", one Down selects row 1, "Old Photos".
    QTest::keyClick(textOf(window), Qt::Key_Down);
    QTest::keyClick(textOf(window), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(expected ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(window.choice(), expected);
}

void TestFind::doubleClickShowsTheRow()
{
    StoreRig rig;
    fill(rig);
    FindWindow window(LocationFinder::read(*rig.store), nullptr);
    showForTyping(window);
    QTest::keyClicks(textOf(window), "photos");
    QTreeWidget* list = listOf(window);
    // Row 2 of "photos" is "(scanned) Photos", 2.16.16.
    const QPoint row = list->visualItemRect(list->topLevelItem(2)).center();
    // A single click comes first, as it does in a real double click. The double click then chooses
    // Show, not Open.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.choice(), std::optional<Choice>(Choice{Choice::Action::Show, 2, 16, 16}));
}

void TestFind::enterWithoutMatchesChoosesNothing()
{
    StoreRig rig;
    fill(rig);
    FindWindow window(LocationFinder::read(*rig.store), nullptr);
    showForTyping(window);
    // "zebra" matches nothing, so neither Return nor Ctrl+Return has a row to choose.
    QTest::keyClicks(textOf(window), "zebra");
    for (Qt::KeyboardModifier modifier : {Qt::NoModifier, Qt::ControlModifier})
        QTest::keyClick(textOf(window), Qt::Key_Return, modifier);
    QVERIFY(window.isVisible());
    QCOMPARE(window.choice(), std::nullopt);
}

void TestFind::typingDoesNotReadTheStore()
{
    Browser b;
    int readsAtOpening = -1;
    int readsAfterTyping = -1;
    int matches = -1;
    // The baseline is taken after the main window has opened, so only what Ctrl+F and typing read
    // is counted.
    const int before = b.rig.reads();
    // Captures by reference. If the script never runs, the counters stay -1 and the comparisons
    // fail.
    b.rig.dialogs.onWindow([&](QDialog& window) {
        showForTyping(window);
        readsAtOpening = b.rig.reads() - before;
        QTest::keyClicks(textOf(window), "ph 2");
        QTest::keyClick(textOf(window), Qt::Key_Backspace);
        QTest::keyClicks(textOf(window), "o");
        QTest::keyClick(textOf(window), Qt::Key_Down);
        readsAfterTyping = b.rig.reads() - before;
        matches = listOf(window)->topLevelItemCount();
        QTest::keyClick(textOf(window), Qt::Key_Escape);
        return window.result();
    });
    QTest::keyClick(b.form.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(readsAtOpening, 1); // all three cabinets at once
    QCOMPARE(readsAfterTyping, 1);
    // The text ends as "ph o". Both words are found in Photos 2023, Old Photos, Myphotos,
    // (scanned) Photos and, through its path, Reports: five rows.
    QCOMPARE(matches, 5);
}

// ---- From the main window ----

void TestFind::menuItemOpensTheWindow()
{
    Browser b;
    auto* item = b.form->findChild<QAction*>("mnuFindLocation");
    QVERIFY(item);
    QCOMPARE(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));

    QString title;
    b.rig.dialogs.onWindow([&title](QDialog& window) {
        title = window.windowTitle();
        // Returns Rejected without showing the window. Only the title and the window's name are
        // checked.
        return int(QDialog::Rejected);
    });
    item->trigger();
    QCOMPARE(title, QStringLiteral(" Find Folder-Location"));
    QCOMPARE(b.rig.dialogs.windows, QStringList{"frmFind"});
}

void TestFind::enterOpensTheFolder()
{
    Browser b;
    // Title and store contents are recorded before the find, to prove Enter leaves both as they
    // were.
    const QString title = b.form->windowTitle();
    const QString stored = b.rig.contents();
    b.find("tax", Qt::Key_Return);
    QCOMPARE(b.rig.launcher.starts,
             (QList<RecordingLauncher::Start>{{"folder", "/srv/work/tax", Launcher::WindowState::NormalWithFocus}}));
    QVERIFY(b.rig.dialogs.boxes.isEmpty());
    // The main window stays as it was.
    QCOMPARE(b.form->windowTitle(), title);
    QCOMPARE(b.rig.selection.activeCabinet, 0);
    QCOMPARE(b.rig.selection.activeShelf, 1);
    QCOMPARE(b.rig.contents(), stored);
}

void TestFind::enterReportsWhatADoubleClickReports_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    // The row's error is what the launcher fails its next start with.
    QTest::newRow("no folder") << "empty" << -1
                               << "The Folder-Location was found empty." + kCrLf + kCrLf +
                                      "To memorize a new folder-path in this Folder-Location, right-click on this "
                                      "Folder-Location again and choose ''New Folder Location...''";
    QTest::newRow("folder gone") << "tax" << int(Launcher::kPathNotFound)
                                 << "The folder of this Folder-Location could not be opened:" + kCrLf +
                                        "/srv/work/tax" + kCrLf + kCrLf +
                                        "It was not found: it may have been moved, renamed or deleted.";
}

void TestFind::enterReportsWhatADoubleClickReports()
{
    QFETCH(QString, query);
    QFETCH(int, error);
    QFETCH(QString, text);
    Browser b;
    // The order matters: the failure and the find script are set up, then the answer to the box
    // that follows, and only then does Ctrl+F open the window.
    b.rig.launcher.failNextWith = error;
    b.expectFind(query, Qt::Key_Return);
    b.rig.dialogs.answer(Dialogs::Answer::Ok);
    b.pressCtrlF();
    QCOMPARE(b.rig.dialogs.boxes, (QList<Box>{{text, "Open Location", Dialogs::Buttons::Ok, Dialogs::Icon::Critical}}));
}

void TestFind::ctrlEnterShowsItInTheMainWindow()
{
    Browser b;
    const QString stored = b.rig.contents();
    // Ctrl+Return shows the match in the main window instead of launching it.
    b.find("tax", QKeyCombination(Qt::ControlModifier, Qt::Key_Return));
    QVERIFY(b.rig.launcher.starts.isEmpty());
    // The selection moves to Tax Papers at 1.16.3.
    QCOMPARE(b.rig.selection.activeCabinet, 1);
    QCOMPARE(b.rig.selection.activeShelf, 16);
    QCOMPARE(b.rig.selection.activeLocation, 3);
    QCOMPARE(b.form->findChild<QComboBox*>("cmbCabinets")->currentText(), QStringLiteral("Cabinet2: Work"));
    QCOMPARE(b.label("lblActiveShelfName")->text(), QStringLiteral("Locations of Shelf 16: Finance"));
    // The shown shelf's label and shelf 1's label have different background colours after the
    // move.
    QCOMPARE(b.label("lblShelf16")->palette().color(QPalette::Window), QColor(255, 128, 0));
    QCOMPARE(b.label("lblShelf1")->palette().color(QPalette::Window), QColor(192, 0, 0));
    QCOMPARE(b.label("lblLocation3")->text(), QStringLiteral("Tax Papers"));
    QCOMPARE(b.form->windowTitle(), QStringLiteral(" Orvanta 1.0 [/srv/work/tax]"));
    // The focus goes to the location grid, so the keyboard continues on the shown slot.
    QCOMPARE(QApplication::focusWidget(), b.form->findChild<QWidget*>("locationGrid"));
    // Showing a match only selects it, so the store file stays byte for byte the same.
    QCOMPARE(b.rig.contents(), stored);
    QVERIFY(b.rig.dialogs.boxes.isEmpty());
}

void TestFind::escapeChangesNothing()
{
    Browser b;
    const QString title = b.form->windowTitle();
    b.find("tax", Qt::Key_Escape);
    // Escape launches nothing and keeps the main window's selection and title.
    QVERIFY(b.rig.launcher.starts.isEmpty());
    QCOMPARE(b.rig.selection.activeCabinet, 0);
    QCOMPARE(b.form->windowTitle(), title);
}

ORVANTA_TEST_MAIN(TestFind)
#include "tst_find.moc"
