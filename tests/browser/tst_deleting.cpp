// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConfirmationReplies.h"
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "access/AccessGate.h"
#include "browser/MainWindow.h"
#include "store/AccessCode.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using Answer = Dialogs::Answer;
using Box = ScriptedDialogs::Box;
using Buttons = Dialogs::Buttons;
using Icon = Dialogs::Icon;

namespace {

// The access code typed at the re-check gate; initTestCase hashes it and each Desk records that
// hash as the authorized user, so typing this code passes the gate.
const QString kCode = QStringLiteral("Secret12");
// Paragraph break used inside the expected box texts.
const QString kCrLf = QStringLiteral("\r\n");

// Every cabinet holds named shelves and some folder-locations; the main window shows the second
// cabinet.
struct Desk : MainWindowFixture {
    // Builds three cabinets, indices 0 to 2, each with 16 named shelves; only shelves 1, 5 and 16
    // get folder-locations, in slots 1, 7 and 16. It then opens the window and shows cabinet index
    // 1, so every deletion below acts on keys that begin "Cabinet1".
    explicit Desk(const QString& hash)
    {
        // Stores the hash of kCode as the authorized user, which is what lets atGate(true) get
        // past the gate.
        rig.put("Startup", "AuthorizedUserID", hash);
        for (int c = 0; c < 3; ++c) {
            // Keys are one-based and display names zero-based: index 1 gets key Cabinet2Name and
            // the name "Cabinet 1", which is why the combo later reads "Cabinet2: Cabinet 1".
            rig.put("CabinetNames", QStringLiteral("Cabinet%1Name").arg(c + 1), QStringLiteral("Cabinet %1").arg(c));
            // The cabinet's own section holds only an empty Temp key; after a cabinet deletion the
            // test expects this section still on disk with Temp empty.
            rig.put(QStringLiteral("Cabinet%1").arg(c), "Temp", "");
            // Shelf names follow "C<cabinet> S<shelf>", for example "C1 S5".
            for (int s = 1; s <= 16; ++s)
                rig.put(QStringLiteral("Cabinet%1Shelves").arg(c), QStringLiteral("Shelf%1Name").arg(s),
                        QStringLiteral("C%1 S%2").arg(c).arg(s));
            // Shelf 9 gets no folder-locations, which the deleteShelf row "a shelf without
            // folder-locations" relies on.
            for (int s : {1, 5, 16}) {
                const QString section = QStringLiteral("Cabinet%1Shelf%2Locations").arg(c).arg(s);
                for (int l : {1, 7, 16}) {
                    const QString prefix = QStringLiteral("Cabinet%1Shelf%2Location%3").arg(c).arg(s).arg(l);
                    // Titles follow "T c.s.l", for example "T 1.1.1" for cabinet 1, shelf 1, slot
                    // 1, which the final test reads back from lblLocation1.
                    rig.put(section, prefix + "Title", QStringLiteral("T %1.%2.%3").arg(c).arg(s).arg(l));
                    rig.put(section, prefix + "Path", QStringLiteral("/srv/%1/%2/%3").arg(c).arg(s).arg(l));
                }
            }
        }
        // Opening comes after every put, so the window reads the full store; the selection change
        // and reload then make the form show the second cabinet.
        open();
        // The cabinet index is zero-based: 1 is the second cabinet.
        rig.selection.activeCabinet = 1;
        form->reload();
    }

