// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowFixture.h"
#include "TableProbe.h"
#include "TestMain.h"

#include "browser/CellDrag.h"
#include "browser/CellGrid.h"
#include "browser/GridCell.h"
#include "browser/MainWindow.h"

#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMap>
#include <QMimeData>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using Answer = Dialogs::Answer;
using Box = ScriptedDialogs::Box;
using Buttons = Dialogs::Buttons;
using Icon = Dialogs::Icon;

namespace {

// Paragraph break inside the expected box texts.
const QString kCrLf = QStringLiteral("\r\n");
// Longer than 32 characters, so a dropped folder of this name is titled with its first 32
// characters while its path keeps the full name.
const QString kLongName = QStringLiteral("A folder name longer than thirty-two characters");
// The one box every row of failedMoveChangesNothing must show.
const Box kNotStored{QStringLiteral("The disk refused this write."), QStringLiteral("Orvanta"), Buttons::Ok,
                     Icon::Critical};

// Builds a "section/key" as used by beforeWith; for example locKey(0, 2, 16, "Title") gives
// "Cabinet0Shelf2Locations/Cabinet0Shelf2Location16Title".
QString locKey(int c, int s, int l, const char* what)
{
    return QStringLiteral("Cabinet%1Shelf%2Locations/Cabinet%1Shelf%2Location%3%4").arg(c).arg(s).arg(l).arg(what);
}

// Cabinet 0: shelf 1 "Work" holds folder-locations 1 and 3, shelf 2 "Full" all 16, shelf 3 has no
// name, shelf 4 "Spare" is empty; cabinet 1: shelf 1 "Other" holds folder-location 2. Real folders and a file to drop
// lie beside the store. The window shows cabinet 0, shelf 1.
struct Desk : MainWindowFixture {
    // failingWrite selects which write the rig makes fail; the default 0 is used by every test
    // except failedMoveChangesNothing.
    explicit Desk(int failingWrite = 0)
    {
        // The folders and the file are real, inside a temporary directory, so drops and pastes can
        // be checked against the file system.
        QVERIFY(QDir(files.path()).mkpath("Projects"));
        QVERIFY(QDir(files.path()).mkpath(kLongName));
        // Opening write-only creates an empty notes.txt, the file that drops and pastes must
        // refuse.
        QFile file(files.filePath("notes.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        rig.put("CabinetNames", "Cabinet1Name", "Home");
        rig.put("CabinetNames", "Cabinet2Name", "Away");
        rig.put("Cabinet0Shelves", "Shelf1Name", "Work");
        rig.put("Cabinet0Shelves", "Shelf2Name", "Full");
        // Shelf 3's name is the "..." placeholder, which the drop of a folder onto it treats as an
        // unnamed shelf.
        rig.put("Cabinet0Shelves", "Shelf3Name", "...");
        rig.put("Cabinet0Shelves", "Shelf4Name", "Spare");
        rig.put("Cabinet1Shelves", "Shelf1Name", "Other");
        putLocation(0, 1, 1, "First", "/srv/first");
        putLocation(0, 1, 3, "Old", "/srv/old");
        // Shelf 2 fills all 16 slots, so it has no room for a dropped folder.
        for (int l = 1; l <= 16; ++l)
            putLocation(0, 2, l, QStringLiteral("F%1").arg(l), QStringLiteral("/srv/f%1").arg(l));
        putLocation(1, 1, 2, "Elsewhere", "/srv/elsewhere");
        // Armed before open(), so the failing write is chosen before the window exists.
        rig.failWriteNumber(failingWrite);
        open();
    }
    QWidget* locationGrid() const { return form->findChild<QWidget*>("locationGrid"); }
    // The store as it was, with these "section/key" values set and the change marker written.
    QString beforeWith(const QMap<QString, QString>& values) const
    {
        // Parses `before` into a map keyed by "section/key", splitting each line at its first '='.
        QMap<QString, QString> all;
        for (const QString& line : before.split('\n')) {
            const qsizetype eq = line.indexOf('=');
            all.insert(line.left(eq), line.mid(eq + 1));
        }
        // The signature is set in every result, since each stored change writes it.
        all.insert("Startup/Signature", "SettingsSaved");
        // Given values overwrite existing keys or add new ones; the lines then come out in QMap
        // key order.
        for (auto it = values.begin(); it != values.end(); ++it)
            all.insert(it.key(), it.value());
        QStringList lines;
        for (auto it = all.begin(); it != all.end(); ++it)
            lines << it.key() + '=' + it.value();
        return lines.join('\n');
    }
    // The folders and file live here, and are removed with the Desk.
    QTemporaryDir files;
};

// Where a key moves a cell: Home then Down to the row, Right to the second column.
void goTo(QWidget* grid, int l)
{
    // Home goes to slot 1. Slots 1 to 8 fill the first column and 9 to 16 the second, so the row
    // is ((l - 1) % 8) + 1; for l = 11 that is row 3: two Downs, then one Right.
    QTest::keyClick(grid, Qt::Key_Home);
    for (int i = 1; i < ((l - 1) % 8) + 1; ++i)
        QTest::keyClick(grid, Qt::Key_Down);
    if (l > 8)
        QTest::keyClick(grid, Qt::Key_Right);
}

} // namespace

class TestDropMove : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void drop_data();
    void drop();
    void folderWithoutAnswerIsRefused();
    void paste_data();
    void paste();
    void swapWithNeighbour_data();
    void swapWithNeighbour();
    void swapShelvesByKey();
    void cutAndPaste_data();
    void cutAndPaste();
    void dragBetweenCells_data();
    void dragBetweenCells();
    void untitledFolderLocationIsMovedAsUntitled_data();
    void untitledFolderLocationIsMovedAsUntitled();
    void failedMoveChangesNothing_data();
    void failedMoveChangesNothing();
};

// Each row drops URLs on one cell and states the one box expected, and where, if anywhere, the
// folder was stored.
void TestDropMove::drop_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QStringList>("items"); // "@" stands for the folder beside the store
    QTest::addColumn<int>("answer");        // to the question, -1 for none
    QTest::addColumn<QString>("box");       // "title|text" of the one box shown, empty for none
    QTest::addColumn<int>("stored");        // folder-location of the active cabinet's shelf, 0 for none
    QTest::addColumn<int>("storedShelf");
    QTest::addColumn<QString>("title");

