// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "browser/MainWindow.h"
#include "browser/ShelfColumn.h"
#include "ui/Twips.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>

using Box = ScriptedDialogs::Box;
using Prompt = ScriptedDialogs::Prompt;

namespace {

// Drives the main window with the mouse and keyboard, using scripted dialogs and a recording
// launcher. It checks the selection, label texts, palette colours, marker geometry in twips and
// what is saved on disk. Browser names three cabinets and shelves 1, 3, 4 and 12 of each ("C<c>
// S<s>"), titles locations 1, 5 and 12 of shelves 1 and 12 ("T c.s.l"), and opens the window on
// cabinet 0, shelf 1. Typed entries and box answers are queued before the action that shows the
// prompts. The renaming tests let pending events run before reading the store back from disk.
// Message-box lines break with CR LF, hence kCrLf.
const QString kCrLf = QStringLiteral("\r\n");

// The shelf colours live in the Window role: the active shelf is (255, 128, 0) and the others
// (192, 0, 0).
QColor background(const QWidget* widget)
{
    return widget->palette().color(QPalette::Window);
}

// Text colour of a label: black on the active shelf and white on the others.
QColor foreground(const QWidget* widget)
{
    return widget->palette().color(QPalette::WindowText);
}

// A main window over a store that names the cabinets, the first shelves and a few folder-locations.
struct Browser : MainWindowFixture {
    Browser()
    {
        // Name keys count from 1 while sections and the selection count from 0, so Cabinet3Name is
        // cabinet 2 in the selection.
        rig.put("CabinetNames", "Cabinet1Name", "Home");
        rig.put("CabinetNames", "Cabinet2Name", "Work");
        rig.put("CabinetNames", "Cabinet3Name", "Archive");
        for (int c = 0; c < 3; ++c) {
            // Shelves 2, 5 to 11 and 13 to 16 stay unnamed in every cabinet and show "..." in the
            // column.
            for (int s : {1, 3, 4, 12})
                rig.put(QStringLiteral("Cabinet%1Shelves").arg(c), QStringLiteral("Shelf%1Name").arg(s),
                        QStringLiteral("C%1 S%2").arg(c).arg(s));
            for (int s : {1, 12}) {
                const QString section = QStringLiteral("Cabinet%1Shelf%2Locations").arg(c).arg(s);
                // Only titles are put; tests that need a path put one themselves, so a location
                // here has a title but no path.
                for (int l : {1, 5, 12})
                    rig.put(section, QStringLiteral("Cabinet%1Shelf%2Location%3Title").arg(c).arg(s).arg(l),
                            QStringLiteral("T %1.%2.%3").arg(c).arg(s).arg(l));
            }
        }
        open();
    }
    QLabel* shelf(int s) const { return label(QStringLiteral("lblShelf%1").arg(s)); }
    QLabel* location(int l) const { return label(QStringLiteral("lblLocation%1").arg(l)); }
    QComboBox* selector() const { return form->findChild<QComboBox*>("cmbCabinets"); }
    QMenu* menu(const char* name) const { return form->findChild<QMenu*>(name); }
    // All 16 location labels in panel order, so the whole panel compares in one step.
    QStringList locationTexts() const
    {
        QStringList texts;
        for (int l = 1; l <= 16; ++l)
            texts << location(l)->text();
        return texts;
    }
    // The entry is the 0-based row, which is also the cabinet's index in the selection.
    void pick(int entry)
    {
        // As a user does: open the list and click the entry.
        QComboBox* combo = selector();
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        // The popup must be shown before visualRect gives a point inside it that the click can
        // reach.
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        const QModelIndex index = view->model()->index(entry, 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }
};

} // namespace

class TestBrowser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Cabinet selector
    void pickingACabinetShowsItsShelfOne();
    void pickingTheShownCabinetAgainResetsTheShelf();
    void typingIntoTheSelectorFallsBackToTheFirstCabinet();
    void defaultCabinetIsStoredAndUsedAtTheNextStart();
    void cabinetChangeLeavesTitleAndMarker();

    // Shelf column
    void clickingAShelfMakesItActive_data();
    void clickingAShelfMakesItActive();
    void rightClickOnAShelfOpensTheShelfMenu();
    void unnamedShelfIsEmptyOnlyWhileActive();

    // Folder-location panel
    void clickingALocationShowsItsPathAndMovesTheMarker();
    void doubleClickOpensTheFolderAsOneArgument_data();
    void doubleClickOpensTheFolderAsOneArgument();
    void doubleClickOnAnEmptyLocationExplains();
    void folderThatCannotBeOpenedIsReported_data();
    void folderThatCannotBeOpenedIsReported();
    void onlyTheLeftButtonOpens();
    void rightClickOnALocationOpensItsMenu();
    void shelfChangeLeavesTitleAndMarker();

    // Renaming
    void renameCabinet_data();
    void renameCabinet();
    void aboutMessageStoresNothing();
    void thirdCabinetsNameKey();
    void renameShelf_data();
    void renameShelf();
    void renameFolderLocation_data();
    void renameFolderLocation();
    void renameFolderLocationNeedsANamedShelf_data();
    void renameFolderLocationNeedsANamedShelf();
};