    // The shelf and location tests right-click a label before triggering one of the context-menu
    // items.
    void rightClick(const QString& label) { click(label, Qt::RightButton); }
    // The store as it was, with the given lines taken away and others added.
    QString beforeWith(const QRegularExpression& gone, const QStringList& added = {}) const
    {
        // Each line of `before` is one "section/key=value" entry, so filtering by line filters by
        // key.
        QStringList lines = before.split('\n');
        // Drops every line the pattern matches, for example all 16 "Cabinet1Shelves/ShelfNName"
        // lines for "^Cabinet1Shelves/".
        lines.removeIf([&gone](const QString& line) { return gone.match(line).hasMatch(); });
        lines += added;
        // Sorts case-insensitively after adding, so the added lines fall where the comparisons
        // with rig.contents() expect them.
        std::sort(lines.begin(), lines.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        return lines.join('\n');
    }
    // Types the code at the re-check gate, or leaves it with Escape.
    void atGate(bool rightCode)
    {
        // Queues a handler for the next window opened through the scripted dialogs; it has to be
        // queued before the deletion is triggered, because the gate opens during the trigger.
        rig.dialogs.onWindow([rightCode, this](QDialog& dialog) {
            auto& gate = static_cast<AccessGate&>(dialog);
            // Records whether cmdAccess was disabled when the gate appeared; deleteCabinet
            // requires it to be disabled in every row.
            resetDisabled = !gate.findChild<QPushButton*>("cmdAccess")->isEnabled();
            auto* code = gate.findChild<QLineEdit*>("txtAccessCode");
            if (rightCode) {
                QTest::keyClicks(code, kCode);
                QTest::mouseClick(gate.findChild<QPushButton*>("cmdAccessCode"), Qt::LeftButton);
            } else {
                // Escape leaves the gate without a code; deleteCabinet then expects one "Access
                // Denied" box and no question.
                QTest::keyClick(code, Qt::Key_Escape);
            }
            return 0;
        });
    }

    // Stays false until the atGate handler runs.
    bool resetDisabled = false;
};

// The question shown once the right code has been typed, before any number prompt; a No here ends
// the deletion.
const Box kCabinetQuestion{
    QStringLiteral("This will permanently delete Cabinet 2's Shelves & their Folder-Locations. Proceed?"),
    QStringLiteral("Delete Current Cabinet"), Buttons::YesNo, Icon::Exclamation};

} // namespace

class TestDeleting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void deleteCabinet_data();
    void deleteCabinet();
    void deleteShelf_data();
    void deleteShelf();
    void removeLocation_data();
    void removeLocation();
    void deletionThatCannotBeStoredChangesNothing_data();
    void deletionThatCannotBeStoredChangesNothing();

private:
    // Hash of kCode, computed once in initTestCase and passed to each Desk.
    QString m_hash;
};

void TestDeleting::initTestCase()
{
    // AccessCode::hash returns an empty optional on failure; QVERIFY then stops the whole test
    // case, because every Desk needs the hash.
    const std::optional<QString> hash = AccessCode::hash(kCode);
    QVERIFY(hash);
    m_hash = *hash;
}

void TestDeleting::deleteCabinet_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<bool>("rightCode");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("how"); // the confirmation number's reply
    QTest::addColumn<bool>("deleted");
    QTest::newRow("the number typed") << false << true << true << int(Reply::Number) << true;
    QTest::newRow("the number typed, from the menu") << true << true << true << int(Reply::Number) << true;
    QTest::newRow("No") << false << true << false << int(Reply::Number) << false;
    QTest::newRow("another number") << false << true << true << int(Reply::OtherNumber) << false;
    QTest::newRow("the number with a blank after it") << false << true << true << int(Reply::TrailingBlank) << false;
    QTest::newRow("Cancel") << true << true << true << int(Reply::Cancel) << false;
    QTest::newRow("the gate left with Escape") << false << false << true << int(Reply::Number) << false;
}

void TestDeleting::deleteCabinet()
{
    QFETCH(bool, fromMenu);
    QFETCH(bool, rightCode);
    QFETCH(bool, yes);
    QFETCH(int, how);
    QFETCH(bool, deleted);
    Desk desk(m_hash);
    // Shelf 5 is made active first, so that a refused deletion can be seen to keep shelf 5 and a
    // completed one to reset it to shelf 1.
    QTest::mouseClick(desk.label("lblShelf5"), Qt::LeftButton);
    ScriptedDialogs& dialogs = desk.rig.dialogs;
    desk.atGate(rightCode);
    // Replies are queued in the order the dialogs appear: the gate handler, then the box answer,
    // then the prompt reply.
    if (!rightCode) {
        dialogs.answer(Answer::Ok);
    } else {
        dialogs.answer(yes ? Answer::Yes : Answer::No);
        // The number prompt is queued only after Yes, since No ends the deletion before any
        // prompt.
        if (yes)
            dialogs.typeFromPrompt(reply(Reply(how)));
    }
    if (fromMenu)
        desk.item("mnuDeleteCabinet")->trigger();
    else
        QTest::mouseClick(desk.form->findChild<QPushButton*>("cmdDeleteCabinet"), Qt::LeftButton);

    // scriptDone confirms every queued reply was used, so no expected dialog was skipped.
    QVERIFY(dialogs.scriptDone());
    // In every row only the gate opens as a window; the question and prompt go through boxes and
    // prompts.
    QCOMPARE(dialogs.windows, QStringList{"frmAccess"});
    QVERIFY(desk.resetDisabled);
    if (!rightCode)
        QCOMPARE(dialogs.boxes, (QList<Box>{{"Access Denied", "Reset Current Cabinet", Buttons::Ok, Icon::Critical}}));
    else
        QCOMPARE(dialogs.boxes, QList<Box>{kCabinetQuestion});
    if (rightCode && yes) {
        QCOMPARE(dialogs.prompts.size(), 1);
        QCOMPARE(dialogs.prompts[0].title, QStringLiteral("Delete Current Cabinet"));
    }
    // For every refused row, the store must be byte-for-byte unchanged.
    if (!deleted) {
        QCOMPARE(desk.rig.contents(), desk.before);
        QCOMPARE(desk.rig.selection.activeShelf, 5);
        return;
    }
    // The second cabinet's shelf names and folder-locations are gone; its two sections of its own
    // hold only "Temp"; its name and the other cabinets stay.
    QCOMPARE(desk.rig.contents(),
             desk.beforeWith(QRegularExpression("^(Cabinet1Shelves/|Cabinet1Shelf\\d+Locations/|Startup/Signature)"),
                             {"Cabinet1Shelves/Temp=", "Startup/Signature=SettingsSaved"}));
    // The cabinet's own section survives, with Temp empty.
    QVERIFY(desk.rig.sectionOnDisk("Cabinet1"));
    QCOMPARE(desk.rig.onDisk("Cabinet1", "Temp"), QString());
    // Checks all 16 shelf sections, although only shelves 1, 5 and 16 had any.
    for (int s = 1; s <= 16; ++s)
        QVERIFY(!desk.rig.sectionOnDisk(QStringLiteral("Cabinet1Shelf%1Locations").arg(s)));
    // The window shows the emptied cabinet from shelf 1.
    QCOMPARE(desk.rig.selection.activeCabinet, 1);
    QCOMPARE(desk.rig.selection.activeShelf, 1);
    QCOMPARE(desk.form->findChild<QComboBox*>("cmbCabinets")->currentText(), QStringLiteral("Cabinet2: Cabinet 1"));
    // Every shelf and location label falls back to the "..." placeholder.
    for (int i = 1; i <= 16; ++i) {
        QCOMPARE(desk.label(QStringLiteral("lblShelf%1").arg(i))->text(), QStringLiteral("..."));
        QCOMPARE(desk.label(QStringLiteral("lblLocation%1").arg(i))->text(), QStringLiteral("..."));
    }
}