    // Title of every refusal box; the text follows the '|'.
    const QString refused = QStringLiteral("Store Folder-Location|");
    QTest::newRow("a folder") << "lblLocation5" << QStringList{"@/Projects"} << -1 << QString() << 5 << 1 << "Projects";
    QTest::newRow("a folder whose name is cut to 32")
        << "lblLocation16" << QStringList{"@/" + kLongName} << -1 << QString() << 16 << 1 << kLongName.left(32);
    QTest::newRow("a file") << "lblLocation5" << QStringList{"@/notes.txt"} << -1
                            << refused + "Only a folder can be stored as a Folder-Location; this is a file:" + kCrLf +
                                   "@/notes.txt"
                            << 0 << 1 << QString();
    QTest::newRow("two folders") << "lblLocation5" << QStringList{"@/Projects", "@/" + kLongName} << -1
                                 << refused + "Only one folder at a time can be stored as a Folder-Location." << 0 << 1
                                 << QString();
    QTest::newRow("a web URL") << "lblLocation5" << QStringList{"https://example.org/Projects"} << -1
                               << refused +
                                      "Only a folder on this computer can be stored as a Folder-Location:" + kCrLf +
                                      "https://example.org/Projects"
                               << 0 << 1 << QString();
    QTest::newRow("a missing folder") << "lblLocation5" << QStringList{"@/Gone"} << -1
                                      << refused + "No folder was found at:" + kCrLf + "@/Gone" << 0 << 1 << QString();
    // Slot 3 of shelf 1 holds "Old", so a drop there first asks whether to replace it.
    const QString replace = QStringLiteral("Replace Folder-Location|Folder-Location 3 already holds ''Old''.") + kCrLf +
                            kCrLf + "Replace it with ''Projects''?";
    QTest::newRow("an occupied slot, Yes")
        << "lblLocation3" << QStringList{"@/Projects"} << int(Answer::Yes) << replace << 3 << 1 << "Projects";
    QTest::newRow("an occupied slot, No")
        << "lblLocation3" << QStringList{"@/Projects"} << int(Answer::No) << replace << 0 << 1 << QString();
    // Shelf 1 holds slots 1 and 3, so the first free slot, 2, takes the folder.
    QTest::newRow("a shelf with room") << "lblShelf1" << QStringList{"@/Projects"} << -1 << QString() << 2 << 1
                                       << "Projects";
    QTest::newRow("a full shelf") << "lblShelf2" << QStringList{"@/Projects"} << -1 << refused + "This shelf is full."
                                  << 0 << 2 << QString();
    // This row's box title starts with "Shelf", which drop() maps to the critical icon instead of
    // the exclamation one.
    QTest::newRow("an unnamed shelf")
        << "lblShelf3" << QStringList{"@/Projects"} << -1
        << "Shelf Name not registered|This location's parent Shelf (i.e., Shelf 3) has not yet been given a name "
           "(or valid name)." +
               kCrLf + kCrLf + "Please Right-Click on the Shelf-Name you wish to Rename, and choose Rename..."
        << 0 << 3 << QString();
}

