// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConfirmationReplies.h"
#include "MainWindowFixture.h"
#include "PickerWait.h"
#include "TestMain.h"

#include "access/AccessGate.h"
#include "browser/BrowserCommands.h"
#include "browser/CellDrag.h"
#include "browser/MainWindow.h"
#include "folders/FolderProbe.h"
#include "operations/OperationRunner.h"
#include "operations/StepNames.h"
#include "operations/StoringFolder.h"
#include "store/AccessCode.h"
#include "store/CabinetModel.h"
#include "ui/BlockingWork.h"
#include "ui/FolderChecks.h"
#include "ui/Selection.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using Answer = Dialogs::Answer;
using Box = ScriptedDialogs::Box;
using Buttons = Dialogs::Buttons;
using Icon = Dialogs::Icon;

namespace {

const QString kCode = QStringLiteral("Secret12");
const Box kNotStored{QStringLiteral("The disk refused this write."), QStringLiteral("Orvanta"), Buttons::Ok,
                     Icon::Critical};

// Cabinet 0 "Home": shelf 1 "Work" holds folder-locations 1 and 3, shelf 2 "Spare" is empty;
// cabinet 1 "Away": shelf 1 "Other" holds folder-location 2. A real folder lies beside the store.
// The window shows cabinet 0, shelf 1, over a layer that can fail a chosen write.
struct Desk : MainWindowFixture {
    explicit Desk(const QString& hash)
    {
        QVERIFY(QDir(files.path()).mkpath("Projects"));
        rig.put("Startup", "AuthorizedUserID", hash);
        rig.put("Startup", "Signature", "SettingsSaved");
        rig.put("Startup", "DefaultLocation", files.filePath("Projects"));
        rig.put("CabinetNames", "Cabinet1Name", "Home");
        rig.put("CabinetNames", "Cabinet2Name", "Away");
        rig.put("Cabinet0", "Temp", "");
        rig.put("Cabinet0Shelves", "Shelf1Name", "Work");
        rig.put("Cabinet0Shelves", "Shelf2Name", "Spare");
        rig.put("Cabinet1Shelves", "Shelf1Name", "Other");
        putLocation(0, 1, 1, "First", "/srv/first");
        putLocation(0, 1, 3, "Old", "/srv/old");
        putLocation(1, 1, 2, "Elsewhere", "/srv/elsewhere");
        rig.failWriteNumber(0);
        open();
    }
    QWidget* grid(const char* name) const
    {
        QWidget* grid = form->findChild<QWidget*>(name);
        grid->setFocus(Qt::OtherFocusReason);
        return grid;
    }
    // Types the code at the re-check gate.
    void atGate()
    {
        rig.dialogs.onWindow([](QDialog& dialog) {
            QTest::keyClicks(dialog.findChild<QLineEdit*>("txtAccessCode"), kCode);
            QTest::mouseClick(dialog.findChild<QPushButton*>("cmdAccessCode"), Qt::LeftButton);
            return 0;
        });
    }

    QTemporaryDir files;
};

// Every kind of change the history takes, each made as the user makes it.
enum class Change {
    RenameCabinet,
    DeleteCabinet,
    SetDefault,
    RenameShelf,
    DeleteShelf,
    SwapShelves,
    RenameTitle,
    RemoveLocation,
    NewLocation,
    DropFolder,
    PasteFolder,
    SwapNeighbours,
    MoveToShelf,
    CutAndPaste
};

// The file system's own check, held until the test lets each one go: a share that answers slowly.
// Its checks are given up only after the longest hold: the test, not the clock, decides when they
// answer, however slowly its steps run meanwhile.
class LatchedCheck : public FolderProbe {
public:
    // Never held for longer than a test may wait, so that no thread is left hanging.
    static constexpr int kLongestHoldMs = 20000;