// ---- Cabinet selector ----

void TestBrowser::pickingACabinetShowsItsShelfOne()
{
    Browser b;
    // Row 2 is the third cabinet, shown as "Cabinet3: Archive". The shelf goes back to 1 and no
    // location stays active.
    b.pick(2);
    QCOMPARE(b.rig.selection.activeCabinet, 2);
    QCOMPARE(b.rig.selection.activeShelf, 1);
    QCOMPARE(b.selector()->currentText(), QStringLiteral("Cabinet3: Archive"));
    QCOMPARE(b.shelf(1)->text(), QStringLiteral("C2 S1"));
    QCOMPARE(b.shelf(12)->text(), QStringLiteral("C2 S12"));
    // No cabinet names shelf 2, so the column shows the placeholder.
    QCOMPARE(b.shelf(2)->text(), QStringLiteral("..."));
    QCOMPARE(background(b.shelf(1)), QColor(255, 128, 0));
    QCOMPARE(background(b.shelf(12)), QColor(192, 0, 0));
    QCOMPARE(b.location(5)->text(), QStringLiteral("T 2.1.5"));
    QCOMPARE(b.label("lblArrow")->text(), QStringLiteral("Shelf 1  "));
    // The arrow for shelf 1 starts at x 2285 and spans 2800 twips, the same rectangle as the first
    // row of clickingAShelfMakesItActive.
    QCOMPARE(Twips::geometry(b.label("lblArrow")), QRectF(2285, 2350, 2800, 195));
    QCOMPARE(b.label("lblActiveCabinetName")->text(), QStringLiteral("Shelves of Cabinet3: Archive"));
    QCOMPARE(b.label("lblActiveShelfName")->text(), QStringLiteral("Locations of Shelf 1: C2 S1"));
    QCOMPARE(b.rig.selection.activeLocation, Selection::kNone);
    QVERIFY(b.rig.dialogs.boxes.isEmpty());
}

void TestBrowser::pickingTheShownCabinetAgainResetsTheShelf()
{
    Browser b;
    // Shelf 12 is made active first, so picking the cabinet already shown must still move the
    // display back to shelf 1.
    QTest::mouseClick(b.shelf(12), Qt::LeftButton);
    QCOMPARE(b.rig.selection.activeShelf, 12);
    b.pick(0);
    QCOMPARE(b.rig.selection.activeCabinet, 0);
    QCOMPARE(b.rig.selection.activeShelf, 1);
    QCOMPARE(background(b.shelf(1)), QColor(255, 128, 0));
    QCOMPARE(background(b.shelf(12)), QColor(192, 0, 0));
    QCOMPARE(b.location(5)->text(), QStringLiteral("T 0.1.5"));
}

void TestBrowser::typingIntoTheSelectorFallsBackToTheFirstCabinet()
{
    Browser b;
    b.pick(1);
    QCOMPARE(b.rig.selection.activeCabinet, 1);
    b.selector()->lineEdit()->setFocus();
    // A character that matches no entry makes the selector fall back to cabinet 0, with its entry
    // text and index restored.
    QTest::keyClick(b.selector()->lineEdit(), Qt::Key_X);
    QCOMPARE(b.rig.selection.activeCabinet, 0);
    QCOMPARE(b.selector()->currentText(), QStringLiteral("Cabinet1: Home"));
    QCOMPARE(b.selector()->currentIndex(), 0);
    QCOMPARE(b.selector()->count(), 3);
    QCOMPARE(b.shelf(1)->text(), QStringLiteral("C0 S1"));
    QCOMPARE(b.label("lblActiveCabinetName")->text(), QStringLiteral("Shelves of Cabinet1: Home"));
    // Enter adds no entry of its own.
    QTest::keyClick(b.selector()->lineEdit(), Qt::Key_Return);
    // Return must not turn the typed text into a fourth entry, so the count stays 3.
    QCOMPARE(b.selector()->count(), 3);
}