void TestDropMove::drop()
{
    QFETCH(QString, cell);
    QFETCH(QStringList, items);
    QFETCH(int, answer);
    QFETCH(QString, box);
    QFETCH(int, stored);
    QFETCH(int, storedShelf);
    QFETCH(QString, title);
    Desk desk;
    const QString base = desk.files.path();
    QList<QUrl> urls;
    for (const QString& item : items)
        urls << (item.startsWith('@') ? QUrl::fromLocalFile(base + item.mid(1)) : QUrl(item));
    QMimeData data;
    data.setUrls(urls);
    // A question row queues its answer, a refusal row an Ok, and a silent row nothing, so
    // scriptDone fails on any box too many or too few.
    if (answer >= 0)
        desk.rig.dialogs.answer(Answer(answer));
    else if (!box.isEmpty())
        desk.rig.dialogs.answer(Answer::Ok);
    desk.drop(desk.label(cell), data);

    QVERIFY(desk.rig.dialogs.scriptDone());
    if (box.isEmpty()) {
        QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{});
    } else {
        const QStringList parts = QString(box).replace('@', base).split('|');
        const bool question = answer >= 0;
        // Questions get the question icon with No as default; refusals get exclamation, except the
        // unnamed-shelf box, which is critical.
        const Icon icon = question ? Icon::Question : parts[0].startsWith("Shelf") ? Icon::Critical : Icon::Exclamation;
        const Box expected{parts[1], parts[0], question ? Buttons::YesNoDefaultNo : Buttons::Ok, icon};
        QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{expected});
    }
    if (stored == 0) {
        QCOMPARE(desk.rig.contents(), desk.before);
        return;
    }
    // The path is rebuilt from the title, except for the long name, whose title was cut to 32
    // characters.
    const QString path = base + '/' + (title.startsWith("A folder") ? kLongName : title);
    QCOMPARE(desk.rig.contents(), desk.beforeWith({{locKey(0, storedShelf, stored, "Title"), title},
                                                   {locKey(0, storedShelf, stored, "Path"), path}}));
    // The window shows it, active.
    QCOMPARE(desk.label(QStringLiteral("lblLocation%1").arg(stored))->text(), title);
    QCOMPARE(desk.rig.selection.activeLocation, stored);
}

void TestDropMove::folderWithoutAnswerIsRefused()
{
    Desk desk;
    // The folder lies on a share that hangs: the drop gives up on it instead of waiting.
    const auto probe = std::make_shared<TableProbe>(QHash<QString, FolderOutcome>{}, true);
    desk.form->setFolderProbe(probe);
    // Calls probe->open() on every exit from the test, including an early return from a failed
    // check.
    const auto reopen = qScopeGuard([&probe] { probe->open(); });
    const QString path = desk.files.filePath("Projects");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    desk.rig.dialogs.answer(Answer::Ok);
    desk.drop(desk.label("lblLocation5"), data);

    QVERIFY(desk.rig.dialogs.scriptDone());
    // A folder the probe gives no answer for is refused with the same text as a folder that is not
    // there.
    const Box refused{"No folder was found at:" + kCrLf + path, "Store Folder-Location", Buttons::Ok,
                      Icon::Exclamation};
    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{refused});
    QCOMPARE(desk.rig.contents(), desk.before);
}