void TestDeleting::deleteShelf_data()
{
    // Shelf 9 has a name but no folder-locations, so a Yes there still writes all 16 slots.
    QTest::addColumn<int>("shelf");
    QTest::addColumn<bool>("yes");
    QTest::newRow("shelf 5, Yes") << 5 << true;
    QTest::newRow("shelf 16, Yes") << 16 << true;
    QTest::newRow("shelf 5, No") << 5 << false;
    QTest::newRow("a shelf without folder-locations, Yes") << 9 << true;
}

void TestDeleting::deleteShelf()
{
    QFETCH(int, shelf);
    QFETCH(bool, yes);
    Desk desk(m_hash);
    // The right-clicked shelf becomes the shelf the menu acts on; the test later expects it to be
    // the active shelf.
    desk.rightClick(QStringLiteral("lblShelf%1").arg(shelf));
    desk.rig.dialogs.answer(yes ? Answer::Yes : Answer::No);
    desk.item("mnuDeleteShelf")->trigger();
    QCOMPARE(desk.rig.dialogs.boxes,
             (QList<Box>{{QStringLiteral("Permanently delete Shlef %1 and all its Folder-Locations?").arg(shelf) +
                              kCrLf + kCrLf + "(This could not be undone).",
                          QStringLiteral(" Delete Shelf %1").arg(shelf), Buttons::YesNo, Icon::Exclamation}}));
    if (!yes) {
        QCOMPARE(desk.rig.contents(), desk.before);
        return;
    }
    // Nothing deleted: the name, the 16 titles and the 16 paths are overwritten with "not set".
    QStringList added{QStringLiteral("Cabinet1Shelves/Shelf%1Name=...").arg(shelf), "Startup/Signature=SettingsSaved"};
    // All 16 slots are written, even though only 1, 7 and 16 existed; for shelf 9 this adds 32
    // keys that were not there before.
    for (int l = 1; l <= 16; ++l) {
        const QString prefix = QStringLiteral("Cabinet1Shelf%1Locations/Cabinet1Shelf%1Location%2").arg(shelf).arg(l);
        added << prefix + "Path=" << prefix + "Title=...";
    }
    // Old name, every line of that shelf's location section and the old signature are replaced by
    // the added lines.
    QCOMPARE(desk.rig.contents(),
             desk.beforeWith(QRegularExpression(QStringLiteral("^(Cabinet1Shelves/Shelf%1Name|Cabinet1Shelf%1Locations/"
                                                               "|Startup/Signature)")
                                                    .arg(shelf)),
                             added));
    QCOMPARE(desk.label(QStringLiteral("lblShelf%1").arg(shelf))->text(), QStringLiteral("..."));
    // Slot 7 is checked because it held a title on shelves 5 and 16; after the deletion it shows
    // the placeholder too.
    QCOMPARE(desk.label("lblLocation7")->text(), QStringLiteral("..."));
    QCOMPARE(desk.label("lblActiveShelfName")->text(), QStringLiteral("Locations of Shelf %1: ...").arg(shelf));
    QCOMPARE(desk.rig.selection.activeShelf, shelf);
}