void TestBrowser::defaultCabinetIsStoredAndUsedAtTheNextStart()
{
    Browser b;
    b.pick(1);
    // The button stores the 0-based cabinet index, and saving also writes the signature.
    QTest::mouseClick(b.form->findChild<QWidget*>("cmdDefaultCabinet"), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(b.rig.onDisk("CabinetSettings", "DefaultCabinet"), QStringLiteral("1"));
    QCOMPARE(b.rig.onDisk("Startup", "Signature"), QStringLiteral("SettingsSaved"));
    QVERIFY(b.rig.dialogs.boxes.isEmpty());

    b.pick(2);
    // The menu item stores the same way as the button, here index 2.
    b.item("mnuSetDefaultCabinet")->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(b.rig.onDisk("CabinetSettings", "DefaultCabinet"), QStringLiteral("2"));

    // A second window on the reopened store, with the selection cleared, must start on the stored
    // default, cabinet 2.
    b.rig.reopen();
    b.rig.selection = Selection{};
    MainWindow next(b.rig.services());
    next.load();
    QCOMPARE(b.rig.selection.activeCabinet, 2);
    QCOMPARE(next.findChild<QComboBox*>("cmbCabinets")->currentText(), QStringLiteral("Cabinet3: Archive"));
}

void TestBrowser::cabinetChangeLeavesTitleAndMarker()
{
    Browser b;
    // Only location 12 gets a path, so the title after the click shows it.
    b.rig.put("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location12Path", "/srv/data");
    QTest::mouseClick(b.location(12), Qt::LeftButton);
    QCOMPARE(b.form->windowTitle(), QStringLiteral(" Orvanta 1.0 [/srv/data]"));
    // Picking another cabinet keeps both the window title and the marker from the first cabinet's
    // location 12.
    b.pick(1);
    QCOMPARE(b.form->windowTitle(), QStringLiteral(" Orvanta 1.0 [/srv/data]"));
    QCOMPARE(Twips::geometry(b.label("lblActiveLocationMark")), QRectF(8953, 3630, 77, 77));
}

// ---- Shelf column ----

void TestBrowser::clickingAShelfMakesItActive_data()
{
    // Shelves 1 to 8 form the left column and 9 to 16 the right. In the left column the arrow
    // starts at x 2285 and spans 2800; in the right it starts at 4300 and spans 780. Rows share
    // their y, e.g. shelves 4 and 12 both at 3792.
    QTest::addColumn<int>("shelf");
    QTest::addColumn<QRectF>("arrow");
    QTest::newRow("shelf 1") << 1 << QRectF(2285, 2350, 2800, 195);
    QTest::newRow("shelf 4, under shelf 12") << 4 << QRectF(2285, 3792, 2800, 195);
    QTest::newRow("shelf 8") << 8 << QRectF(2285, 5710, 2800, 195);
    QTest::newRow("shelf 9") << 9 << QRectF(4300, 2350, 780, 195);
    QTest::newRow("shelf 12") << 12 << QRectF(4300, 3792, 780, 195);
    QTest::newRow("shelf 16") << 16 << QRectF(4300, 5710, 780, 195);
}

void TestBrowser::clickingAShelfMakesItActive()
{
    QFETCH(int, shelf);
    QFETCH(QRectF, arrow);
    Browser b;
    QTest::mouseClick(b.shelf(shelf), Qt::LeftButton);
    QCOMPARE(b.rig.selection.activeShelf, shelf);
    // Every one of the 16 shelves is checked, so exactly one carries the active colours.
    for (int s = 1; s <= 16; ++s) {
        const bool active = s == shelf;
        QCOMPARE(background(b.shelf(s)), active ? QColor(255, 128, 0) : QColor(192, 0, 0));
        QCOMPARE(foreground(b.shelf(s)), active ? QColor(0, 0, 0) : QColor(255, 255, 255));
    }
    QCOMPARE(b.label("lblArrow")->text(), QStringLiteral("Shelf %1  ").arg(shelf));
    QCOMPARE(Twips::geometry(b.label("lblArrow")), arrow);
    QCOMPARE(background(b.label("lblArrow")), QColor(255, 128, 0));
    // Only shelves 1, 3, 4 and 12 have names. An unnamed shelf, once active, shows an empty label
    // rather than "...".
    const QString name = QList<int>{1, 3, 4, 12}.contains(shelf) ? QStringLiteral("C0 S%1").arg(shelf) : QString();
    QCOMPARE(b.label("lblActiveShelfName")->text(), QStringLiteral("Locations of Shelf %1: ").arg(shelf) + name);
    QCOMPARE(b.shelf(shelf)->text(), name);
    // Each location shows "..." unless titled, and only shelves 1 and 12 have titles, at locations
    // 1, 5 and 12.
    QStringList expected(16, QStringLiteral("..."));
    if (shelf == 1 || shelf == 12) {
        for (int l : {1, 5, 12})
            expected[l - 1] = QStringLiteral("T 0.%1.%2").arg(shelf).arg(l);
    }
    QCOMPARE(b.locationTexts(), expected);
    QCOMPARE(b.rig.selection.activeLocation, Selection::kNone);
    // A left click must not open the shelf menu.
    QVERIFY(!b.menu("mnuShelves")->isVisible());
}

void TestBrowser::rightClickOnAShelfOpensTheShelfMenu()
{
    Browser b;
    const QPoint at(20, 10);
    // A right click makes the shelf active before the menu opens, so the later rename acts on
    // shelf 3.
    QTest::mouseClick(b.shelf(3), Qt::RightButton, {}, at);
    QCOMPARE(b.rig.selection.activeShelf, 3);
    QMenu* menu = b.menu("mnuShelves");
    QTRY_VERIFY(menu->isVisible());
    // The menu opens at the click point mapped to screen coordinates.
    QCOMPARE(menu->pos(), b.shelf(3)->mapToGlobal(at));
    // The popup is closed and the action triggered directly, so no menu stays open while the
    // rename prompt is scripted.
    b.closePopups();

    b.rig.dialogs.type("Renamed three");
    b.item("mnuRenameShelf")->trigger();
    QCOMPARE(b.rig.dialogs.prompts.value(0).title, QStringLiteral("Rename Shelf 3"));
    QCoreApplication::processEvents();
    QCOMPARE(b.rig.onDisk("Cabinet0Shelves", "Shelf3Name"), QStringLiteral("Renamed three"));
    QCOMPARE(b.shelf(3)->text(), QStringLiteral("Renamed three"));
}

void TestBrowser::unnamedShelfIsEmptyOnlyWhileActive()
{
    Browser b;
    // Shelf 6 stores the placeholder text itself, while shelf 5 has no key at all.
    b.rig.put("Cabinet0Shelves", "Shelf6Name", "...");
    // A stored placeholder and a key never written look alike in the column.
    QCOMPARE(b.shelf(5)->text(), QStringLiteral("..."));
    QCOMPARE(b.shelf(6)->text(), QStringLiteral("..."));
    // Activating shelf 5 empties its label. Activating shelf 6 then shows the stored "..." as a
    // name, and shelf 5 returns to the placeholder.
    QTest::mouseClick(b.shelf(5), Qt::LeftButton);
    QCOMPARE(b.shelf(5)->text(), QString());
    QTest::mouseClick(b.shelf(6), Qt::LeftButton);
    QCOMPARE(b.shelf(6)->text(), QStringLiteral("..."));
    QCOMPARE(b.shelf(5)->text(), QStringLiteral("..."));
}

// ---- Folder-location panel ----

void TestBrowser::clickingALocationShowsItsPathAndMovesTheMarker()
{
    Browser b;
    QTest::mouseClick(b.location(5), Qt::LeftButton);
    QCOMPARE(b.rig.selection.activeLocation, 5);
    // Location 5 has a title but no path, so the window title shows empty brackets.
    QCOMPARE(b.form->windowTitle(), QStringLiteral(" Orvanta 1.0 []"));
    // The marker of location 5 sits at (6913, 4111).
    QCOMPARE(Twips::geometry(b.label("lblActiveLocationMark")), QRectF(6913, 4111, 77, 77));
    QVERIFY(b.label("lblActiveLocationMark")->isVisible());

    b.rig.put("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location16Path", "/home/user/My Music");
    QTest::mouseClick(b.location(16), Qt::LeftButton);
    QCOMPARE(b.form->windowTitle(), QStringLiteral(" Orvanta 1.0 [/home/user/My Music]"));
    // Location 16's marker shares x with location 12's and lies 1920 twips lower (5550 against
    // 3630).
    QCOMPARE(Twips::geometry(b.label("lblActiveLocationMark")), QRectF(8953, 5550, 77, 77));
    // A single click only selects; nothing is launched and no box appears.
    QVERIFY(b.rig.launcher.starts.isEmpty());
    QVERIFY(b.rig.dialogs.boxes.isEmpty());
}

void TestBrowser::doubleClickOpensTheFolderAsOneArgument_data()
{
    QTest::addColumn<QString>("path");
    // Blanks, quotes and shell characters must reach the launcher unchanged as one argument. A
    // folder that does not exist is still handed to the launcher.
    QTest::newRow("plain") << "/home/user/Projects";
    QTest::newRow("blanks") << "/home/user/My Documents/Tax 2026";
    QTest::newRow("shell characters") << "/tmp/a\"b'c; rm -rf ~ && $(id) `id` | x > y";
    QTest::newRow("does not exist") << "/no/such/folder/anywhere";
    QTest::newRow("non-ASCII") << QString::fromUtf8("/home/user/Übersicht ✓");
}

void TestBrowser::doubleClickOpensTheFolderAsOneArgument()
{
    QFETCH(QString, path);
    Browser b;
    // Shelf 12 is made active first, so the double click reads shelf 12's location 7, which has a
    // path but no title.
    QTest::mouseClick(b.shelf(12), Qt::LeftButton);
    b.rig.put("Cabinet0Shelf12Locations", "Cabinet0Shelf12Location7Path", path);
    QTest::mouseDClick(b.location(7), Qt::LeftButton);
    QCOMPARE(b.rig.selection.activeLocation, 7);
    QCOMPARE(b.form->windowTitle(), QStringLiteral(" Orvanta 1.0 [") + path + QStringLiteral("]"));
    // Exactly one start, with the verb "folder", the path as stored, and a normal focused window.
    QCOMPARE(b.rig.launcher.starts,
             (QList<RecordingLauncher::Start>{{"folder", path, Launcher::WindowState::NormalWithFocus}}));
    QVERIFY(b.rig.dialogs.boxes.isEmpty());
}

void TestBrowser::folderThatCannotBeOpenedIsReported_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    // Launcher::kPathNotFound and kCannotStart each get their own reason; any other code, here 1,
    // is reported by its number.
    QTest::newRow("not there") << int(Launcher::kPathNotFound)
                               << "It was not found: it may have been moved, renamed or deleted.";
    QTest::newRow("no file manager") << int(Launcher::kCannotStart) << "No file manager could be started to show it.";
    QTest::newRow("other") << 1 << "The file manager reported error 1.";
}