void TestDropMove::paste_data()
{
    // Each row pastes one clipboard format into slot 4 of shelf 1, which is empty.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("clipboard"); // "@" stands for the folder beside the store
    QTest::addColumn<QString>("box");       // the text of the one box shown, empty when stored
    const QString text = QStringLiteral("text/plain");
    QTest::newRow("a path") << text << "@/Projects"
                            << "";
    QTest::newRow("a file:// URI") << text << "file://@/Projects"
                                   << "";
    // Blanks and the line break around the path are trimmed before it is checked.
    QTest::newRow("a path with blanks around it") << text << "  @/Projects\n"
                                                  << "";
    // Lines starting with '#' in a URI list are skipped.
    QTest::newRow("a list of URIs with a comment") << "text/uri-list"
                                                   << "# copied\r\nfile://@/Projects\r\n"
                                                   << "";
    // The first line "copy" names the action and the URIs follow; the trailing NUL is part of the
    // data.
    QTest::newRow("a file manager's copied files alone")
        << "x-special/gnome-copied-files" << QStringLiteral("copy\nfile://@/Projects") + QChar(0) << "";
    QTest::newRow("a relative name") << text << "Projects"
                                     << "Only a folder on this computer can be stored as a Folder-Location:" + kCrLf +
                                            "Projects";
    QTest::newRow("two paths") << text << "@/Projects\n@/notes.txt"
                               << "Only one folder at a time can be stored as a Folder-Location.";
    QTest::newRow("a file") << text << "@/notes.txt"
                            << "Only a folder can be stored as a Folder-Location; this is a file:" + kCrLf +
                                   "@/notes.txt";
    QTest::newRow("another machine's folder")
        << text << "file://otherhost@/Projects"
        << "Only a folder on this computer can be stored as a Folder-Location; this one is on otherhost:" + kCrLf +
               "file://otherhost@/Projects";
}

void TestDropMove::paste()
{
    QFETCH(QString, format);
    QFETCH(QString, clipboard);
    QFETCH(QString, box);
    Desk desk;
    const QString base = desk.files.path();
    // The clipboard takes ownership of the data, so it is not deleted here.
    auto* data = new QMimeData;
    // The clipboard string is edited in place; "@" is replaced by the directory path.
    data->setData(format, clipboard.replace('@', base).toUtf8());
    QGuiApplication::clipboard()->setMimeData(data);
    QWidget* grid = desk.locationGrid();
    grid->setFocus(Qt::OtherFocusReason);
    // Waits until focus has arrived, since the keys below go to the focused grid.
    QTRY_VERIFY(grid->hasFocus());
    goTo(grid, 4);
    if (!box.isEmpty())
        desk.rig.dialogs.answer(Answer::Ok);
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    // Lets the pasted path's check finish before the results are read.
    desk.settle();

    QVERIFY(desk.rig.dialogs.scriptDone());
    if (!box.isEmpty()) {
        const Box refused{box.replace('@', base), "Store Folder-Location", Buttons::Ok, Icon::Exclamation};
        QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{refused});
        QCOMPARE(desk.rig.contents(), desk.before);
        return;
    }
    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{});
    QCOMPARE(desk.rig.contents(),
             desk.beforeWith({{locKey(0, 1, 4, "Title"), "Projects"}, {locKey(0, 1, 4, "Path"), base + "/Projects"}}));
}

void TestDropMove::swapWithNeighbour_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    QTest::newRow("Down onto an empty slot") << 1 << int(Qt::Key_Down) << 2;
    QTest::newRow("Up onto a stored one") << 3 << int(Qt::Key_Up) << 2;
    QTest::newRow("Right into the second column") << 3 << int(Qt::Key_Right) << 11;
    QTest::newRow("Left back from it") << 11 << int(Qt::Key_Left) << 3;
    QTest::newRow("Up at the top edge") << 1 << int(Qt::Key_Up) << 0;
}

