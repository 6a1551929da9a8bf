// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowFixture.h"
#include "TableProbe.h"
#include "TestMain.h"

#include "browser/CellGrid.h"
#include "browser/GridCell.h"
#include "browser/MainWindow.h"
#include "ui/Twips.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>

using Box = ScriptedDialogs::Box;
using Prompt = ScriptedDialogs::Prompt;

namespace {

// Windows line breaks, used to build the exact text expected in the message box for an empty
// folder-location.
const QString kCrLf = QStringLiteral("\r\n");

// A main window over a store with named cabinets, a few named shelves and folder-locations.
struct Browser : MainWindowFixture {
    // Seeds the store before the window opens: cabinet 1 gets a name, cabinet 0 gets shelves 1, 3
    // and 12, and shelf 1 of cabinet 0 gets folder-locations 1, 5 and 12, each with a title and a
    // path. All other cells stay unnamed, which several tests rely on (shelf 6, location 2).
    Browser()
    {
        rig.put("CabinetNames", "Cabinet1Name", "Projects");
        for (int s : {1, 3, 12})
            rig.put("Cabinet0Shelves", QStringLiteral("Shelf%1Name").arg(s), QStringLiteral("S%1").arg(s));
        for (int l : {1, 5, 12}) {
            rig.put("Cabinet0Shelf1Locations", QStringLiteral("Cabinet0Shelf1Location%1Title").arg(l),
                    QStringLiteral("T%1").arg(l));
            rig.put("Cabinet0Shelf1Locations", QStringLiteral("Cabinet0Shelf1Location%1Path").arg(l),
                    QStringLiteral("/srv/t%1").arg(l));
        }
        // Every folder is there: nothing is marked while the views are looked at.
        open(std::make_shared<TableProbe>());
        // The window must be active before keys are sent, because key() sends to the window's
        // focus widget; the constructor stops here if activation never happens.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    // Cells are found by object name, numbered 1 to 16 in each view, so these return null for
    // numbers outside that range.
    GridCell* shelf(int s) const { return find<GridCell>(QStringLiteral("lblShelf%1").arg(s)); }
    GridCell* location(int l) const { return find<GridCell>(QStringLiteral("lblLocation%1").arg(l)); }
    // The two views are the CellGrid containers that hold the focus and the current cell; the
    // GridCell widgets inside them only display.
    CellGrid* shelves() const { return find<CellGrid>("shelfGrid"); }
    CellGrid* locations() const { return find<CellGrid>("locationGrid"); }
    // Keys go where a user's keys go: to the window's widget with the focus.
    void key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        // Needs the window to have a focus widget; sending to the view directly would skip the
        // routing that F6, Tab and the menu keys go through.
        QTest::keyClick(form->focusWidget(), Qt::Key(key), modifiers);
    }
    // Everything the two views, the arrow, the captions, the marker and the title show, and the selection.
    QStringList shown() const
    {
        // Builds a snapshot that two windows can be compared by: the active shelf and location,
        // the title, four labels with their text and twips geometry, and each cell's text with its
        // background and text colours. Two windows reached by different routes should then yield
        // equal lists.
        QStringList all{
            QStringLiteral("shelf %1 location %2").arg(rig.selection.activeShelf).arg(rig.selection.activeLocation),
            form->windowTitle()};
        for (const char* name : {"lblArrow", "lblActiveCabinetName", "lblActiveShelfName", "lblActiveLocationMark"}) {
            const auto* label = find<QLabel>(name);
            const QRectF r = Twips::geometry(label);
            all << QStringLiteral("%1 %2 %3,%4,%5,%6")
                       .arg(name, label->text())
                       .arg(r.x())
                       .arg(r.y())
                       .arg(r.width())
                       .arg(r.height());
        }
        // Each view has 16 cells, so this adds 32 entries after the label lines.
        for (int n = 1; n <= 16; ++n) {
            for (const GridCell* cell : {shelf(n), location(n)})
                all << cell->text() + QLatin1Char(' ') + cell->palette().color(QPalette::Window).name() +
                           cell->palette().color(QPalette::WindowText).name();
        }
        return all;
    }
};

} // namespace