    static std::shared_ptr<LatchedCheck> held()
    {
        auto check = std::make_shared<LatchedCheck>();
        FolderChecks::setGiveUpMs(check, 2 * kLongestHoldMs);
        return check;
    }
    FolderOutcome check(const QString& path) const override
    {
        m_started.release();
        m_latch.tryAcquire(1, kLongestHoldMs);
        return m_real.check(path);
    }
    bool started() { return m_started.tryAcquire(1, 10000); }
    void letGo() { m_latch.release(); }

private:
    FileSystemProbe m_real;
    mutable QSemaphore m_latch;
    mutable QSemaphore m_started;
};

// A runner over a real store whose shelf 1 of cabinet 0 is named, and the window a paste of a real
// folder is made in, with the runner's ends as the window would hear them.
struct Runner {
    Runner()
    {
        QVERIFY(QDir(files.path()).mkpath("Projects"));
        rig.put("Cabinet0Shelves", "Shelf1Name", "Work");
        before = rig.contents();
        QObject::connect(&runner, &OperationRunner::finished, &runner,
                         [this](const OperationResult& outcome) { ends.append(outcome.refresh); });
    }
    ~Runner() { delete window; }
    // A paste of the folder into folder-location 5, made in window, whose folder check probe answers.
    void paste(const std::shared_ptr<const FolderProbe>& probe)
    {
        mime.setUrls({QUrl::fromLocalFile(files.filePath("Projects"))});
        const OperationContext context{rig.services(), probe, window, [] {}};
        QVERIFY(runner.start(StepNames::kStoreFolder, {0, 1}, [this, context](const OperationDone& done) {
            StoringFolder(context).store({0, 1, 5}, mime, done);
        }));
    }

    TestRig rig;
    QTemporaryDir files;
    QString before;
    OperationRunner runner{*rig.store, nullptr};
    QPointer<QWidget> window = new QWidget;
    QMimeData mime;
    QList<Refresh> ends;
};

void make(Desk& desk, Change change)
{
    ScriptedDialogs& dialogs = desk.rig.dialogs;
    switch (change) {
    case Change::RenameCabinet:
        dialogs.type("Studio");
        desk.item("mnuRenameCabinet")->trigger();
        break;
    case Change::DeleteCabinet:
        desk.atGate();
        dialogs.answer(Answer::Yes).typeFromPrompt(reply(Reply::Number));
        desk.item("mnuDeleteCabinet")->trigger();
        break;
    case Change::SetDefault:
        desk.item("mnuSetDefaultCabinet")->trigger();
        break;
    case Change::RenameShelf:
        desk.click("lblShelf2");
        dialogs.type("Archive");
        desk.item("mnuRenameShelf")->trigger();
        break;
    case Change::DeleteShelf:
        dialogs.answer(Answer::Yes);
        desk.item("mnuDeleteShelf")->trigger();
        break;
    case Change::SwapShelves:
        QTest::keyClick(desk.grid("shelfGrid"), Qt::Key_Down, Qt::AltModifier);
        break;
    case Change::RenameTitle:
        desk.click("lblLocation3");
        dialogs.type("Newer");
        desk.item("mnuRenameLocation")->trigger();
        break;
    case Change::RemoveLocation:
        desk.click("lblLocation1");
        dialogs.answer(Answer::Yes);
        desk.item("mnuRemoveFolderLocation")->trigger();
        break;
    case Change::NewLocation:
        desk.click("lblLocation7");
        // The picker opens at the folder it was last left in, and stores it as it is proposed.
        dialogs.onWindow([](QDialog& picker) {
            picker.show();
            pickerSettled(picker);
            QTest::mouseClick(picker.findChild<QPushButton*>("cmdRegisterFolderPath"), Qt::LeftButton);
            return picker.result();
        });
        desk.item("mnuNewLocation")->trigger();
        break;
    case Change::DropFolder: {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(desk.files.filePath("Projects"))});
        desk.drop("lblLocation5", data);
        break;
    }
    case Change::PasteFolder:
        QGuiApplication::clipboard()->setText(desk.files.filePath("Projects"));
        desk.click("lblLocation6");
        QTest::keyClick(desk.grid("locationGrid"), Qt::Key_V, Qt::ControlModifier);
        desk.settle();
        break;
    case Change::SwapNeighbours:
        desk.click("lblLocation3");
        QTest::keyClick(desk.grid("locationGrid"), Qt::Key_Up, Qt::AltModifier);
        break;
    case Change::MoveToShelf: {
        const std::unique_ptr<QMimeData> data(CellDrag{CellDrag::Kind::Location, {0, 1, 3}}.toMimeData());
        desk.drop("lblShelf2", *data);
        break;
    }
    case Change::CutAndPaste:
        desk.click("lblLocation1");
        QTest::keyClick(desk.grid("locationGrid"), Qt::Key_X, Qt::ControlModifier);
        desk.rig.selection.activeCabinet = 1;
        desk.form->reload();
        desk.click("lblLocation4");
        QTest::keyClick(desk.grid("locationGrid"), Qt::Key_V, Qt::ControlModifier);
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Change)