void TestDropMove::swapWithNeighbour()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    Desk desk;
    // Folder-location 2 holds one too, so that a swap trades two stored ones.
    if (from == 3 && to == 2) {
        desk.putLocation(0, 1, 2, "Second", "/srv/second");
        desk.before = desk.rig.contents();
        desk.form->reload();
    }
    QWidget* grid = desk.locationGrid();
    grid->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(grid->hasFocus());
    goTo(grid, from);
    // Reads the moving slot with the fallbacks an empty slot uses: "..." for the title and an
    // empty path.
    const QString fromTitle = desk.rig.onDisk(QStringLiteral("Cabinet0Shelf1Locations"),
                                              QStringLiteral("Cabinet0Shelf1Location%1Title").arg(from), "...");
    const QString fromPath = desk.rig.onDisk(QStringLiteral("Cabinet0Shelf1Locations"),
                                             QStringLiteral("Cabinet0Shelf1Location%1Path").arg(from), "");
    // Alt with an arrow swaps the focused slot with its neighbour in that direction.
    QTest::keyClick(grid, Qt::Key(key), Qt::AltModifier);

    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{});
    if (to == 0) {
        QCOMPARE(desk.rig.contents(), desk.before);
        return;
    }
    const auto onDisk = [&desk](int l, const char* what) {
        return desk.rig.onDisk("Cabinet0Shelf1Locations",
                               QStringLiteral("Cabinet0Shelf1Location%1%2").arg(l).arg(what));
    };
    QCOMPARE(onDisk(to, "Title"), fromTitle);
    QCOMPARE(onDisk(to, "Path"), fromPath);
    // The store otherwise: the neighbour's title and path now in the first slot.
    const QString before = desk.before;
    // Looks up the neighbour's old value in `before`, with the same fallbacks; for Down from slot
    // 1, slot 1 gets slot 2's "..." and empty path.
    auto valueBefore = [&before](const QString& storeKey, const QString& fallback) {
        for (const QString& line : before.split('\n'))
            if (line.startsWith(storeKey + '='))
                return line.mid(storeKey.size() + 1);
        return fallback;
    };
    QCOMPARE(desk.rig.contents(),
             desk.beforeWith({{locKey(0, 1, to, "Title"), fromTitle},
                              {locKey(0, 1, to, "Path"), fromPath},
                              {locKey(0, 1, from, "Title"), valueBefore(locKey(0, 1, to, "Title"), "...")},
                              {locKey(0, 1, from, "Path"), valueBefore(locKey(0, 1, to, "Path"), "")}}));
    // The keyboard, the marker and the active cell follow what moved.
    QCOMPARE(desk.rig.selection.activeLocation, to);
    QCOMPARE(desk.form->findChild<QLabel*>("lblActiveLocationMark")->isVisible(), true);
    // Return acts on the focused cell, so one launch shows the keyboard followed the moved
    // folder-location; an empty path is not launched.
    if (!fromPath.isEmpty()) {
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(desk.rig.launcher.starts.size(), 1);
    }
}

void TestDropMove::swapShelvesByKey()
{
    Desk desk;
    QWidget* grid = desk.form->findChild<QWidget*>("shelfGrid");
    grid->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(grid->hasFocus());
    // Home selects shelf 1, and Alt+Down swaps it with shelf 2: both names and all 16 slots of
    // each.
    QTest::keyClick(grid, Qt::Key_Home);
    QTest::keyClick(grid, Qt::Key_Down, Qt::AltModifier);

    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{});
    QMap<QString, QString> swapped{{"Cabinet0Shelves/Shelf1Name", "Full"}, {"Cabinet0Shelves/Shelf2Name", "Work"}};
    // Shelf 1 takes all 16 of shelf 2's slots; shelf 2 is written empty except slots 1 and 3,
    // which take shelf 1's two stored slots.
    for (int l = 1; l <= 16; ++l) {
        swapped.insert(locKey(0, 1, l, "Title"), QStringLiteral("F%1").arg(l));
        swapped.insert(locKey(0, 1, l, "Path"), QStringLiteral("/srv/f%1").arg(l));
        swapped.insert(locKey(0, 2, l, "Title"), "...");
        swapped.insert(locKey(0, 2, l, "Path"), "");
    }
    swapped.insert(locKey(0, 2, 1, "Title"), "First");
    swapped.insert(locKey(0, 2, 1, "Path"), "/srv/first");
    swapped.insert(locKey(0, 2, 3, "Title"), "Old");
    swapped.insert(locKey(0, 2, 3, "Path"), "/srv/old");
    QCOMPARE(desk.rig.contents(), desk.beforeWith(swapped));
    // The active shelf and the keyboard went with it.
    QCOMPARE(desk.rig.selection.activeShelf, 2);
    QCOMPARE(desk.label("lblLocation3")->text(), QStringLiteral("Old"));
    // Up from shelf 2 reaches shelf 1, so the keyboard moved with the swapped shelf.
    QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(desk.rig.selection.activeShelf, 1);
}

void TestDropMove::cutAndPaste_data()
{
    QTest::addColumn<int>("cabinet"); // where it is pasted: cabinet, shelf, location
    QTest::addColumn<int>("shelf");
    QTest::addColumn<int>("location");
    QTest::addColumn<int>("answer"); // to the question, -1 for none
    QTest::addColumn<bool>("moved");
    QTest::newRow("to an empty slot of the same shelf") << 0 << 1 << 9 << -1 << true;
    QTest::newRow("to another cabinet") << 1 << 1 << 1 << -1 << true;
    QTest::newRow("onto a stored one, Yes") << 1 << 1 << 2 << int(Answer::Yes) << true;
    QTest::newRow("onto a stored one, No") << 1 << 1 << 2 << int(Answer::No) << false;
    // Pasting onto the cut slot itself moves nothing and keeps the cut mark.
    QTest::newRow("onto itself") << 0 << 1 << 3 << -1 << false;
}