// QtTest runs each private slot as a test, and a slot named with a _data suffix supplies the rows
// for the slot of the same name.
class TestGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void arrowKeysMoveAsAClick_data();
    void arrowKeysMoveAsAClick();
    void keysRunWhatTheMenusRun_data();
    void keysRunWhatTheMenusRun();
    void enterOpensAsADoubleClick();
    void menuKeysOpenThePopUpAtTheCell_data();
    void menuKeysOpenThePopUpAtTheCell();
    void f6CyclesTheThreeRegions();
    void eachViewIsOneTabStopAfterTheTopStrip();
    void focusFrameOnlyWithKeyboardFocus();
    void clickGivesTheViewTheKeyboardWithoutTheFrame();
    void clickThenEnterOpens();
    void clickThenCtrlVPastes();
    void f10OpensTheFirstMenu();
    void f1OpensTheHelp();
    void longTitlesAreShortenedOnlyWhenDrawn();
    void screenReadersHearEveryControl();
};

// ---- Moving ----

void TestGrid::arrowKeysMoveAsAClick_data()
{
    // Each row gives the view, the cell clicked first, the key with its modifiers, and the cell
    // that should be current after the key.
    QTest::addColumn<bool>("locations");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("expected");
    // A default KeyboardModifiers is no modifier at all, so "none" rows send the bare key.
    const Qt::KeyboardModifiers none;
    // The same rows run for both views, which share one layout: two columns of eight, numbered
    // down the left column and then down the right.
    for (bool locations : {false, true}) {
        const char* view = locations ? "location" : "shelf";
        // Adds a row named after the view and the case, with the view flag already streamed as its
        // first column.
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s: %s", view, name) << locations;
        };
        row("down") << 1 << int(Qt::Key_Down) << none << 2;
        row("down at the bottom") << 8 << int(Qt::Key_Down) << none << 8;
        row("up") << 12 << int(Qt::Key_Up) << none << 11;
        row("up at the top") << 9 << int(Qt::Key_Up) << none << 9;
        // Right moves by eight: cell 3 in the left column goes to 11 beside it, and a cell already
        // in the right column stays put.
        row("right") << 3 << int(Qt::Key_Right) << none << 11;
        row("right in the right column") << 11 << int(Qt::Key_Right) << none << 11;
        row("left") << 12 << int(Qt::Key_Left) << none << 4;
        row("left in the left column") << 4 << int(Qt::Key_Left) << none << 4;
        row("home") << 12 << int(Qt::Key_Home) << none << 1;
        row("end") << 3 << int(Qt::Key_End) << none << 16;
        // A keypad Down counts the same as a plain Down, while Ctrl+Down must not move the current
        // cell.
        row("keypad down") << 5 << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 6;
        row("ctrl+down is left alone") << 5 << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::ControlModifier) << 5;
    }
}

// Compares a window moved by one key with a second window where the same result is reached by
// clicks. Both must then show exactly the same thing and select the same cell, and neither may
// raise a box.
void TestGrid::arrowKeysMoveAsAClick()
{
    QFETCH(bool, locations);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, expected);
    Browser keyed;
    Browser clicked;
    // Returns the shelf or location cell, depending on the row.
    const auto cell = [locations](const Browser& b, int n) -> QWidget* {
        return locations ? b.location(n) : b.shelf(n);
    };
    QTest::mouseClick(cell(keyed, start), Qt::LeftButton);
    (locations ? keyed.locations() : keyed.shelves())->setFocus();
    keyed.key(key, modifiers);
    QTest::mouseClick(cell(clicked, start), Qt::LeftButton);
    // A key that moves nowhere is matched by the single click alone.
    if (expected != start)
        QTest::mouseClick(cell(clicked, expected), Qt::LeftButton);
    QCOMPARE(keyed.shown(), clicked.shown());
    // The key must change both the store's selection and the view's current cell.
    QCOMPARE(locations ? keyed.rig.selection.activeLocation : keyed.rig.selection.activeShelf, expected);
    QCOMPARE((locations ? keyed.locations() : keyed.shelves())->current(), expected);
    QVERIFY(keyed.rig.dialogs.boxes.isEmpty());
}

// ---- Commands ----

