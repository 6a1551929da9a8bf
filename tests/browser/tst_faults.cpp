// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConfirmationReplies.h"
#include "MainWindowFixture.h"
#include "PickerWait.h"
#include "TestMain.h"

#include "access/AccessGate.h"
#include "browser/MainWindow.h"
#include "picker/FolderList.h"
#include "picker/FolderPicker.h"
#include "prefs/SettingsWindow.h"
#include "store/AccessCode.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>
#include <utility>

using Answer = Dialogs::Answer;
using Box = ScriptedDialogs::Box;
using Buttons = Dialogs::Buttons;
using Icon = Dialogs::Icon;

namespace {

// The access code typed at every gate in these tests; initTestCase stores its hash in the store
// copied for desks that start with a registered code.
const QString kCode = QStringLiteral("Secret12");
const QString kCrLf = QStringLiteral("\r\n");
// The box a failed write must raise: the backend's error text, the program's name as title, OK
// only, critical icon. Each failing run expects it exactly once, and the run with no failing write
// expects it never.
const Box kNotStored{FailingBackend::kError, QStringLiteral("Orvanta"), Buttons::Ok, Icon::Critical};

// What every desk's store holds, with the given code's hash (none: the first start).
void fill(StoreRig& rig, const QString& hash)
{
    rig.put("Startup", "AuthorizedUserID", hash);
    rig.put("Startup", "PromptBackupOnExit", "0");
    rig.put("Startup", "SaveWinPosOnExit", "1");
    rig.put("Startup", "WinPosX", "111");
    rig.put("Startup", "WinPosY", "222");
    rig.put("Startup", "DefaultCabinet", "0");
    // Three cabinets with sixteen named shelves each; only shelves 1 and 5 hold folder-locations,
    // numbers 1 and 7. Locations 2 to 6 and 8 of shelf 5 stay empty, which the operations rely on:
    // location 8 takes a new folder and the bookmark import fills 2 and 3.
    for (int c = 0; c < 3; ++c) {
        // Cabinet names are keyed from 1 while the cabinet sections are keyed from 0: for c = 1
        // the name goes under "Cabinet2Name" with the value "Cabinet 1", and the sections are
        // "Cabinet1", "Cabinet1Shelves" and so on.
        rig.put("CabinetNames", QStringLiteral("Cabinet%1Name").arg(c + 1), QStringLiteral("Cabinet %1").arg(c));
        rig.put(QStringLiteral("Cabinet%1").arg(c), "Temp", "");
        for (int s = 1; s <= 16; ++s)
            rig.put(QStringLiteral("Cabinet%1Shelves").arg(c), QStringLiteral("Shelf%1Name").arg(s),
                    QStringLiteral("C%1 S%2").arg(c).arg(s));
        for (int s : {1, 5}) {
            const QString section = QStringLiteral("Cabinet%1Shelf%2Locations").arg(c).arg(s);
            for (int l : {1, 7}) {
                const QString prefix = QStringLiteral("Cabinet%1Shelf%2Location%3").arg(c).arg(s).arg(l);
                rig.put(section, prefix + "Title", QStringLiteral("T %1.%2.%3").arg(c).arg(s).arg(l));
                rig.put(section, prefix + "Path", QStringLiteral("/srv/%1/%2/%3").arg(c).arg(s).arg(l));
            }
        }
    }
}

// A store holding cabinets, named shelves, folder-locations and the exit preferences, opened over
// a backend that fails its k-th write, and the loaded main window over it. The store is a copy of
// one filled once: each value put reaches the disk on its own, and filling the store anew for every
// failing write took most of the test's time.
struct Desk : MainWindowFixture {
    // Each desk starts from a fresh copy of the filled store, so no run sees what an earlier run
    // wrote or failed to write.
    Desk(const QString& filledStore, int failingWrite)
    {
        // Releases the store the fixture opened before its file is replaced; open() below builds
        // the window over the copied file.
        rig.store.reset();
        // Nothing has reached the disk yet: the store's file is made at its first write.
        const bool copied =
            (!QFile::exists(rig.storePath) || QFile::remove(rig.storePath)) && QFile::copy(filledStore, rig.storePath);
        // qFatal stops the whole run, since every later comparison would be made against the wrong
        // store.
        if (!copied)
            qFatal("The filled store could not be copied to %s", qPrintable(rig.storePath));
        // With 0 no write fails, which is how the first run of anyFailedWriteLeavesTheStoreAsItWas
        // counts the writes of an undisturbed action.
        rig.failWriteNumber(failingWrite);
        open();
        // A fixed window position and cabinet 1 as the active one, applied by reload(), give every
        // run of an operation the same starting point.
        form->move(300, 150);
        rig.selection.activeCabinet = 1;
        form->reload();
    }