void TestDropMove::cutAndPaste()
{
    QFETCH(int, cabinet);
    QFETCH(int, shelf);
    QFETCH(int, location);
    QFETCH(int, answer);
    QFETCH(bool, moved);
    Desk desk;
    // Clearing first means Ctrl+V can act only on the cut, not on data left by an earlier test.
    QGuiApplication::clipboard()->clear();
    QWidget* grid = desk.locationGrid();
    grid->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(grid->hasFocus());
    goTo(grid, 3);
    auto* three = static_cast<GridCell*>(desk.label("lblLocation3"));
    // Taken before the cut, to prove that the cut cell is drawn differently.
    const QImage uncut = three->grab().toImage();
    QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(desk.rig.contents(), desk.before); // cutting alone changes nothing
    // The cut one is dimmed, and told as cut.
    const auto cutMark = [grid] { return qobject_cast<CellGrid*>(grid)->cutMark(); };
    QCOMPARE(cutMark(), 3);
    QVERIFY(three->grab().toImage() != uncut);
    // Its folder is not there: that comes first, once the check has answered.
    QTRY_COMPARE(QAccessible::queryAccessibleInterface(three)->text(QAccessible::Description),
                 QStringLiteral("/srv/old\nGone: the folder does not exist.\nCut, to be moved with Ctrl+V."));
    // Showing another cabinet hides the cut slot, so the mark reads 0, while the cut is still
    // pending.
    if (cabinet != 0) {
        desk.rig.selection.activeCabinet = cabinet;
        desk.rig.selection.activeShelf = shelf;
        desk.form->reload();
        QCOMPARE(cutMark(), 0);
    }
    // Focus is set again because the reload may have moved it.
    grid->setFocus(Qt::OtherFocusReason);
    goTo(grid, location);
    if (answer >= 0)
        desk.rig.dialogs.answer(Answer(answer));
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);

    QVERIFY(desk.rig.dialogs.scriptDone());
    if (answer >= 0) {
        const Box question{"Folder-Location 2 already holds ''Elsewhere''." + kCrLf + kCrLf +
                               "Replace it with ''Old''?",
                           "Replace Folder-Location", Buttons::YesNoDefaultNo, Icon::Question};
        QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{question});
    } else {
        QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{});
    }
    if (!moved) {
        QCOMPARE(desk.rig.contents(), desk.before);
        // A refused paste keeps the cut: the mark stays on slot 3 in cabinet 0 and reads 0
        // elsewhere.
        QCOMPARE(cutMark(), cabinet == 0 ? 3 : 0);
        return;
    }
    QCOMPARE(cutMark(), 0);
    QCOMPARE(desk.rig.contents(), desk.beforeWith({{locKey(cabinet, shelf, location, "Title"), "Old"},
                                                   {locKey(cabinet, shelf, location, "Path"), "/srv/old"},
                                                   {locKey(0, 1, 3, "Title"), "..."},
                                                   {locKey(0, 1, 3, "Path"), ""}}));
    QCOMPARE(desk.label(QStringLiteral("lblLocation%1").arg(location))->text(), QStringLiteral("Old"));
    QCOMPARE(desk.rig.selection.activeLocation, location);
    // Pasting again moves nothing more: the cut was used up.
    const QString after = desk.rig.contents();
    goTo(grid, 16);
    desk.rig.dialogs.answer(Answer::Ok);
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(desk.rig.contents(), after);
}