class TestUndo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyChangeIsUndoneAndRedoneExactly_data();
    void everyChangeIsUndoneAndRedoneExactly();
    void itemsEndTheCabinetMenu();
    void keysWalkTheHistoryInOrder();
    void replacedFolderLocationComesBackWhereverTheKeyLands_data();
    void replacedFolderLocationComesBackWhereverTheKeyLands();
    void newChangeDropsWhatWasUndone();
    void changeMadeElsewhereForgetsTheHistory();
    void failedUndoOrRedoChangesNothing_data();
    void failedUndoOrRedoChangesNothing();
    void storeWaitingForItsCheckKeepsItsSlotAndStep();
    void oneOperationAtATime();
    void anOperationWhoseWindowGoesEndsWithNothingChanged_data();
    void anOperationWhoseWindowGoesEndsWithNothingChanged();

private:
    QString m_hash;
};

void TestUndo::initTestCase()
{
    const std::optional<QString> hash = AccessCode::hash(kCode);
    QVERIFY(hash);
    m_hash = *hash;
}

void TestUndo::everyChangeIsUndoneAndRedoneExactly_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("cabinet"); // where the window shows the change undone
    QTest::addColumn<int>("shelf");
    QTest::newRow("rename a cabinet") << Change::RenameCabinet << "Rename Cabinet" << 0 << 1;
    QTest::newRow("delete a cabinet") << Change::DeleteCabinet << "Delete Cabinet" << 0 << 1;
    QTest::newRow("set the default cabinet") << Change::SetDefault << "Set As Default" << 0 << 1;
    QTest::newRow("rename a shelf") << Change::RenameShelf << "Rename Shelf" << 0 << 2;
    QTest::newRow("delete a shelf") << Change::DeleteShelf << "Delete Shelf" << 0 << 1;
    QTest::newRow("swap two shelves") << Change::SwapShelves << "Move Shelf" << 0 << 1;
    QTest::newRow("rename a title") << Change::RenameTitle << "Rename Title" << 0 << 1;
    QTest::newRow("remove a folder-location") << Change::RemoveLocation << "Remove Folder-Location" << 0 << 1;
    QTest::newRow("store a new folder-location") << Change::NewLocation << "New Folder-Location" << 0 << 1;
    QTest::newRow("drop a folder") << Change::DropFolder << "Store Folder-Location" << 0 << 1;
    QTest::newRow("paste a folder") << Change::PasteFolder << "Store Folder-Location" << 0 << 1;
    QTest::newRow("swap with a neighbour") << Change::SwapNeighbours << "Move Folder-Location" << 0 << 1;
    QTest::newRow("move to another shelf") << Change::MoveToShelf << "Move Folder-Location" << 0 << 1;
    QTest::newRow("cut and paste into another cabinet") << Change::CutAndPaste << "Move Folder-Location" << 1 << 1;
}

void TestUndo::everyChangeIsUndoneAndRedoneExactly()
{
    QFETCH(Change, change);
    QFETCH(QString, name);
    QFETCH(int, cabinet);
    QFETCH(int, shelf);
    Desk desk(m_hash);
    QAction* undo = desk.item("mnuUndo");
    QAction* redo = desk.item("mnuRedo");
    make(desk, change);
    QVERIFY(desk.rig.dialogs.scriptDone());
    const QString after = desk.rig.contents();
    QVERIFY(after != desk.before);
    QCOMPARE(undo->text(), "&Undo " + name);
    QVERIFY(undo->isEnabled());
    QCOMPARE(redo->text(), QStringLiteral("Re&do"));
    QVERIFY(!redo->isEnabled());

    desk.rig.dialogs.clear();
    desk.rig.selection.activeCabinet = 2;
    desk.form->reload();
    undo->trigger();
    QCOMPARE(desk.rig.contents(), desk.before);
    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{});
    QCOMPARE(undo->text(), QStringLiteral("&Undo"));
    QVERIFY(!undo->isEnabled());
    QCOMPARE(redo->text(), "Re&do " + name);
    QVERIFY(redo->isEnabled());
    // The window shows the store as it is now, where the change was made.
    QCOMPARE(desk.rig.selection.activeCabinet, cabinet);
    QCOMPARE(desk.rig.selection.activeShelf, shelf);
    const QString shelfName = desk.rig.onDisk(QStringLiteral("Cabinet%1Shelves").arg(cabinet),
                                              QStringLiteral("Shelf%1Name").arg(shelf), "...");
    QCOMPARE(desk.label(QStringLiteral("lblShelf%1").arg(shelf))->text(), shelfName);

    redo->trigger();
    QCOMPARE(desk.rig.contents(), after);
    QCOMPARE(undo->text(), "&Undo " + name);
    QVERIFY(!redo->isEnabled());
    undo->trigger();
    QCOMPARE(desk.rig.contents(), desk.before);
    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{});
}