void TestGrid::keysRunWhatTheMenusRun_data()
{
    // Each row names a cell, the key to press there, the menu item that key should match, the
    // answers to give, and what should be asked first.
    QTest::addColumn<bool>("locations");
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("script"); // "type <text>", "yes", "no" or "window", in the order asked
    QTest::addColumn<QString>("asked");      // the title of the first box, or the window shown

    QTest::newRow("F2 renames the shelf")
        << false << 3 << int(Qt::Key_F2) << "mnuRenameShelf" << QStringList{"type Three"} << "Rename Shelf 3";
    QTest::newRow("F2 on an unnamed shelf")
        << false << 6 << int(Qt::Key_F2) << "mnuRenameShelf" << QStringList{"type Six"} << "Rename Shelf 6";
    // Deleting a shelf is asked once with Yes and once with No; both windows must then end up the
    // same either way.
    QTest::newRow("Delete deletes the shelf")
        << false << 12 << int(Qt::Key_Delete) << "mnuDeleteShelf" << QStringList{"yes"} << " Delete Shelf 12";
    QTest::newRow("Delete, answered No") << false << 12 << int(Qt::Key_Delete) << "mnuDeleteShelf" << QStringList{"no"}
                                         << " Delete Shelf 12";
    QTest::newRow("F2 retitles the folder-location") << true << 5 << int(Qt::Key_F2) << "mnuRenameLocation"
                                                     << QStringList{"type Fifth"} << "Rename Folder-Location Title";
    QTest::newRow("Delete removes the folder-location")
        << true << 12 << int(Qt::Key_Delete) << "mnuRemoveFolderLocation" << QStringList{"yes"}
        << "Confirm Location Delete:";
    // Insert and Ctrl+N both run the new-location item, which opens a window; that window is
    // answered by closing it.
    QTest::newRow("Insert stores a new folder-location")
        << true << 7 << int(Qt::Key_Insert) << "mnuNewLocation" << QStringList{"window"} << "Form3";
    QTest::newRow("Ctrl+N stores a new folder-location")
        << true << 7 << int(Qt::Key_N) << "mnuNewLocation" << QStringList{"window"} << "Form3";
}

// Drives one window by keys alone and another by right-click and menu item. It then requires the
// same boxes, prompts, windows, store contents and display, and that every scripted answer was
// used.
void TestGrid::keysRunWhatTheMenusRun()
{
    QFETCH(bool, locations);
    QFETCH(int, cell);
    QFETCH(int, key);
    QFETCH(QString, item);
    QFETCH(QStringList, script);
    QFETCH(QString, asked);

    Browser keyed;
    Browser menu;
    // Both windows get the same scripted answers, so any difference comes from the route and not
    // from the replies.
    for (Browser* b : {&keyed, &menu}) {
        for (const QString& step : script) {
            if (step.startsWith(QLatin1String("type ")))
                b->rig.dialogs.type(step.mid(5));
            else if (step == QLatin1String("window"))
                b->rig.dialogs.onWindow([](QDialog&) { return 0; }); // closed as Cancel closes it
            else
                b->rig.dialogs.answer(step == QLatin1String("yes") ? Dialogs::Answer::Yes : Dialogs::Answer::No);
        }
    }
    // The cell the menu window right-clicks.
    const auto target = [locations, cell](const Browser& b) -> QWidget* {
        return locations ? b.location(cell) : b.shelf(cell);
    };
    // The keyboard reaches the cell from elsewhere in its view.
    QTest::mouseClick(locations ? keyed.location(1) : keyed.shelf(1), Qt::LeftButton);
    (locations ? keyed.locations() : keyed.shelves())->setFocus();
    // Walks down the left column to the target, turning right at cell 8. For cell 7 that is six
    // Downs. For cell 12 it is seven Downs to 8, a Right to 16 and three Downs that stay on 16 at
    // the bottom, so the correction below is needed.
    for (int n = 1; n < cell; ++n)
        keyed.key(n == 8 ? Qt::Key_Right : Qt::Key_Down);
    // For a right-column target the walk above overshoots, so Home goes back to 1 and Right goes
    // to 9. Then Down runs to the target; for cell 12, three Downs reach 12.
    if (cell > 8) {
        keyed.key(Qt::Key_Home);
        keyed.key(Qt::Key_Right);
        for (int n = 9; n < cell; ++n)
            keyed.key(Qt::Key_Down);
    }
    // Only the N row needs Ctrl; every other key is pressed bare.
    keyed.key(key, key == Qt::Key_N ? Qt::ControlModifier : Qt::NoModifier);

    // The right-click makes the cell active and opens its pop-up. That pop-up is closed so the
    // item can be triggered directly, as choosing it would.
    QTest::mouseClick(target(menu), Qt::RightButton);
    menu.closePopups();
    menu.form->findChild<QAction*>(item)->trigger();
    // Lets events queued by the action be handled before anything is compared.
    QCoreApplication::processEvents();

    QCOMPARE(keyed.rig.dialogs.boxes, menu.rig.dialogs.boxes);
    QCOMPARE(keyed.rig.dialogs.prompts, menu.rig.dialogs.prompts);
    QCOMPARE(keyed.rig.dialogs.windows, menu.rig.dialogs.windows);
    QCOMPARE(keyed.rig.contents(), menu.rig.contents());
    QCOMPARE(keyed.shown(), menu.shown());
    QVERIFY(keyed.rig.dialogs.scriptDone());
    // And what was asked is the item's own question, on the cell the keys stood on.
    QStringList titles = keyed.rig.dialogs.windows;
    for (const Prompt& p : keyed.rig.dialogs.prompts)
        titles << p.title;
    for (const Box& b : keyed.rig.dialogs.boxes)
        titles << b.title;
    QCOMPARE(titles.value(0), asked);
}