void TestDropMove::dragBetweenCells_data()
{
    QTest::addColumn<bool>("shelfDragged");
    QTest::addColumn<int>("from"); // the folder-location of shelf 1, or the shelf
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QMap<QString, QString>>("changed");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("activeShelf");

    using Map = QMap<QString, QString>;
    QTest::newRow("a folder-location onto a stored one") << false << 1 << "lblLocation3"
                                                         << Map{{locKey(0, 1, 1, "Title"), "Old"},
                                                                {locKey(0, 1, 1, "Path"), "/srv/old"},
                                                                {locKey(0, 1, 3, "Title"), "First"},
                                                                {locKey(0, 1, 3, "Path"), "/srv/first"}}
                                                         << QString() << 1;
    QTest::newRow("a folder-location onto an empty one") << false << 3 << "lblLocation10"
                                                         << Map{{locKey(0, 1, 10, "Title"), "Old"},
                                                                {locKey(0, 1, 10, "Path"), "/srv/old"},
                                                                {locKey(0, 1, 3, "Title"), "..."},
                                                                {locKey(0, 1, 3, "Path"), ""}}
                                                         << QString() << 1;
    QTest::newRow("a folder-location onto a shelf with room") << false << 3 << "lblShelf4"
                                                              << Map{{locKey(0, 4, 1, "Title"), "Old"},
                                                                     {locKey(0, 4, 1, "Path"), "/srv/old"},
                                                                     {locKey(0, 1, 3, "Title"), "..."},
                                                                     {locKey(0, 1, 3, "Path"), ""}}
                                                              << QString() << 1;
    QTest::newRow("a folder-location onto a full shelf")
        << false << 3 << "lblShelf2" << Map{} << "This shelf is full." << 1;
    QTest::newRow("a folder-location onto its own shelf") << false << 3 << "lblShelf1" << Map{} << QString() << 1;
    QTest::newRow("a shelf onto a folder-location") << true << 1 << "lblLocation5" << Map{} << QString() << 1;
    Map swapped{{"Cabinet0Shelves/Shelf1Name", "Spare"}, {"Cabinet0Shelves/Shelf4Name", "Work"}};
    for (int l = 1; l <= 16; ++l) {
        swapped.insert(locKey(0, 1, l, "Title"), "...");
        swapped.insert(locKey(0, 1, l, "Path"), "");
        swapped.insert(locKey(0, 4, l, "Title"), "...");
        swapped.insert(locKey(0, 4, l, "Path"), "");
    }
    swapped.insert(locKey(0, 4, 1, "Title"), "First");
    swapped.insert(locKey(0, 4, 1, "Path"), "/srv/first");
    swapped.insert(locKey(0, 4, 3, "Title"), "Old");
    swapped.insert(locKey(0, 4, 3, "Path"), "/srv/old");
    QTest::newRow("a shelf onto a shelf") << true << 1 << "lblShelf4" << swapped << QString() << 4;
    QTest::newRow("a shelf onto itself") << true << 1 << "lblShelf1" << Map{} << QString() << 1;
}

void TestDropMove::dragBetweenCells()
{
    QFETCH(bool, shelfDragged);
    QFETCH(int, from);
    QFETCH(QString, cell);
    using Map = QMap<QString, QString>;
    QFETCH(Map, changed);
    QFETCH(QString, box);
    QFETCH(int, activeShelf);
    Desk desk;
    // The drag carries {cabinet, shelf, location}: a shelf drag names its shelf with location 1,
    // and a location drag names slot `from` of shelf 1.
    const CellDrag dragged{shelfDragged ? CellDrag::Kind::Shelf : CellDrag::Kind::Location,
                           {0, shelfDragged ? from : 1, shelfDragged ? 1 : from}};
    // toMimeData returns data the caller owns; the unique_ptr deletes it.
    const std::unique_ptr<QMimeData> data(dragged.toMimeData());
    if (!box.isEmpty())
        desk.rig.dialogs.answer(Answer::Ok);
    desk.drop(desk.label(cell), *data);

    QVERIFY(desk.rig.dialogs.scriptDone());
    const Box full{box, "Store Folder-Location", Buttons::Ok, Icon::Exclamation};
    QCOMPARE(desk.rig.dialogs.boxes, box.isEmpty() ? QList<Box>{} : QList<Box>{full});
    QCOMPARE(desk.rig.contents(), changed.isEmpty() ? desk.before : desk.beforeWith(changed));
    QCOMPARE(desk.rig.selection.activeShelf, activeShelf);
    // "lblLocation" is 11 characters, so mid(11) gives the slot number; for "lblLocation10" that
    // is 10.
    if (!shelfDragged && cell.startsWith("lblLocation") && !changed.isEmpty())
        QCOMPARE(desk.rig.selection.activeLocation, cell.mid(11).toInt());
    // The window shows the store as it is now.
    QCOMPARE(desk.label("lblLocation3")->text(),
             desk.rig.onDisk(QStringLiteral("Cabinet0Shelf%1Locations").arg(activeShelf),
                             QStringLiteral("Cabinet0Shelf%1Location3Title").arg(activeShelf), "..."));
}