void TestBrowser::folderThatCannotBeOpenedIsReported()
{
    QFETCH(int, error);
    QFETCH(QString, reason);
    Browser b;
    b.rig.put("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location2Path", "/gone/away");
    // The next start fails with this code, and the queued Ok closes the report box.
    b.rig.launcher.failNextWith = error;
    b.rig.dialogs.answer(Dialogs::Answer::Ok);
    QTest::mouseDClick(b.location(2), Qt::LeftButton);
    QCOMPARE(b.rig.dialogs.boxes, (QList<Box>{{"The folder of this Folder-Location could not be opened:" + kCrLf +
                                                   "/gone/away" + kCrLf + kCrLf + reason,
                                               "Open Location", Dialogs::Buttons::Ok, Dialogs::Icon::Critical}}));
}

void TestBrowser::onlyTheLeftButtonOpens()
{
    Browser b;
    b.rig.put("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location2Path", "/srv");
    // Middle-button clicks still select location 2 but never launch it.
    QTest::mouseClick(b.location(2), Qt::MiddleButton);
    QTest::mouseDClick(b.location(2), Qt::MiddleButton);
    QVERIFY(b.rig.launcher.starts.isEmpty());
    QCOMPARE(b.rig.selection.activeLocation, 2);
}

void TestBrowser::doubleClickOnAnEmptyLocationExplains()
{
    Browser b;
    b.rig.dialogs.answer(Dialogs::Answer::Ok);
    // Location 5 of shelf 1 has a title but no path, so it counts as empty and gives a critical
    // box instead of a launch.
    QTest::mouseDClick(b.location(5), Qt::LeftButton);
    QCOMPARE(b.rig.dialogs.boxes,
             (QList<Box>{{"The Folder-Location was found empty." + kCrLf + kCrLf +
                              "To memorize a new folder-path in this Folder-Location, right-click on this "
                              "Folder-Location again and choose ''New Folder Location...''",
                          "Open Location", Dialogs::Buttons::Ok, Dialogs::Icon::Critical}}));
    QVERIFY(b.rig.launcher.starts.isEmpty());
}