// Checks that Return opens a filled folder-location through the launcher, and that the title then
// shows its path. On an empty location the key raises an error box instead, and on a shelf it does
// nothing.
void TestGrid::enterOpensAsADoubleClick()
{
    Browser b;
    // With no click first, the view's current cell is location 1.
    b.locations()->setFocus();
    // Folder-location 1 holds a folder; 2 holds none.
    b.key(Qt::Key_Return);
    QCOMPARE(b.rig.launcher.starts,
             (QList<RecordingLauncher::Start>{{"folder", "/srv/t1", Launcher::WindowState::NormalWithFocus}}));
    QCOMPARE(b.form->windowTitle(), QStringLiteral(" Orvanta 1.0 [/srv/t1]"));
    b.key(Qt::Key_Down);
    // The answer is queued before the key, because the box is shown while the key is being
    // handled.
    b.rig.dialogs.answer(Dialogs::Answer::Ok);
    // Enter on the keypad arrives with the keypad modifier and must behave as Return.
    b.key(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(b.rig.dialogs.boxes,
             (QList<Box>{{"The Folder-Location was found empty." + kCrLf + kCrLf +
                              "To memorize a new folder-path in this Folder-Location, right-click on this "
                              "Folder-Location again and choose ''New Folder Location...''",
                          "Open Location", Dialogs::Buttons::Ok, Dialogs::Icon::Critical}}));
    // The empty location started nothing, so the list still holds only the first start.
    QCOMPARE(b.rig.launcher.starts.size(), 1);
    // Enter on a shelf opens nothing.
    b.shelves()->setFocus();
    b.key(Qt::Key_Return);
    QCOMPARE(b.rig.launcher.starts.size(), 1);
    // Neither a start nor a box is added by Return on the shelf view.
    QCOMPARE(b.rig.dialogs.boxes.size(), 1);
}

void TestGrid::menuKeysOpenThePopUpAtTheCell_data()
{
    // Both Shift+F10 and the menu key open the pop-up, which differs by view: mnuShelves for
    // shelves and mnuContext for folder-locations.
    QTest::addColumn<bool>("locations");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("menu");
    QTest::newRow("shelf, Shift+F10") << false << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                      << "mnuShelves";
    QTest::newRow("shelf, menu key") << false << int(Qt::Key_Menu) << Qt::KeyboardModifiers() << "mnuShelves";
    QTest::newRow("location, Shift+F10") << true << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                         << "mnuContext";
    QTest::newRow("location, menu key") << true << int(Qt::Key_Menu) << Qt::KeyboardModifiers() << "mnuContext";
}

// Moves from cell 1 to cell 3 with two Downs and presses the menu key. That must select cell 3 and
// open the view's pop-up at the cell's centre, pulled left when it would run off the screen.
void TestGrid::menuKeysOpenThePopUpAtTheCell()
{
    QFETCH(bool, locations);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, menu);
    Browser b;
    (locations ? b.locations() : b.shelves())->setFocus();
    b.key(Qt::Key_Down);
    b.key(Qt::Key_Down);
    b.key(key, modifiers);
    QWidget* cell = locations ? static_cast<QWidget*>(b.location(3)) : b.shelf(3);
    QCOMPARE(locations ? b.rig.selection.activeLocation : b.rig.selection.activeShelf, 3);
    auto* popup = b.find<QMenu>(menu);
    // The pop-up may appear after the key returns, so this waits for it.
    QTRY_VERIFY(popup->isVisible());
    const QPoint at = cell->mapToGlobal(cell->rect().center());
    // A menu wider than the room right of the cell ends at the screen's edge instead.
    const QRect screen = popup->screen()->availableGeometry();
    // QRect::right() is one less than the edge, hence the +1. For example, with the screen's right
    // at 1919, a 300-wide menu and a cell centre at x 1700, min(1700, 1620) puts the menu at 1620.
    QCOMPARE(popup->pos(), QPoint(std::min(at.x(), screen.right() + 1 - popup->width()), at.y()));
    b.closePopups();
    QVERIFY(b.rig.dialogs.boxes.isEmpty());
}