void TestDropMove::untitledFolderLocationIsMovedAsUntitled_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QMap<QString, QString>>("changed");
    using Map = QMap<QString, QString>;
    // Its title stays the placeholder wherever it goes: an empty title would show as nothing.
    QTest::newRow("onto an empty one") << "lblLocation10"
                                       << Map{{locKey(0, 1, 10, "Title"), "..."},
                                              {locKey(0, 1, 10, "Path"), "/srv/untitled"},
                                              {locKey(0, 1, 5, "Title"), "..."},
                                              {locKey(0, 1, 5, "Path"), ""}};
    QTest::newRow("onto a shelf with room") << "lblShelf4"
                                            << Map{{locKey(0, 4, 1, "Title"), "..."},
                                                   {locKey(0, 4, 1, "Path"), "/srv/untitled"},
                                                   {locKey(0, 1, 5, "Title"), "..."},
                                                   {locKey(0, 1, 5, "Path"), ""}};
}

void TestDropMove::untitledFolderLocationIsMovedAsUntitled()
{
    QFETCH(QString, cell);
    using Map = QMap<QString, QString>;
    QFETCH(Map, changed);
    Desk desk;
    // A folder-location holding a folder and an empty title, as a restored backup may have it.
    desk.rig.put("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location5Title", "");
    desk.rig.put("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location5Path", "/srv/untitled");
    desk.before = desk.rig.contents();
    desk.form->reload();
    // An empty title shows as nothing in the label.
    QCOMPARE(desk.label("lblLocation5")->text(), QString());
    const CellDrag dragged{CellDrag::Kind::Location, {0, 1, 5}};
    const std::unique_ptr<QMimeData> data(dragged.toMimeData());
    desk.drop(desk.label(cell), *data);
    QVERIFY(desk.rig.dialogs.scriptDone());
    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{});
    QCOMPARE(desk.rig.contents(), desk.beforeWith(changed));
    // The emptied source slot falls back to the placeholder.
    QCOMPARE(desk.label("lblLocation5")->text(), QStringLiteral("..."));
}

void TestDropMove::failedMoveChangesNothing_data()
{
    QTest::addColumn<QString>("move");
    QTest::addColumn<int>("failing");
    // Each move writes two titles, two paths, the marker and the commit: six writes.
    for (const char* move : {"swap", "cut and paste", "drop", "shelf swap"}) {
        // A drop writes one title and one path, a shelf swap two names and 64 titles and paths.
        const int writes = QByteArray(move) == "drop" ? 4 : QByteArray(move) == "shelf swap" ? 68 : 6;
        // One row per write, so each write in turn is the one that fails; for example, "drop,
        // write 3 failing".
        for (int k = 1; k <= writes; ++k)
            QTest::addRow("%s, write %d failing", move, k) << QString(move) << k;
    }
}

void TestDropMove::failedMoveChangesNothing()
{
    QFETCH(QString, move);
    QFETCH(int, failing);
    // The Desk makes write number `failing` fail.
    Desk desk(failing);
    QWidget* grid = desk.locationGrid();
    grid->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(grid->hasFocus());
    // Ok answers the failure box, the only box any move here should show.
    desk.rig.dialogs.answer(Answer::Ok);
    if (move == "swap") {
        goTo(grid, 3);
        // Swaps slot 3 ("Old") with the empty slot 4.
        QTest::keyClick(grid, Qt::Key_Down, Qt::AltModifier);
    } else if (move == "cut and paste") {
        goTo(grid, 3);
        QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier);
        // Cuts slot 3 and pastes it into the empty slot 12.
        goTo(grid, 12);
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    } else if (move == "drop") {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(desk.files.filePath("Projects"))});
        desk.drop(desk.label("lblLocation5"), data);
    } else {
        // Drags shelf 1 onto shelf 4, the shelf-swap case.
        const std::unique_ptr<QMimeData> data(CellDrag{CellDrag::Kind::Shelf, {0, 1, 1}}.toMimeData());
        desk.drop(desk.label("lblShelf4"), *data);
    }
    QVERIFY(desk.rig.dialogs.scriptDone());
    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{kNotStored});
    // Whichever write failed, the store must hold none of the move.
    QCOMPARE(desk.rig.contents(), desk.before);
    // At least `failing` writes were attempted, so the chosen write really was reached and failed.
    QVERIFY(desk.rig.writePlan.writes >= failing);
}

ORVANTA_TEST_MAIN(TestDropMove)
#include "tst_dropmove.moc"