void TestBrowser::rightClickOnALocationOpensItsMenu()
{
    Browser b;
    b.rig.put("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location12Path", "/srv/share");
    const QPoint at(30, 12);
    QTest::mouseClick(b.location(12), Qt::RightButton, {}, at);
    // The right click makes location 12 active before its menu opens, so the title and marker
    // follow it.
    QCOMPARE(b.rig.selection.activeLocation, 12);
    QCOMPARE(b.form->windowTitle(), QStringLiteral(" Orvanta 1.0 [/srv/share]"));
    QCOMPARE(Twips::geometry(b.label("lblActiveLocationMark")), QRectF(8953, 3630, 77, 77));
    QMenu* menu = b.menu("mnuContext");
    QTRY_VERIFY(menu->isVisible());
    // At the mouse, moved left only as far as the screen's edge asks.
    const QPoint mouse = b.location(12)->mapToGlobal(at);
    QCOMPARE(menu->pos().y(), mouse.y());
    // Either the menu sits at the mouse's x, or it was shifted left until its right edge met the
    // screen's right edge.
    QVERIFY(menu->pos().x() == mouse.x() || menu->geometry().right() == menu->screen()->geometry().right());
    QVERIFY(b.rig.launcher.starts.isEmpty());
    b.closePopups();
}

void TestBrowser::shelfChangeLeavesTitleAndMarker()
{
    Browser b;
    b.rig.put("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location5Path", "/srv/five");
    // Location 5 of shelf 1 is selected first, and then the shelf changes.
    QTest::mouseClick(b.location(5), Qt::LeftButton);
    QTest::mouseClick(b.shelf(12), Qt::LeftButton);
    // The panel now shows shelf 12's titles, while the title and the marker stay from shelf 1's
    // location 5.
    QCOMPARE(b.location(5)->text(), QStringLiteral("T 0.12.5"));
    QCOMPARE(b.form->windowTitle(), QStringLiteral(" Orvanta 1.0 [/srv/five]"));
    QCOMPARE(Twips::geometry(b.label("lblActiveLocationMark")), QRectF(6913, 4111, 77, 77));
}

// ---- Renaming ----