    // Types the right code at the re-check gate.
    void passGate()
    {
        // Adds a dialog step to the script: it types the code, presses the button, and hands back
        // the dialog's result as the outcome of that window.
        rig.dialogs.onWindow([](QDialog& gate) {
            QTest::keyClicks(gate.findChild<QLineEdit*>("txtAccessCode"), kCode);
            QTest::mouseClick(gate.findChild<QPushButton*>("cmdAccessCode"), Qt::LeftButton);
            return gate.result();
        });
    }
    // Chooses a folder in the folder picker and presses the given button there.
    void inPicker(const char* button)
    {
        // The picker is shown so the clicks reach visible widgets, pointed at the rig's directory,
        // and only clicked once pickerSettled returns, so the button acts on that folder.
        rig.dialogs.onWindow([this, button](QDialog& dialog) {
            dialog.show();
            dialog.findChild<FolderList*>("Dir1")->setPath(rig.dir.path());
            pickerSettled(dialog);
            QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
            // When the pressed button leaves the picker open, cmdClose ends it, so the script can
            // go on to the next step.
            if (dialog.isVisible())
                QTest::mouseClick(dialog.findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
            return dialog.result();
        });
    }
};

// One user action that writes more than one key: what the user does before it (the clicks, and the
// answers to every box up to its write), how the user starts it, and what it says once the write
// has reached the disk.
struct Operation {
    using Step = std::function<void(Desk&)>;
    // Runs before start and scripts the clicks and dialog answers the action will meet, in the
    // order it meets them.
    Step prepare;
    Step start;
    // When set, an OK answer is scripted for this box and the box must be the last one shown after
    // a successful write.
    std::optional<Box> success = {};
    // True when a successful action calls the program's ender once; the test compares ender.calls
    // with it.
    bool endsAfterCommit = false;
    bool codeStored = true; // false: the first start, before a code is registered
};

// Maps a data tag of anyFailedWriteLeavesTheStoreAsItWas to its operation; an unknown tag gives
// both steps null, which QVERIFY(op.start) reports.
Operation operation(const QString& name)
{
    // Uses the store without a code, runs the access gate on its own, and ends the program once
    // the new code is stored.
    if (name == "register a new access code") {
        // At the start after the code was reset: the data stays, a new code is asked for.
        return {[](Desk& desk) {
                    desk.rig.dialogs.answer(Answer::Yes).onWindow([](QDialog& dialog) {
                        QTest::keyClicks(dialog.findChild<QLineEdit*>("txtAccessCode"), kCode);
                        QTest::keyClicks(dialog.findChild<QLineEdit*>("txtConfirmAccessCode"), kCode);
                        QTest::mouseClick(dialog.findChild<QPushButton*>("cmdAccessCode"), Qt::LeftButton);
                        // Not registered: the gate stays open until the user leaves it.
                        if (dialog.result() != QDialog::Accepted)
                            QTest::keyClick(&dialog, Qt::Key_Escape);
                        return dialog.result();
                    });
                },
                [](Desk& desk) {
                    // The factory for the main window returns null, so only the gate's own loading
                    // and registering run.
                    AccessGate gate(desk.rig.services(), [](std::unique_ptr<QWidget>) { return nullptr; });
                    gate.load();
                },
                Box{"The new Access-Code has been successfully registered. Please launch Orvanta again and start "
                    "using it.",
                    "Orvanta: New Access-Code Registered", Buttons::Ok, Icon::Information},
                true, false};
    }
    if (name == "change the access code") {
        // Yes confirms the reset; the gate that follows asks for the current code again.
        return {[](Desk& desk) {
                    desk.rig.dialogs.answer(Answer::Yes);
                    desk.passGate();
                },
                [](Desk& desk) { desk.item("mnuChangeAccessCode")->trigger(); },
                Box{"The current Access-Code has been successfully reset. Please launch Orvanta again and register a "
                    "new Access-Code.",
                    "Orvanta", Buttons::Ok, Icon::Information},
                true};
    }
    if (name == "delete all information") {
        return {[](Desk& desk) {
                    // The gate comes first here, then the confirmation and a typed reply to the
                    // prompt.
                    desk.passGate();
                    desk.rig.dialogs.answer(Answer::Yes).typeFromPrompt(reply(Reply::Number));
                },
                [](Desk& desk) { desk.item("mnuDeleteAllInfo")->trigger(); },
                Box{"All settings deleted. Please click OK and launch Orvanta again.", "Orvanta", Buttons::Ok,
                    Icon::Information},
                true};
    }
    // Same script as deleting all information, but there is no success box and the program is not
    // ended.
    if (name == "delete the cabinet") {
        return {[](Desk& desk) {
                    desk.passGate();
                    desk.rig.dialogs.answer(Answer::Yes).typeFromPrompt(reply(Reply::Number));
                },
                [](Desk& desk) { desk.item("mnuDeleteCabinet")->trigger(); }};
    }
    if (name == "delete a shelf") {
        return {[](Desk& desk) {
                    // The right-click makes shelf 5 the target of the shelf menu.
                    desk.click("lblShelf5", Qt::RightButton);
                    desk.rig.dialogs.answer(Answer::Yes);
                },
                [](Desk& desk) { desk.item("mnuDeleteShelf")->trigger(); }};
    }
    if (name == "remove a folder-location") {
        return {[](Desk& desk) {
                    desk.click("lblShelf5");
                    desk.click("lblLocation7", Qt::RightButton);
                    desk.rig.dialogs.answer(Answer::Yes);
                },
                [](Desk& desk) { desk.item("mnuRemoveFolderLocation")->trigger(); }};
    }
    if (name == "store a new folder-location") {
        return {[](Desk& desk) {
                    desk.click("lblShelf5");
                    desk.click("lblLocation8", Qt::RightButton);
                    // The folder chosen in the picker becomes the empty location 8 of shelf 5.
                    desk.inPicker("cmdRegisterFolderPath");
                },
                [](Desk& desk) { desk.item("mnuNewLocation")->trigger(); }};
    }
    if (name == "the picker's start folder") {
        // Only the right-click on location 8 is made here; the picker's button stores its start
        // folder instead of a location.
        return {[](Desk& desk) {
                    desk.click("lblLocation8", Qt::RightButton);
                    desk.inPicker("cmdRegisterDefaltLocation");
                },
                [](Desk& desk) { desk.item("mnuNewLocation")->trigger(); }};
    }
    if (name == "rename the cabinet") {
        return {[](Desk& desk) { desk.rig.dialogs.type("New Cabinet"); },
                [](Desk& desk) { desk.item("mnuRenameCabinet")->trigger(); }};
    }
    if (name == "rename a shelf") {
        return {[](Desk& desk) {
                    desk.click("lblShelf5", Qt::RightButton);
                    desk.rig.dialogs.type("New Shelf");
                },
                [](Desk& desk) { desk.item("mnuRenameShelf")->trigger(); }};
    }
    if (name == "retitle a folder-location") {
        return {[](Desk& desk) {
                    desk.click("lblLocation7", Qt::RightButton);
                    desk.rig.dialogs.type("New Title");
                },
                [](Desk& desk) { desk.item("mnuRenameLocation")->trigger(); }};
    }
    if (name == "import desktop bookmarks") {
        return {[](Desk& desk) {
                    // Two bookmarked folders, for the empty folder-locations 2 and 3 of shelf 5.
                    const QDir dir(desk.rig.dir.path());
                    QVERIFY(dir.mkpath("folders/alpha") && dir.mkpath("folders/beta") && dir.mkpath("config/gtk-3.0"));
                    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
                    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
                    const QByteArray folders = "file://" + QFile::encodeName(dir.filePath("folders"));
                    QVERIFY(StoreRig::writeFile(dir.filePath("config/gtk-3.0/bookmarks"),
                                                folders + "/alpha Alpha\n" + folders + "/beta Beta\n"));
                    desk.click("lblShelf5");
                    desk.rig.dialogs.onWindow([](QDialog& window) {
                        window.findChild<QPushButton*>("cmdImport")->click();
                        return 0;
                    });
                },
                [](Desk& desk) { desk.trigger("mnuImportBookmarks"); }};
    }
    if (name == "set the default cabinet") {
        // No dialog takes part, so prepare has nothing to script.
        return {[](Desk&) {}, [](Desk& desk) { desk.item("mnuSetDefaultCabinet")->trigger(); }};
    }
    if (name == "the settings window's changes") {
        return {
            [](Desk& desk) {
                // Toggling chkSaveWinPosOnExit and closing the window gives the settings window a
                // change to write.
                desk.rig.dialogs.onWindow([](QDialog& window) {
                    window.show();
                    QTest::mouseClick(window.findChild<QCheckBox*>("chkSaveWinPosOnExit"), Qt::LeftButton);
                    QTest::mouseClick(window.findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
                    return window.result();
                });
            },
            [](Desk& desk) { QTest::mouseClick(desk.form->findChild<QPushButton*>("cmdSettings"), Qt::LeftButton); }};
    }
    if (name == "the window position kept on exit") {
        // The filled store keeps the window position on exit, and the constructor moved the window
        // to 300, 150 away from the stored 111, 222, so the exit has a new position to write.
        return {[](Desk& desk) { desk.rig.dialogs.answer(Answer::Yes); },
                [](Desk& desk) { QTest::mouseClick(desk.form->findChild<QPushButton*>("cmdExit"), Qt::LeftButton); }};
    }
    return {nullptr, nullptr};
}

} // namespace

class TestFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void anyFailedWriteLeavesTheStoreAsItWas_data();
    void anyFailedWriteLeavesTheStoreAsItWas();
    void importOfEarlierSettingsIsTriedAgainAfterAFailedWrite();

private:
    // The desk's store filled once, with the code's hash and without a code.
    QTemporaryDir m_stores;
    QString m_withCode;
    QString m_firstStart;
};

// Fills each of the two stores once in its own rig, closes it so its file is complete, and copies
// the file into m_stores for every desk to start from.
void TestFaults::initTestCase()
{
    const std::optional<QString> hash = AccessCode::hash(kCode);
    QVERIFY(hash);
    m_withCode = m_stores.filePath("with-code.db");
    m_firstStart = m_stores.filePath("first-start.db");
    // An empty hash gives the store of the first start, before any code is registered.
    for (const auto& [store, code] : {std::pair{m_withCode, *hash}, std::pair{m_firstStart, QString()}}) {
        StoreRig rig;
        fill(rig, code);
        rig.store.reset();
        QVERIFY(QFile::copy(rig.storePath, store));
    }
}

// Each count must equal the writes of the undisturbed run exactly: the first run checks it, and
// the failing runs make write 1 up to that count fail, one per run.
void TestFaults::anyFailedWriteLeavesTheStoreAsItWas_data()
{
    // writes: the saves, removals and the commit the action makes when nothing fails.
    QTest::addColumn<int>("writes");
    QTest::newRow("register a new access code") << 6;
    QTest::newRow("change the access code") << 3;
    QTest::newRow("delete all information") << 2;
    QTest::newRow("delete the cabinet") << 40;
    QTest::newRow("delete a shelf") << 35;
    QTest::newRow("remove a folder-location") << 4;
    QTest::newRow("store a new folder-location") << 4;
    QTest::newRow("the picker's start folder") << 3;
    QTest::newRow("rename the cabinet") << 3;
    QTest::newRow("rename a shelf") << 3;
    QTest::newRow("retitle a folder-location") << 3;
    QTest::newRow("import desktop bookmarks") << 6;
    QTest::newRow("set the default cabinet") << 3;
    QTest::newRow("the settings window's changes") << 5;
    QTest::newRow("the window position kept on exit") << 3;
}

// A first run with no failing write checks the write count, that the store changed, and the
// success box and ender calls. Then each write in turn fails, and the store must match its state
// before the action, with one error box and no success.
void TestFaults::anyFailedWriteLeavesTheStoreAsItWas()
{
    QFETCH(int, writes);
    const Operation op = operation(QString::fromUtf8(QTest::currentDataTag()));
    QVERIFY(op.start);
    const QString& store = op.codeStored ? m_withCode : m_firstStart;
    {
        Desk desk(store, 0);
        QCOMPARE(desk.rig.writePlan.writes, 0); // opening the window writes nothing
        op.prepare(desk);
        // This OK answers the success box, after the answers prepare has already scripted.
        if (op.success)
            desk.rig.dialogs.answer(Answer::Ok);
        op.start(desk);
        QVERIFY(desk.rig.dialogs.scriptDone());
        QCOMPARE(desk.rig.writePlan.writes, writes);
        // The action must change the store; otherwise the unchanged contents checked in the
        // failing runs would prove nothing.
        QVERIFY(desk.rig.contents() != desk.before);
        QVERIFY(!desk.rig.dialogs.boxes.contains(kNotStored));
        if (op.success)
            QCOMPARE(desk.rig.dialogs.boxes.last(), *op.success);
        QCOMPARE(desk.rig.ender.calls, op.endsAfterCommit ? 1 : 0);
    }
    for (int k = 1; k <= writes; ++k) {
        // A failed QCOMPARE returns out of the test, and this guard then logs which write was
        // failing.
        const auto where = qScopeGuard([k] {
            if (QTest::currentTestFailed())
                qInfo("with write %d failing", k);
        });
        Desk desk(store, k);
        op.prepare(desk);
        // Answers the error box the failed write raises; it comes after the answers prepare
        // scripted and before any answer a success box would need.
        desk.rig.dialogs.answer(Answer::Ok); // the failure
        op.start(desk);
        QCOMPARE(desk.rig.contents(), desk.before);
        QVERIFY(desk.rig.dialogs.scriptDone());
        QCOMPARE(desk.rig.dialogs.boxes.count(kNotStored), 1);
        if (op.success)
            QVERIFY(!desk.rig.dialogs.boxes.contains(*op.success));
        // Leaving the first-start gate ends the program in any case; nothing else ends it.
        QCOMPARE(desk.rig.ender.calls, op.codeStored ? 0 : 1);
    }
}

// For each k from 0 to 7, the k-th write fails during an import from an earlier settings file. A
// failure in the first five writes leaves the store empty and the file in place, and the next
// start imports it. A later failure comes after the file is erased: the import still counts as
// done, and the next start finds nothing left to import.
void TestFaults::importOfEarlierSettingsIsTriedAgainAfterAFailedWrite()
{
    constexpr int kImportWrites = 5; // three values, the note of the erase to come, the commit
    constexpr int kWrites = 7;       // and the note's removal, with its commit, once the file is erased
    for (int k = 0; k <= kWrites; ++k) {
        const auto where = qScopeGuard([k] {
            if (QTest::currentTestFailed())
                qInfo("with write %d failing", k);
        });
        StoreRig rig;
        const QString ini = rig.dir.filePath("Orvanta1_0.ini");
        {
            // The QSettings object is closed at the end of this block, so the ini file is written
            // before the import reads it.
            QSettings earlier(ini, QSettings::IniFormat);
            earlier.setValue("CabinetNames/Cabinet1Name", "Work");
            earlier.setValue("Cabinet0Shelves/Shelf1Name", "Projects");
            earlier.setValue("Startup/DefaultCabinet", "0");
        }
        // The store's contents as contents() gives them, one "section/key=value" line per key in
        // this order.
        const QString imported = QStringLiteral(
            "Cabinet0Shelves/Shelf1Name=Projects\nCabinetNames/Cabinet1Name=Work\nStartup/DefaultCabinet=0");
        rig.failWriteNumber(k);
        if (k == 0 || k > kImportWrites) {
            QCOMPARE(rig.store->importEarlierSettings(ini), SettingsStore::Import::Imported);
            // Writing stops at the failing write, so with k of 6 or 7 exactly k writes were made;
            // with no failure all seven were.
            QCOMPARE(rig.writePlan.writes, k == 0 ? kWrites : k);
            QVERIFY(!QFileInfo::exists(ini));
            // A note left behind is cleared at the next start.
            rig.reopen();
            QCOMPARE(rig.store->importEarlierSettings(ini), SettingsStore::Import::Nothing);
            QCOMPARE(rig.contents(), imported);
            continue;
        }
        QCOMPARE(rig.store->importEarlierSettings(ini), SettingsStore::Import::Failed);
        QCOMPARE(rig.store->lastError(), FailingBackend::kError);
        QCOMPARE(rig.contents(), QString());
        QVERIFY(QFileInfo::exists(ini));
        // The earlier file is kept and no file named after it with ".imported" is left beside it.
        QVERIFY(!QFileInfo::exists(ini + ".imported"));
        // The next start takes the settings over after all.
        rig.reopen();
        QCOMPARE(rig.store->importEarlierSettings(ini), SettingsStore::Import::Imported);
        QCOMPARE(rig.contents(), imported);
    }
}

ORVANTA_TEST_MAIN(TestFaults)
#include "tst_faults.moc"