// ---- Focus ----

void TestGrid::f6CyclesTheThreeRegions()
{
    // F6 cycles the shelf view, then the location view, then the cabinet selector. Shift+F6 runs
    // the same cycle backwards, and no box may appear along the way.
    Browser b;
    QWidget* combo = b.find("cmbCabinets");
    // The cycle starts from a button outside the three regions, and the first F6 goes to the
    // shelves.
    b.find("cmdHelp")->setFocus();
    const QList<QWidget*> forwards{b.shelves(), b.locations(), combo, b.shelves()};
    for (QWidget* next : forwards) {
        b.key(Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget() == combo ? combo : QApplication::focusWidget(), next);
    }
    // Backwards from the shelves, the order is selector, locations, shelves, then selector again.
    const QList<QWidget*> backwards{combo, b.locations(), b.shelves(), combo};
    for (QWidget* next : backwards) {
        b.key(Qt::Key_F6, Qt::ShiftModifier);
        QWidget* focus = QApplication::focusWidget();
        // The selector's text field holds the focus for the selector.
        QCOMPARE(focus->isAncestorOf(combo) || combo->isAncestorOf(focus) ? combo : focus, next);
    }
    QVERIFY(b.rig.dialogs.boxes.isEmpty());
}

// Tab goes from the exit button to the shelf view, then to the location view, so the 32 cells are
// not separate tab stops. Two Backtabs go back to the button.
void TestGrid::eachViewIsOneTabStopAfterTheTopStrip()
{
    Browser b;
    b.find("cmdExit")->setFocus();
    b.key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), b.shelves());
    b.key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), b.locations());
    b.key(Qt::Key_Backtab);
    b.key(Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), b.find("cmdExit"));
}

// The frame each cell shows: 1 to 16 for the shelves, 101 to 116 for the folder-locations.
QList<int> framedCells(const Browser& b)
{
    // Each framed cell is reported by its focusFrameShown property. Shelves are listed as 1 to 16
    // and locations as 101 to 116, so one list covers both views.
    QList<int> cells;
    for (int n = 1; n <= 16; ++n) {
        if (b.shelf(n)->property("focusFrameShown").toBool())
            cells << n;
        if (b.location(n)->property("focusFrameShown").toBool())
            cells << 100 + n;
    }
    return cells;
}

// A click moves the keyboard into a view without drawing the focus frame, and the cell looks the
// same with or without the focus. The first real key press brings the frame and acts.
void TestGrid::clickGivesTheViewTheKeyboardWithoutTheFrame()
{
    Browser b;
    b.find("cmdExit")->setFocus();
    QTest::mouseClick(b.shelf(3), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), b.shelves());
    QCOMPARE(b.shelves()->current(), 3);
    QCOMPARE(framedCells(b), QList<int>());
    QTest::mouseClick(b.location(5), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), b.locations());
    QCOMPARE(b.locations()->current(), 5);
    QCOMPARE(framedCells(b), QList<int>());
    // Drawn as a mouse user always sees it: as it is once the focus is elsewhere.
    const QImage clicked = b.location(5)->grab().toImage();
    b.key(Qt::Key_F6);
    QVERIFY(!b.locations()->hasFocus());
    QCOMPARE(b.location(5)->grab().toImage(), clicked);
    QTest::mouseClick(b.location(5), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), b.locations());
    QCOMPARE(b.location(5)->grab().toImage(), clicked);
    // Ctrl or Shift alone shows nothing; the first key shows where the keys stand, and acts there.
    b.key(Qt::Key_Control, Qt::ControlModifier);
    b.key(Qt::Key_Shift, Qt::ShiftModifier);
    QCOMPARE(framedCells(b), QList<int>());
    // Down both moves to cell 6 and shows the frame there (106), in one key press.
    b.key(Qt::Key_Down);
    QCOMPARE(framedCells(b), QList<int>{106});
    QCOMPARE(b.rig.selection.activeLocation, 6);
    // Another click keeps the frame that the keys brought, on the cell clicked.
    QTest::mouseClick(b.location(12), Qt::LeftButton);
    QCOMPARE(framedCells(b), QList<int>{112});
    // A click in the other view moves the keyboard there, without the frame again.
    QTest::mouseClick(b.shelf(1), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), b.shelves());
    QCOMPARE(framedCells(b), QList<int>());
    QVERIFY(b.rig.dialogs.boxes.isEmpty());
}