void TestUndo::itemsEndTheCabinetMenu()
{
    Desk desk(m_hash);
    const QList<QAction*> items = desk.form->findChild<QMenu*>("mnuCabinet")->actions();
    QVERIFY(items.size() >= 3);
    QVERIFY(items[items.size() - 3]->isSeparator());
    QCOMPARE(items[items.size() - 2], desk.item("mnuUndo"));
    QCOMPARE(items[items.size() - 1], desk.item("mnuRedo"));
    QCOMPARE(desk.item("mnuUndo")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    QCOMPARE(desk.item("mnuRedo")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    // Nothing done yet: nothing to undo or redo.
    QVERIFY(!desk.item("mnuUndo")->isEnabled());
    QVERIFY(!desk.item("mnuRedo")->isEnabled());
}

void TestUndo::keysWalkTheHistoryInOrder()
{
    Desk desk(m_hash);
    desk.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(desk.form.get()));
    make(desk, Change::RenameTitle);
    const QString renamed = desk.rig.contents();
    make(desk, Change::SwapNeighbours);
    const QString swapped = desk.rig.contents();
    QWidget* grid = desk.grid("locationGrid");
    QSignalSpy beeps(desk.form->findChild<BrowserCommands*>(), &BrowserCommands::refused);

    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(desk.rig.contents(), renamed);
    QCOMPARE(desk.item("mnuUndo")->text(), QStringLiteral("&Undo Rename Title"));
    QCOMPARE(desk.item("mnuRedo")->text(), QStringLiteral("Re&do Move Folder-Location"));
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(desk.rig.contents(), desk.before);
    QCOMPARE(beeps.size(), 0);
    // Nothing is left to undo: the key changes nothing, and says so with a beep.
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(desk.rig.contents(), desk.before);
    QCOMPARE(beeps.size(), 1);
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(desk.rig.contents(), renamed);
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(desk.rig.contents(), swapped);
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(desk.rig.contents(), swapped);
    QCOMPARE(beeps.size(), 2);
    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{});
}

void TestUndo::replacedFolderLocationComesBackWhereverTheKeyLands_data()
{
    QTest::addColumn<bool>("cut");        // Ctrl+X on folder-location 1, or a folder on the clipboard
    QTest::addColumn<QString>("focused"); // where the keyboard is when Ctrl+Z is pressed
    for (const char* focused : {"locationGrid", "shelfGrid", "cmbCabinets"}) {
        QTest::addRow("clipboard's folder, keys on %s", focused) << false << QString::fromLatin1(focused);
        QTest::addRow("cut folder-location, keys on %s", focused) << true << QString::fromLatin1(focused);
    }
}