void TestBrowser::renameCabinet_data()
{
    QTest::addColumn<QStringList>("entries"); // what the user types, box after box
    QTest::addColumn<QString>("stored");      // the name afterwards
    QTest::addColumn<int>("refusals");
    // Cabinet names need 3 to 24 characters and may not be all blanks. Longer entries are cut to
    // 24 and then checked, so 24 blanks and a letter become 24 blanks and are refused.
    const QString twentyFour = QStringLiteral("abcdefghijklmnopqrstuvwx");
    QTest::newRow("three characters") << QStringList{"Abc"} << "Abc" << 0;
    QTest::newRow("two, then valid") << QStringList{"Ab", "Garage"} << "Garage" << 1;
    QTest::newRow("30 cut to 24") << QStringList{twentyFour + "yz0123"} << twentyFour << 0;
    QTest::newRow("blanks are refused") << QStringList{"   ", ""} << "Home" << 1;
    QTest::newRow("24 blanks and a letter") << QStringList{QString(24, ' ') + "x", ""} << "Home" << 1;
    QTest::newRow("blanks kept as typed") << QStringList{"  My Things  "} << "  My Things  " << 0;
    // An empty entry stands for cancel, which is also how the refusal rows end their prompting.
    QTest::newRow("cancel") << QStringList{""} << "Home" << 0;
    // 23 letters, a character needing two UTF-16 units, and a letter: a cut at 24 would split that
    // character, so only the 23 letters are kept.
    QTest::newRow("cut never halves a character")
        << QStringList{QString(23, 'a') + QString::fromUtf8("😀b")} << QString(23, 'a') << 0;
}

void TestBrowser::renameCabinet()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, stored);
    QFETCH(int, refusals);
    Browser b;
    // Shelf 12 is made active first, so the test can see the rename bring the display back to
    // shelf 1.
    QTest::mouseClick(b.shelf(12), Qt::LeftButton);
    // One entry per prompt, with an Ok queued after each refused entry for its error box.
    for (int i = 0; i < entries.size(); ++i) {
        b.rig.dialogs.type(entries[i]);
        if (i < refusals)
            b.rig.dialogs.answer(Dialogs::Answer::Ok);
    }
    QTest::mouseClick(b.form->findChild<QWidget*>("cmdRenameCabinet"), Qt::LeftButton);
    QVERIFY(b.rig.dialogs.scriptDone());
    // Every prompt offers the stored name, not the entry refused just before.
    const Prompt prompt{"Please enter the new name of the selected Cabinet", "Rename Cabinet", "Home"};
    QCOMPARE(b.rig.dialogs.prompts, QList<Prompt>(entries.size(), prompt)); // the stored name each time
    const Box refusal{"The Cabinet name must be minimum 3 (& maximum 24) characters long, and must not contain only "
                      "spaces in it.",
                      "Invalid Cabinet Name", Dialogs::Buttons::Ok, Dialogs::Icon::Critical};
    QCOMPARE(b.rig.dialogs.boxes, QList<Box>(refusals, refusal));
    QCoreApplication::processEvents();
    QCOMPARE(b.rig.onDisk("CabinetNames", "Cabinet1Name"), stored);
    // An unchanged name, as after a cancel or refusals only, saves nothing, so the signature stays
    // missing.
    QCOMPARE(b.rig.onDisk("Startup", "Signature"), stored == "Home" ? QStringLiteral("<missing>") : "SettingsSaved");
    // The selector is reloaded either way, and the display is back on shelf 1.
    QCOMPARE(b.selector()->currentText(), "Cabinet1: " + stored);
    QCOMPARE(b.selector()->itemText(0), "Cabinet1: " + stored);
    QCOMPARE(b.label("lblActiveCabinetName")->text(), "Shelves of Cabinet1: " + stored);
    QCOMPARE(b.rig.selection.activeShelf, 1);
}

void TestBrowser::aboutMessageStoresNothing()
{
    Browser b;
    QTest::mouseClick(b.shelf(12), Qt::LeftButton);
    // This exact entry shows the about box instead of renaming. The cabinet keeps its name,
    // nothing is saved and the display stays on shelf 12.
    b.rig.dialogs.type("718926tavrk597813").answer(Dialogs::Answer::Ok);
    b.item("mnuRenameCabinet")->trigger();
    QCOMPARE(b.rig.dialogs.boxes,
             (QList<Box>{{"Welcome to Orvanta. " + kCrLf + kCrLf + "Orvanta is written by the Orvanta developers." +
                              kCrLf + kCrLf + "Comments and suggestions are welcome on the project's issue tracker.",
                          " About Orvanta...", Dialogs::Buttons::Ok, Dialogs::Icon::Information}}));
    QCoreApplication::processEvents();
    QCOMPARE(b.rig.onDisk("CabinetNames", "Cabinet1Name"), QStringLiteral("Home"));
    QCOMPARE(b.rig.onDisk("Startup", "Signature"), QStringLiteral("<missing>"));
    QCOMPARE(b.selector()->currentText(), QStringLiteral("Cabinet1: Home"));
    QCOMPARE(b.rig.selection.activeShelf, 12); // nothing refreshed
    QCOMPARE(background(b.shelf(12)), QColor(255, 128, 0));
}