// The click takes the keyboard from the cabinet selector, so Return reaches the location view and
// opens location 5. The key then also shows the frame on 105.
void TestGrid::clickThenEnterOpens()
{
    Browser b;
    b.find("cmbCabinets")->setFocus();
    QTest::mouseClick(b.location(5), Qt::LeftButton);
    b.key(Qt::Key_Return);
    QCOMPARE(b.rig.launcher.starts,
             (QList<RecordingLauncher::Start>{{"folder", "/srv/t5", Launcher::WindowState::NormalWithFocus}}));
    QCOMPARE(framedCells(b), QList<int>{105});
}

// Ctrl+X marks location 12, a click picks slot 2, and Ctrl+V writes 12's title and path into slot
// 2 on disk and in the cell. The paste then clears the mark, and 0 means no mark.
void TestGrid::clickThenCtrlVPastes()
{
    Browser b;
    b.find("cmbCabinets")->setFocus();
    QTest::mouseClick(b.location(12), Qt::LeftButton);
    b.key(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(b.locations()->cutMark(), 12);
    QTest::mouseClick(b.location(2), Qt::LeftButton);
    b.key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(b.rig.onDisk("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location2Title"), QStringLiteral("T12"));
    QCOMPARE(b.rig.onDisk("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location2Path"), QStringLiteral("/srv/t12"));
    QCOMPARE(b.location(2)->text(), QStringLiteral("T12"));
    QCOMPARE(b.locations()->cutMark(), 0);
    QVERIFY(b.rig.dialogs.boxes.isEmpty());
}

// The frame shows only when a view has the focus that came by keyboard, and it changes how the
// cell is drawn. Once the focus leaves, the cells go back to how a click leaves them.
void TestGrid::focusFrameOnlyWithKeyboardFocus()
{
    Browser b;
    QTest::mouseClick(b.shelf(12), Qt::LeftButton);
    QTest::mouseClick(b.location(5), Qt::LeftButton);
    // These grabs are the unframed looks, taken after clicks alone.
    const QImage shelfLook = b.shelf(12)->grab().toImage();
    const QImage locationLook = b.location(5)->grab().toImage();
    QCOMPARE(framedCells(b), QList<int>());

    // The focus is put on the shelves and then moved away and back with F6 and Shift+F6. Arriving
    // back by key is what shows the frame on shelf 12.
    b.shelves()->setFocus();
    b.key(Qt::Key_F6);
    b.key(Qt::Key_F6, Qt::ShiftModifier);
    QCOMPARE(framedCells(b), QList<int>{12});
    QVERIFY(b.shelf(12)->grab().toImage() != shelfLook);
    b.key(Qt::Key_F6);
    QCOMPARE(framedCells(b), QList<int>{105});
    // Leaving the shelf view must restore shelf 12's unframed drawing pixel for pixel.
    QCOMPARE(b.shelf(12)->grab().toImage(), shelfLook);
    QVERIFY(b.location(5)->grab().toImage() != locationLook);
    // The frame follows the keys, and a click while the view has the focus.
    b.key(Qt::Key_Down);
    QCOMPARE(framedCells(b), QList<int>{106});
    // While the view has the focus, a click moves the frame to the clicked cell.
    QTest::mouseClick(b.location(9), Qt::LeftButton);
    QCOMPARE(framedCells(b), QList<int>{109});
    // Away from the views, the cells look as a mouse user always sees them.
    b.key(Qt::Key_F6);
    QCOMPARE(framedCells(b), QList<int>());
    QTest::mouseClick(b.location(5), Qt::LeftButton);
    QCOMPARE(b.location(5)->grab().toImage(), locationLook);
}

// ---- The menu bar ----

void TestGrid::f10OpensTheFirstMenu()
{
    // F10 opens the first menu with its first item active, and Right moves on to the next menu.
    // Shift+F10 still opens the cell's pop-up.
    Browser b;
    QTest::mouseClick(b.location(5), Qt::LeftButton);
    b.key(Qt::Key_F10);
    auto* file = b.find<QMenu>("mnuFile");
    QTRY_VERIFY(file->isVisible());
    QCOMPARE(QApplication::activePopupWidget(), file);
    QCOMPARE(file->activeAction(), b.find<QAction>("mnuChangeAccessCode"));
    // On to the next menu, as in any menu bar.
    QTest::keyClick(file, Qt::Key_Right);
    auto* cabinet = b.find<QMenu>("mnuCabinet");
    QTRY_VERIFY(cabinet->isVisible());
    QVERIFY(!file->isVisible());
    b.closePopups();
    // Shift+F10 is still the cell's pop-up menu.
    b.key(Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(b.find<QMenu>("mnuContext")->isVisible());
    b.closePopups();
    QVERIFY(b.rig.dialogs.boxes.isEmpty());
}

void TestGrid::f1OpensTheHelp()
{
    Browser b;
    // F1 from each of the three regions must start the same help document through the launcher.
    for (QWidget* from : std::initializer_list<QWidget*>{b.locations(), b.shelves(), b.find("cmbCabinets")}) {
        from->setFocus();
        b.key(Qt::Key_F1);
    }
    // The help page is expected in the executable's own directory.
    const QString page = QDir(QCoreApplication::applicationDirPath()).filePath("QuelmHelp.htm");
    const RecordingLauncher::Start help{"document", page, Launcher::WindowState::NormalWithFocus};
    QCOMPARE(b.rig.launcher.starts, (QList<RecordingLauncher::Start>{help, help, help}));
}

// ---- Long titles ----

void TestGrid::longTitlesAreShortenedOnlyWhenDrawn()
{
    // Writes a long shelf name and a long folder-location title, plus a path holding & and <. It
    // then reloads the window so the cells take up the new values.
    Browser b;
    const QString longName = QStringLiteral("A shelf name far too long for its cell");
    const QString longTitle = QStringLiteral("Quarterly reports of the northern region, all of them");
    b.rig.put("Cabinet0Shelves", "Shelf2Name", longName);
    b.rig.put("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location2Title", longTitle);
    b.rig.put("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location2Path", "/home/user/Reports & <Plans>");
    b.form->reload();

    QCOMPARE(b.shelf(2)->text(), longName);
    // text() keeps the full value, and only the drawn text is cut. It ends with a single ellipsis
    // character, and what comes before it is the start of the full name.
    QVERIFY(b.shelf(2)->shownText().endsWith(QChar(0x2026)));
    QVERIFY(longName.startsWith(b.shelf(2)->shownText().chopped(1)));
    QCOMPARE(b.shelf(2)->toolTip(), longName);
    QCOMPARE(b.location(2)->text(), longTitle);
    QVERIFY(b.location(2)->shownText().endsWith(QChar(0x2026)));
    // A folder-location's tooltip is its title, a newline and its path, with & and < shown as they
    // are.
    QCOMPARE(b.location(2)->toolTip(), longTitle + "\n/home/user/Reports & <Plans>");
    // Short ones are drawn whole; a shelf that fits has no tooltip, every folder-location has one.
    QCOMPARE(b.shelf(3)->shownText(), QStringLiteral("S3"));
    QCOMPARE(b.shelf(3)->toolTip(), QString());
    QCOMPARE(b.location(5)->shownText(), QStringLiteral("T5"));
    QCOMPARE(b.location(5)->toolTip(), QStringLiteral("T5\n/srv/t5"));
    // An empty folder-location's tooltip is three dots.
    QCOMPARE(b.location(6)->toolTip(), QStringLiteral("..."));
    // The shortened name is what the store keeps and the rename box offers.
    QTest::mouseClick(b.shelf(2), Qt::LeftButton);
    // The rename prompt is answered with an empty text. It must still offer the full name, and the
    // stored name must stay as it was.
    b.rig.dialogs.type(QString());
    b.find<QAction>("mnuRenameShelf")->trigger();
    QCOMPARE(b.rig.dialogs.prompts.value(0).defaultText, longName);
    QCOMPARE(b.rig.onDisk("Cabinet0Shelves", "Shelf2Name"), longName);
}

// ---- Screen readers ----

namespace {

// What a screen reader gets for one visible widget: its object name, role, name, description and
// selected state. focusable records whether the widget can take the keyboard.
struct Heard {
    QString objectName;
    QAccessible::Role role;
    QString name;
    QString description;
    bool selected;
    bool focusable;
};

// Every interface under the window, each once, each the child of the one it names as its parent.
void walk(QAccessibleInterface* iface, QList<Heard>& heard)
{
    // Checks each link both ways, so every child's parent is this interface and every child sits
    // at the index it reports. Hidden or non-widget children are skipped, and so is everything
    // below them.
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        QVERIFY(child);
        QCOMPARE(child->parent(), iface);
        QCOMPARE(iface->indexOfChild(child), i);
        const auto* widget = qobject_cast<QWidget*>(child->object());
        if (!widget || !widget->isVisible())
            continue;
        heard.append({widget->objectName(), child->role(), child->text(QAccessible::Name),
                      child->text(QAccessible::Description), bool(child->state().selected),
                      widget->focusPolicy() != Qt::NoFocus && widget->isEnabled()});
        walk(child, heard);
    }
}

} // namespace

// Walks the whole accessible tree of the window with shelf 12 and its location 3 selected. Every
// focusable control must have a name, the top strip and both views must have the expected roles,
// and all 32 cells must be list items carrying their state.
void TestGrid::screenReadersHearEveryControl()
{
    Browser b;
    // Location 3 of shelf 12 gets a path but no title, so it is heard as empty and its path
    // becomes the description.
    b.rig.put("Cabinet0Shelf12Locations", "Cabinet0Shelf12Location3Path", "/srv/twelve");
    QTest::mouseClick(b.shelf(12), Qt::LeftButton);
    QTest::mouseClick(b.location(3), Qt::LeftButton);
    QList<Heard> heard;
    walk(QAccessible::queryAccessibleInterface(b.form.get()), heard);

    QMap<QString, Heard> byName;
    for (const Heard& h : heard) {
        // An object name may appear only once; empty names are exempt because many inner widgets
        // have none.
        QVERIFY2(!byName.contains(h.objectName) || h.objectName.isEmpty(), qPrintable(h.objectName));
        byName.insert(h.objectName, h);
        // The failure message gives the role in hex, so a nameless control can be told apart.
        if (h.focusable)
            QVERIFY2(!h.name.isEmpty(), qPrintable(h.objectName + QStringLiteral(" role %1").arg(int(h.role), 0, 16)));
    }
    const QMap<QString, QAccessible::Role> roles{
        {"cmbCabinets", QAccessible::ComboBox},    {"cmdDefaultCabinet", QAccessible::Button},
        {"cmdRenameCabinet", QAccessible::Button}, {"cmdDeleteCabinet", QAccessible::Button},
        {"cmdSettings", QAccessible::Button},      {"cmdHelp", QAccessible::Button},
        {"cmdExit", QAccessible::Button},          {"shelfGrid", QAccessible::List},
        {"locationGrid", QAccessible::List}};
    for (auto it = roles.begin(); it != roles.end(); ++it) {
        QVERIFY2(byName.contains(it.key()), qPrintable(it.key()));
        QCOMPARE(byName[it.key()].role, it.value());
        QVERIFY(byName[it.key()].focusable);
    }
    // Each view's name includes the cabinet or shelf it shows, so a listener knows whose cells
    // these are.
    QCOMPARE(byName["shelfGrid"].name, QStringLiteral("Shelves of Cabinet1: Projects"));
    QCOMPARE(byName["locationGrid"].name, QStringLiteral("Locations of Shelf 12: S12"));

    // The order of selected follows the loop, so by number, shelf before location; location 3
    // therefore comes before shelf 12.
    QStringList selected;
    for (int n = 1; n <= 16; ++n) {
        for (const QString& cell : {QStringLiteral("lblShelf%1").arg(n), QStringLiteral("lblLocation%1").arg(n)}) {
            QVERIFY2(byName.contains(cell), qPrintable(cell));
            QCOMPARE(byName[cell].role, QAccessible::ListItem);
            if (byName[cell].selected)
                selected << cell;
        }
    }
    QCOMPARE(selected, (QStringList{"lblLocation3", "lblShelf12"}));
    QCOMPARE(byName["lblShelf3"].name, QStringLiteral("S3"));
    // An unnamed shelf is heard by its number followed by "empty".
    QCOMPARE(byName["lblShelf5"].name, QStringLiteral("Shelf 5, empty"));
    QCOMPARE(byName["lblLocation3"].name, QStringLiteral("Folder-location 3, empty"));
    QCOMPARE(byName["lblLocation3"].description, QStringLiteral("/srv/twelve"));

    // A shelf without a name is empty while active, and still heard as empty.
    QTest::mouseClick(b.shelf(7), Qt::LeftButton);
    QAccessibleInterface* seven = QAccessible::queryAccessibleInterface(b.shelf(7));
    QCOMPARE(seven->text(QAccessible::Name), QStringLiteral("Shelf 7, empty"));
    QVERIFY(seven->state().selected);
    QVERIFY(!QAccessible::queryAccessibleInterface(b.shelf(12))->state().selected);
    // Reloading the titles leaves no folder-location active.
    QVERIFY(!QAccessible::queryAccessibleInterface(b.location(3))->state().selected);
}

ORVANTA_TEST_MAIN(TestGrid)
#include "tst_grid.moc"