// Ctrl+Z after a paste that replaced a folder-location once did nothing and said nothing: a Ctrl+Z
// while nothing could be undone yet, or that reached the cabinet box, went nowhere without a sound.
void TestUndo::replacedFolderLocationComesBackWhereverTheKeyLands()
{
    QFETCH(bool, cut);
    QFETCH(QString, focused);
    Desk desk(m_hash);
    desk.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(desk.form.get()));
    QSignalSpy beeps(desk.form->findChild<BrowserCommands*>(), &BrowserCommands::refused);
    const auto pressUndo = [&desk, &focused](Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        desk.find(focused)->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, modifiers);
    };
    const auto check = LatchedCheck::held();
    const QString path = desk.files.filePath("Projects");
    if (cut) {
        desk.click("lblLocation1");
        QTest::keyClick(desk.grid("locationGrid"), Qt::Key_X, Qt::ControlModifier);
    } else {
        desk.form->setFolderProbe(check);
        QGuiApplication::clipboard()->setText(path);
    }
    const QString newTitle = cut ? QStringLiteral("First") : QStringLiteral("Projects");
    desk.click("lblLocation3");
    desk.rig.dialogs.answer(Answer::Yes);
    QTest::keyClick(desk.grid("locationGrid"), Qt::Key_V, Qt::ControlModifier);
    if (!cut) {
        // While the folder's check is under way nothing can be undone yet: refused aloud, and the
        // paste is still its own step once it lands.
        QVERIFY(check->started());
        pressUndo();
        QCOMPARE(beeps.size(), 1);
        QCOMPARE(desk.rig.contents(), desk.before);
        // Only the paste's check is held: the window's own checks of what it shows next answer at once.
        desk.form->setFolderProbe(FolderChecks::fileSystem());
        check->letGo();
        desk.settle();
    }
    QVERIFY(desk.rig.dialogs.scriptDone());
    QCOMPARE(desk.rig.dialogs.boxes,
             QList<Box>{Box("Folder-Location 3 already holds ''Old''.\r\n\r\nReplace it with ''" + newTitle + "''?",
                            "Replace Folder-Location", Buttons::YesNoDefaultNo, Icon::Question)});
    QCOMPARE(desk.rig.onDisk("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location3Title", ""), newTitle);
    const QString pasted = desk.rig.contents();
    const qsizetype refusedBefore = beeps.size();

    pressUndo();
    QCOMPARE(desk.rig.contents(), desk.before);
    QCOMPARE(desk.rig.onDisk("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location3Path", ""), QStringLiteral("/srv/old"));
    QCOMPARE(beeps.size(), refusedBefore);
    // The paste was the only step: the second Ctrl+Z beeps and changes nothing.
    pressUndo();
    QCOMPARE(desk.rig.contents(), desk.before);
    QCOMPARE(beeps.size(), refusedBefore + 1);
    pressUndo(Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(desk.rig.contents(), pasted);
    QCOMPARE(desk.rig.dialogs.boxes.size(), 1);
}

void TestUndo::newChangeDropsWhatWasUndone()
{
    Desk desk(m_hash);
    make(desk, Change::RenameTitle);
    desk.item("mnuUndo")->trigger();
    make(desk, Change::RemoveLocation);
    const QString removed = desk.rig.contents();
    QVERIFY(!desk.item("mnuRedo")->isEnabled());
    QCOMPARE(desk.item("mnuUndo")->text(), QStringLiteral("&Undo Remove Folder-Location"));
    desk.item("mnuUndo")->trigger();
    QCOMPARE(desk.rig.contents(), desk.before);
    // The rename was undone before the removal: it is gone from the history.
    QVERIFY(!desk.item("mnuUndo")->isEnabled());
    desk.item("mnuRedo")->trigger();
    QCOMPARE(desk.rig.contents(), removed);
}

void TestUndo::changeMadeElsewhereForgetsTheHistory()
{
    Desk desk(m_hash);
    make(desk, Change::RenameTitle);
    // Another program writes to a section the rename changed.
    QVERIFY(StoreRig::runSql(desk.rig.storePath,
                             "UPDATE settings SET value = 'Hand-made' WHERE key = 'Cabinet0Shelf1Location3Title'"));
    const QString edited = desk.rig.contents();
    desk.rig.dialogs.answer(Answer::Ok);
    desk.item("mnuUndo")->trigger();
    QVERIFY(desk.rig.dialogs.scriptDone());
    QCOMPARE(desk.rig.dialogs.boxes,
             (QList<Box>{{"The cabinets were changed since, so this change can no longer be undone or redone.", "Undo",
                          Buttons::Ok, Icon::Exclamation}}));
    QCOMPARE(desk.rig.contents(), edited);
    QVERIFY(!desk.item("mnuUndo")->isEnabled());
    QVERIFY(!desk.item("mnuRedo")->isEnabled());
}