void TestBrowser::thirdCabinetsNameKey()
{
    Browser b;
    // Cabinet 2 uses the key Cabinet3Name, and Cabinet2Name must stay "Work".
    b.pick(2);
    b.rig.dialogs.type("Old papers");
    b.item("mnuRenameCabinet")->trigger();
    QCOMPARE(b.rig.dialogs.prompts.value(0).defaultText, QStringLiteral("Archive"));
    QCoreApplication::processEvents();
    QCOMPARE(b.rig.onDisk("CabinetNames", "Cabinet3Name"), QStringLiteral("Old papers"));
    QCOMPARE(b.rig.onDisk("CabinetNames", "Cabinet2Name"), QStringLiteral("Work"));
    QCOMPARE(b.selector()->currentText(), QStringLiteral("Cabinet3: Old papers"));
    QCOMPARE(b.rig.selection.activeCabinet, 2);
}

void TestBrowser::renameShelf_data()
{
    // Shelf names take 1 to 32 characters, and longer entries are cut. An all-blank entry or a
    // cancel stores nothing, and a name never written or stored as "..." is offered as an empty
    // box.
    QTest::addColumn<int>("shelf");
    QTest::addColumn<QString>("before"); // "<missing>" for a key never written
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("stored");
    QTest::newRow("one character") << 4 << "C0 S4"
                                   << "C0 S4"
                                   << "X"
                                   << "X";
    QTest::newRow("never named: empty box") << 7 << "<missing>"
                                            << ""
                                            << "Seven"
                                            << "Seven";
    QTest::newRow("cleared: empty box") << 7 << "..."
                                        << ""
                                        << "Seven"
                                        << "Seven";
    QTest::newRow("the placeholder typed") << 4 << "C0 S4"
                                           << "C0 S4"
                                           << "..."
                                           << "...";
    QTest::newRow("40 cut to 32") << 4 << "C0 S4"
                                  << "C0 S4" << QString(32, 'a') + "bbbbbbbb" << QString(32, 'a');
    QTest::newRow("blanks store nothing") << 4 << "C0 S4"
                                          << "C0 S4"
                                          << "   "
                                          << "C0 S4";
    QTest::newRow("cancel stores nothing") << 7 << "<missing>"
                                           << ""
                                           << ""
                                           << "<missing>";
    QTest::newRow("blanks kept as typed") << 4 << "C0 S4"
                                          << "C0 S4"
                                          << " a "
                                          << " a ";
}

void TestBrowser::renameShelf()
{
    QFETCH(int, shelf);
    QFETCH(QString, before);
    QFETCH(QString, offered);
    QFETCH(QString, entry);
    QFETCH(QString, stored);
    Browser b;
    // Rows marked "<missing>" leave the key unwritten.
    if (before != "<missing>")
        b.rig.put("Cabinet0Shelves", QStringLiteral("Shelf%1Name").arg(shelf), before);
    // The right click makes the shelf active; the popup is closed and the action triggered
    // directly.
    QTest::mouseClick(b.shelf(shelf), Qt::RightButton);
    b.closePopups();
    b.rig.dialogs.type(entry);
    b.item("mnuRenameShelf")->trigger();
    QCOMPARE(b.rig.dialogs.prompts, (QList<Prompt>{{"Enter new shelf name (up to 32 characters long):",
                                                    QStringLiteral("Rename Shelf %1").arg(shelf), offered}}));
    QVERIFY(b.rig.dialogs.boxes.isEmpty());
    QCoreApplication::processEvents();
    const QString onDisk = b.rig.onDisk("Cabinet0Shelves", QStringLiteral("Shelf%1Name").arg(shelf));
    QCOMPARE(onDisk, stored);
    // The signature is written only when the stored text differs from before, e.g. not for blanks
    // or a cancel.
    const bool changed = stored != before;
    QCOMPARE(b.rig.onDisk("Startup", "Signature"), changed ? "SettingsSaved" : QStringLiteral("<missing>"));
    const QString name = stored == "<missing>" ? QString() : stored;
    QCOMPARE(b.label("lblActiveShelfName")->text(), QStringLiteral("Locations of Shelf %1: ").arg(shelf) + name);
    // After a cancelled rename of a never-named shelf the column shows "..." although the shelf is
    // active.
    QCOMPARE(b.shelf(shelf)->text(), stored == "<missing>" ? QStringLiteral("...") : stored);
    QCOMPARE(background(b.shelf(shelf)), QColor(255, 128, 0));
}

void TestBrowser::renameFolderLocation_data()
{
    QTest::addColumn<QString>("before"); // "<missing>" for a key never written
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("refusals");
    // Titles need 3 to 32 characters and are refused, not cut, beyond that. For example, 33 z's
    // brings one refusal box, and the cancel after it keeps the old title.
    QTest::newRow("three characters") << "T 0.12.5" << QStringList{"abc"} << "abc" << 0;
    QTest::newRow("32 characters") << "T 0.12.5" << QStringList{QString(32, 'z')} << QString(32, 'z') << 0;
    QTest::newRow("33 refused, not cut") << "T 0.12.5" << QStringList{QString(33, 'z'), ""} << "T 0.12.5" << 1;
    QTest::newRow("two refused, then valid") << "T 0.12.5" << QStringList{"ab", "Photos"} << "Photos" << 1;
    QTest::newRow("blanks refused") << "T 0.12.5" << QStringList{"     ", ""} << "T 0.12.5" << 1;
    // A stored "..." is offered as it is, while a never-written title offers an empty box.
    QTest::newRow("cleared title offers the placeholder") << "..." << QStringList{"New one"} << "New one" << 0;
    QTest::newRow("never written offers nothing") << "<missing>" << QStringList{"  spaced  "} << "  spaced  " << 0;
    QTest::newRow("cancel") << "T 0.12.5" << QStringList{""} << "T 0.12.5" << 0;
}