void TestDeleting::removeLocation_data()
{
    // Slot 7 of shelf 16 holds "T 1.16.7"; slot 8 has no keys, so Yes there adds an empty Path and
    // a "..." Title.
    QTest::addColumn<int>("location");
    QTest::addColumn<bool>("yes");
    QTest::newRow("stored, Yes") << 7 << true;
    QTest::newRow("stored, No") << 7 << false;
    QTest::newRow("already empty, Yes") << 8 << true;
}

void TestDeleting::removeLocation()
{
    QFETCH(int, location);
    QFETCH(bool, yes);
    Desk desk(m_hash);
    // Shelf 16 is shown first so that lblLocation7 refers to one of its stored slots.
    QTest::mouseClick(desk.label("lblShelf16"), Qt::LeftButton);
    desk.rightClick(QStringLiteral("lblLocation%1").arg(location));
    desk.rig.dialogs.answer(yes ? Answer::Yes : Answer::No);
    desk.item("mnuRemoveFolderLocation")->trigger();
    QCOMPARE(desk.rig.dialogs.boxes, (QList<Box>{{"Are you sure you wish to delete this memorized Folder-Location?" +
                                                      kCrLf + kCrLf + "(This could not be undone).",
                                                  "Confirm Location Delete:", Buttons::YesNo, Icon::Exclamation}}));
    if (!yes) {
        QCOMPARE(desk.rig.contents(), desk.before);
        return;
    }
    const QString prefix = QStringLiteral("Cabinet1Shelf16Locations/Cabinet1Shelf16Location%1").arg(location);
    QCOMPARE(desk.rig.contents(),
             desk.beforeWith(QRegularExpression("^(" + QRegularExpression::escape(prefix) + "|Startup/Signature)"),
                             {prefix + "Path=", prefix + "Title=...", "Startup/Signature=SettingsSaved"}));
    QCOMPARE(desk.label(QStringLiteral("lblLocation%1").arg(location))->text(), QStringLiteral("..."));
    // After a removal, no folder-location is active.
    QCOMPARE(desk.rig.selection.activeLocation, Selection::kNone);
}

void TestDeleting::deletionThatCannotBeStoredChangesNothing_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("a cabinet") << "cabinet";
    QTest::newRow("a shelf") << "shelf";
    QTest::newRow("a folder-location") << "location";
}

void TestDeleting::deletionThatCannotBeStoredChangesNothing()
{
    QFETCH(QString, what);
    Desk desk(m_hash);
    ScriptedDialogs& dialogs = desk.rig.dialogs;
    // A cabinet deletion needs the gate, Yes, and the typed number before it reaches the store;
    // the other two need only Yes.
    if (what == "cabinet") {
        desk.atGate(true);
        dialogs.answer(Answer::Yes).typeFromPrompt(reply(Reply::Number));
    } else {
        // Shelf 1 is the shelf shown by default, so lblLocation1 is its first slot, titled "T
        // 1.1.1".
        desk.rightClick(what == "shelf" ? "lblShelf1" : "lblLocation1");
        dialogs.answer(Answer::Yes);
    }
    dialogs.answer(Answer::Ok); // the failure
    {
        // Another process writes to the store meanwhile.
        const auto writer = desk.rig.holdWriteLock();
        QVERIFY(writer->holds());
        if (what == "cabinet")
            desk.item("mnuDeleteCabinet")->trigger();
        else
            desk.item(what == "shelf" ? "mnuDeleteShelf" : "mnuRemoveFolderLocation")->trigger();
    }
    QVERIFY(dialogs.scriptDone());
    // The failure box is the last box; the trailing field holds the store path and the underlying
    // error.
    QCOMPARE(dialogs.boxes.last(),
             (Box{"Orvanta could not store this change in its data file\n" + desk.rig.storePath +
                      "\n\nThe file could not be written: database is locked\n\nNothing of the change was stored.",
                  "Orvanta", Buttons::Ok, Icon::Critical, desk.rig.storePath + ": database is locked"}));
    // A write refused by the lock must leave no part of the deletion in the store.
    QCOMPARE(desk.rig.contents(), desk.before);
    // What the window shows is what is stored.
    QCOMPARE(desk.label("lblShelf1")->text(), QStringLiteral("C1 S1"));
    QCOMPARE(desk.label("lblLocation1")->text(), QStringLiteral("T 1.1.1"));
}

ORVANTA_TEST_MAIN(TestDeleting)
#include "tst_deleting.moc"