void TestUndo::failedUndoOrRedoChangesNothing_data()
{
    QTest::addColumn<bool>("redoing");
    QTest::addColumn<int>("failing");
    // Folder-locations 2 and 3 trade places: the undo removes the shelf's section and writes it anew
    // as it was (two titles and paths), the redo writes only the four values that differ, then the
    // marker and the commit.
    for (int k = 1; k <= 7; ++k)
        QTest::addRow("undo, write %d failing", k) << false << k;
    for (int k = 1; k <= 6; ++k)
        QTest::addRow("redo, write %d failing", k) << true << k;
}

void TestUndo::failedUndoOrRedoChangesNothing()
{
    QFETCH(bool, redoing);
    QFETCH(int, failing);
    Desk desk(m_hash);
    make(desk, Change::SwapNeighbours);
    const QString after = desk.rig.contents();
    if (redoing)
        desk.item("mnuUndo")->trigger();
    const QString was = desk.rig.contents();
    QAction* item = desk.item(redoing ? "mnuRedo" : "mnuUndo");
    FailingBackend::Plan& plan = desk.rig.writePlan;
    plan.failAt = plan.writes + failing;
    desk.rig.dialogs.answer(Answer::Ok);
    item->trigger();
    QVERIFY(desk.rig.dialogs.scriptDone());
    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{kNotStored});
    QCOMPARE(desk.rig.contents(), was);
    // The step stays, and goes through whole once the disk takes it.
    QCOMPARE(item->text(),
             redoing ? QStringLiteral("Re&do Move Folder-Location") : QStringLiteral("&Undo Move Folder-Location"));
    desk.rig.dialogs.clear();
    const int start = plan.writes;
    item->trigger();
    QCOMPARE(plan.writes - start, redoing ? 6 : 7);
    QCOMPARE(desk.rig.contents(), redoing ? after : desk.before);
    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{});
}

ORVANTA_TEST_MAIN(TestUndo)
// A paste whose folder check answered late was stored in the cabinet picked meanwhile, and a Ctrl+Z
// pressed during the wait was folded into its step, which could then not be redone.
void TestUndo::storeWaitingForItsCheckKeepsItsSlotAndStep()
{
    Desk desk(m_hash);
    desk.rig.dialogs.type("Studio");
    desk.trigger("mnuRenameCabinet");
    const QString renamed = desk.rig.contents();
    const auto check = LatchedCheck::held();
    desk.form->setFolderProbe(check);
    const QString path = desk.files.filePath("Projects");
    QGuiApplication::clipboard()->setText(path);
    desk.click("lblLocation5");
    QTest::keyClick(desk.grid("locationGrid"), Qt::Key_V, Qt::ControlModifier);
    QVERIFY(check->started());

    // While the check hangs: another cabinet is picked, and Ctrl+Z is refused rather than joined.
    QComboBox* cabinets = desk.find<QComboBox>("cmbCabinets");
    cabinets->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(cabinets, Qt::Key_Down);
    QCOMPARE(desk.rig.selection.activeCabinet, 1);
    QTest::keyClick(desk.grid("locationGrid"), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(desk.rig.contents(), renamed);
    check->letGo();
    desk.settle();

    // Stored where the paste was made, in cabinet 0, and nowhere else.
    QCOMPARE(desk.rig.onDisk("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location5Path", ""), path);
    QCOMPARE(desk.rig.onDisk("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location5Title", ""),
             QStringLiteral("Projects"));
    QCOMPARE(desk.rig.onDisk("Cabinet1Shelf1Locations", "Cabinet1Shelf1Location5Path", ""), QString());
    const QString stored = desk.rig.contents();
    QCOMPARE(stored.split('\n').size(), renamed.split('\n').size() + 2);
    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{});
    QCOMPARE(desk.rig.selection.activeCabinet, 1);
    QCOMPARE(desk.item("mnuUndo")->text(), QStringLiteral("&Undo Store Folder-Location"));

    // Both steps are in the history, each undone and redone whole.
    desk.trigger("mnuUndo");
    QCOMPARE(desk.rig.contents(), renamed);
    QCOMPARE(desk.item("mnuUndo")->text(), QStringLiteral("&Undo Rename Cabinet"));
    desk.trigger("mnuUndo");
    QCOMPARE(desk.rig.contents(), desk.before);
    QVERIFY(!desk.item("mnuUndo")->isEnabled());
    desk.trigger("mnuRedo");
    QCOMPARE(desk.rig.contents(), renamed);
    desk.trigger("mnuRedo");
    QCOMPARE(desk.rig.contents(), stored);
    QVERIFY(!desk.item("mnuRedo")->isEnabled());
}