void TestBrowser::renameFolderLocation()
{
    QFETCH(QString, before);
    QFETCH(QStringList, entries);
    QFETCH(QString, stored);
    QFETCH(int, refusals);
    Browser b;
    const QString section = "Cabinet0Shelf12Locations";
    const QString key = "Cabinet0Shelf12Location5Title";
    // For a never-written title the whole section is deleted instead of a key being put.
    if (before == "<missing>")
        b.rig.store->deleteSetting(section);
    else
        b.rig.put(section, key, before);
    // Shelf 12 is made active, then the right click makes location 5 active for the rename.
    QTest::mouseClick(b.shelf(12), Qt::LeftButton);
    QTest::mouseClick(b.location(5), Qt::RightButton);
    b.closePopups();
    // One entry per prompt, with an Ok queued after each refused entry for its error box.
    for (int i = 0; i < entries.size(); ++i) {
        b.rig.dialogs.type(entries[i]);
        if (i < refusals)
            b.rig.dialogs.answer(Dialogs::Answer::Ok);
    }
    b.item("mnuRenameLocation")->trigger();
    QVERIFY(b.rig.dialogs.scriptDone());
    const Prompt prompt{"Please enter a new title for this Folder-Location:" + kCrLf + kCrLf +
                            "(This will not change the actual name of the folder).",
                        "Rename Folder-Location Title", before == "<missing>" ? QString() : before};
    QCOMPARE(b.rig.dialogs.prompts, QList<Prompt>(entries.size(), prompt));
    const Box refusal{"The Folder-Location name must be minimum 3 (and maximum 32) characters long, and must not "
                      "contain only spaces in it.",
                      "Invalid Folder-Location Name", Dialogs::Buttons::Ok, Dialogs::Icon::Critical};
    QCOMPARE(b.rig.dialogs.boxes, QList<Box>(refusals, refusal));
    QCoreApplication::processEvents();
    QCOMPARE(b.rig.onDisk(section, key), stored);
    const bool changed = stored != before;
    QCOMPARE(b.rig.onDisk("Startup", "Signature"), changed ? "SettingsSaved" : QStringLiteral("<missing>"));
    QCOMPARE(b.location(5)->text(), stored == "<missing>" ? QStringLiteral("...") : stored);
    // A changed title leaves no location active.
    if (changed)
        QCOMPARE(b.rig.selection.activeLocation, Selection::kNone);
    QCOMPARE(b.rig.onDisk(section, "Cabinet0Shelf12Location5Path"), QStringLiteral("<missing>")); // path untouched
}

void TestBrowser::renameFolderLocationNeedsANamedShelf_data()
{
    QTest::addColumn<QString>("shelfName"); // "<missing>" for a key never written
    // Missing, empty, the placeholder and all blanks each count as no name for the shelf.
    QTest::newRow("missing") << "<missing>";
    QTest::newRow("empty") << "";
    QTest::newRow("placeholder") << "...";
    QTest::newRow("blanks") << "   ";
}

void TestBrowser::renameFolderLocationNeedsANamedShelf()
{
    QFETCH(QString, shelfName);
    Browser b;
    if (shelfName != "<missing>")
        b.rig.put("Cabinet0Shelves", "Shelf7Name", shelfName);
    // Shelf 7 is unnamed in the fixture; only the row's value is put before it is activated.
    QTest::mouseClick(b.shelf(7), Qt::LeftButton);
    QTest::mouseClick(b.location(2), Qt::RightButton);
    b.closePopups();
    b.rig.dialogs.answer(Dialogs::Answer::Ok);
    b.item("mnuRenameLocation")->trigger();
    // The shelf check comes before any prompt. Unlike the import's critical box, this one carries
    // the exclamation icon.
    QVERIFY(b.rig.dialogs.prompts.isEmpty());
    QCOMPARE(b.rig.dialogs.boxes,
             (QList<Box>{{"This location's parent Shelf (i.e., Shelf 7) has not yet been given a name (or valid "
                          "name)." +
                              kCrLf + kCrLf +
                              "Please Right-Click on the Shelf-Name you wish to Rename, and choose Rename...",
                          "Shelf Name not registered", Dialogs::Buttons::Ok, Dialogs::Icon::Exclamation}}));
    QCoreApplication::processEvents();
    QCOMPARE(b.rig.onDisk("Startup", "Signature"), QStringLiteral("<missing>"));
}

ORVANTA_TEST_MAIN(TestBrowser)
#include "tst_browser.moc"