// While a paste waits for its folder check, every other operation is refused whole, not run beside
// it; the paste then ends as its own step.
void TestUndo::oneOperationAtATime()
{
    Runner r;
    const auto check = LatchedCheck::held();
    r.paste(check);
    QVERIFY(check->started());
    QVERIFY(r.runner.busy());
    int ran = 0;
    QVERIFY(!r.runner.run(StepNames::kRenameCabinet, {0, 1}, [&] {
        ++ran;
        CabinetModel(*r.rig.store).renameCabinet(0, QStringLiteral("Studio"));
        return Refresh::Window;
    }));
    QVERIFY(!r.runner.start(StepNames::kImportBookmarks, {0, 1}, [&](const OperationDone& done) {
        ++ran;
        done(Refresh::None);
    }));
    QCOMPARE(ran, 0);
    QCOMPARE(r.rig.contents(), r.before);
    QVERIFY(r.ends.isEmpty());

    check->letGo();
    QTRY_VERIFY(!r.runner.busy());
    QCOMPARE(r.ends, QList<Refresh>{Refresh::Window});
    QCOMPARE(r.rig.onDisk("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location5Path"), r.files.filePath("Projects"));
    QCOMPARE(r.rig.onDisk("CabinetNames", "Cabinet1Name", ""), QString());
    QCOMPARE(r.runner.history().undoName(), StepNames::kStoreFolder);
    // Free again, the next operation runs.
    QVERIFY(r.runner.run(StepNames::kRenameCabinet, {0, 1}, [&] {
        ++ran;
        return Refresh::None;
    }));
    QCOMPARE(ran, 1);
}

void TestUndo::anOperationWhoseWindowGoesEndsWithNothingChanged_data()
{
    // How the answer the operation waits for is bound to its window.
    QTest::addColumn<bool>("folderCheck");
    QTest::newRow("folder check") << true;
    QTest::newRow("blocking work") << false;
}

// The answer an operation waits for goes with its window, and the call that ends the operation with
// it: the runner ends the operation itself, as one that changed nothing, and is free again.
void TestUndo::anOperationWhoseWindowGoesEndsWithNothingChanged()
{
    QFETCH(bool, folderCheck);
    Runner r;
    const auto check = LatchedCheck::held();
    QSemaphore work;
    QSemaphore working;
    if (folderCheck) {
        r.paste(check);
        QVERIFY(check->started());
    } else {
        QVERIFY(r.runner.start(StepNames::kRestore, {0, 1}, [&r, &work, &working](const OperationDone& done) {
            BlockingWork::run<bool>(
                r.window, 20000,
                [&work, &working] {
                    working.release();
                    return work.tryAcquire(1, 20000);
                },
                [done](const std::optional<bool>&) { done(Refresh::WindowFromShelf1); });
        }));
        // The work under way and its give-up armed, as on a machine where the work takes its time:
        // the answer must not wait for the give-up to let the operation go.
        QVERIFY(working.tryAcquire(1, 20000));
        QCoreApplication::processEvents();
    }
    QVERIFY(r.runner.busy());
    delete r.window;
    // The work returns after its window went, in time: its answer is for no one.
    check->letGo();
    work.release();
    QTRY_VERIFY(!r.runner.busy());
    QCOMPARE(r.ends, QList<Refresh>{Refresh::None});
    QVERIFY(!r.runner.history().canUndo());
    QCOMPARE(r.rig.contents(), r.before);
    QCOMPARE(r.rig.dialogs.boxes, QList<Box>{});

    int ran = 0;
    QVERIFY(r.runner.run(StepNames::kRenameCabinet, {0, 1}, [&] {
        ++ran;
        return CabinetModel(*r.rig.store).renameCabinet(0, QStringLiteral("Studio")) ? Refresh::Window : Refresh::None;
    }));
    QCOMPARE(ran, 1);
    QCOMPARE(r.ends, (QList<Refresh>{Refresh::None, Refresh::Window}));
    QCOMPARE(r.runner.history().undoName(), StepNames::kRenameCabinet);
}

#include "tst_undo.moc"
