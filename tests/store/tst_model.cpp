// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreRig.h"
#include "TestMain.h"

#include "store/CabinetModel.h"
#include "store/ChangeWatch.h"
#include "store/Layout.h"
#include "store/StoreChange.h"
#include "store/TextRules.h"

#include <QTest>

// Covers reading a cabinet snapshot, storing changes, undo and redo of a watched change, and the
// text rules for names, titles and cuts.
class TestModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void snapshotHoldsOneCabinetAsStored();
    void snapshotIsOneRead();
    void changesAreStoredWithTheChangeMarker_data();
    void changesAreStoredWithTheChangeMarker();
    void undoAndRedoGiveTheSectionsBackExactly_data();
    void undoAndRedoGiveTheSectionsBackExactly();

    void textTests_data();
    void textTests();
    void firstCharactersKeepsCharactersWhole_data();
    void firstCharactersKeepsCharactersWhole();
    void nameRules_data();
    void nameRules();
};

void TestModel::snapshotHoldsOneCabinetAsStored()
{
    StoreRig rig;
    // Cabinet names live in CabinetNames as Cabinet<N>Name; shelves of cabinet 2 in
    // Cabinet2Shelves as Shelf<N>Name; the locations of shelf 16 in Cabinet2Shelf16Locations as
    // Title and Path keys per location number.
    rig.put("CabinetNames", "Cabinet1Name", "Home");
    rig.put("CabinetNames", "Cabinet3Name", "Archive");
    rig.put("Cabinet2Shelves", "Shelf16Name", "Last");
    rig.put("Cabinet2Shelves", "Shelf2Name", "...");
    rig.put("Cabinet2Shelves", "Shelf3Name", "");
    rig.put("Cabinet2Shelf16Locations", "Cabinet2Shelf16Location16Title", "Deepest");
    rig.put("Cabinet2Shelf16Locations", "Cabinet2Shelf16Location16Path", "/srv/deep");
    rig.put("Cabinet2Shelf16Locations", "Cabinet2Shelf16Location15Title", "");
    // Belongs to cabinet 0, so read(2, 16) must not pick it up; shelf 16 of cabinet 2 stays
    // "Last".
    rig.put("Cabinet0Shelves", "Shelf16Name", "Not this cabinet's");
    // Names are found whatever their case, and keys of no slot beside them change nothing.
    rig.put("CABINET2SHELVES", "shelf5name", "Any case");
    rig.put("cabinet2shelf16locations", "CAQYQTG6HDFNH82WGXOCDXM0ZLWC", "/srv/case");
    rig.put("Cabinet2Shelves", "Shelf5NameOld", "Unknown");
    rig.put("Cabinet2Shelves", "Shelf17Name", "Unknown");
    rig.put("CabinetNames", "Cabinet4Name", "Unknown");
    rig.put("Cabinet2Shelf16Locations", "Notes", "Unknown");
    // The values are read back through a freshly opened store, not through the one that wrote
    // them.
    rig.reopen();

    // Reads cabinet 2 with shelf 16 as the current shelf, whose locations fill the title and path
    // queries below.
    const CabinetSnapshot snapshot = CabinetModel(*rig.store).read(2, 16);
    QCOMPARE(snapshot.cabinet(), 2);
    QCOMPARE(snapshot.shelf(), 16);
    // cabinetEntry counts from 0 while cabinet numbers start at 1: entry 0 is Cabinet1; Cabinet2
    // has no name, so nothing follows its colon.
    QCOMPARE(snapshot.cabinetEntry(0), QStringLiteral("Cabinet1: Home"));
    QCOMPARE(snapshot.cabinetEntry(1), QStringLiteral("Cabinet2: "));
    QCOMPARE(snapshot.cabinetEntry(2), QStringLiteral("Cabinet3: Archive"));
    QCOMPARE(snapshot.shelfName(16), QStringLiteral("Last"));
    QCOMPARE(snapshot.shelfLabel(16), QStringLiteral("Last"));
    // Missing and stored as the placeholder look alike in the column; only missing reads as empty.
    QCOMPARE(snapshot.shelfLabel(1), QStringLiteral("..."));
    QCOMPARE(snapshot.shelfName(1), QString());
    QCOMPARE(snapshot.shelfLabel(2), QStringLiteral("..."));
    QCOMPARE(snapshot.shelfName(2), QStringLiteral("..."));
    // Shelf 3 was stored as an empty string, which shows as empty, unlike the missing shelf 1.
    QCOMPARE(snapshot.shelfLabel(3), QString());
    QCOMPARE(snapshot.titleLabel(16), QStringLiteral("Deepest"));
    QCOMPARE(snapshot.path(16), QStringLiteral("/srv/deep"));
    // Titles follow the same rule: location 15 was stored empty, while location 14 is missing and
    // shows the placeholder.
    QCOMPARE(snapshot.titleLabel(15), QString());
    QCOMPARE(snapshot.titleLabel(14), QStringLiteral("..."));
    QCOMPARE(snapshot.title(14), QString());
    QCOMPARE(snapshot.path(1), QString());
    // Found through the upper-case section name and the lower-case key name.
    QCOMPARE(snapshot.shelfName(5), QStringLiteral("Any case"));
    QCOMPARE(snapshot.path(4), QStringLiteral("/srv/case"));
}

void TestModel::snapshotIsOneRead()
{
    StoreRig rig;
    rig.countReads();
    const int before = rig.reads();
    // The whole snapshot, with cabinets, shelves and locations, comes from exactly one read of the
    // store.
    CabinetModel(*rig.store).read(1, 1);
    QCOMPARE(rig.reads(), before + 1);
}

void TestModel::undoAndRedoGiveTheSectionsBackExactly_data()
{
    // Each step: "save|Section|Key|Value" or "delete|Section", over a shelf and its folder-locations
    // beside keys of no slot.
    QTest::addColumn<QStringList>("steps");
    // Saving the value already stored leaves the sections equal, so the watch must report no
    // change at all.
    QTest::newRow("a value changed") << QStringList{"save|Cabinet0Shelves|Shelf1Name|Renamed"};
    QTest::newRow("a value changed to its own") << QStringList{"save|Cabinet0Shelves|Shelf1Name|Mail"};
    QTest::newRow("a key added") << QStringList{"save|Cabinet0Shelves|Shelf2Name|New"};
    QTest::newRow("two sections changed") << QStringList{
        "save|Cabinet0Shelves|Shelf1Name|Renamed", "save|Cabinet0Shelf1Locations|Cabinet0Shelf1Location1Title|Other"};
    QTest::newRow("a section deleted") << QStringList{"delete|Cabinet0Shelf1Locations"};
    // The section is deleted, then recreated with a single key holding an empty value.
    QTest::newRow("a section deleted and a key put back")
        << QStringList{"delete|Cabinet0Shelf1Locations", "save|Cabinet0Shelf1Locations|Temp|"};
    // The key comes back in different letter case, and undo must restore the original spelling.
    QTest::newRow("a key spelled anew") << QStringList{"delete|Cabinet0Shelves", "save|Cabinet0Shelves|SHELF1NAME|Mail",
                                                       "save|Cabinet0Shelves|Notes|kept"};
}

void TestModel::undoAndRedoGiveTheSectionsBackExactly()
{
    QFETCH(QStringList, steps);
    StoreRig rig;
    // The starting state: two sections, each holding slot keys and a key of no slot, which undo
    // and redo must keep too.
    rig.put("Cabinet0Shelves", "Shelf1Name", "Mail");
    rig.put("Cabinet0Shelves", "Notes", "kept");
    rig.put("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location1Title", "Inbox");
    rig.put("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location1Path", "/srv/inbox");
    rig.put("Cabinet0Shelf1Locations", "Unknown", "kept");
    rig.reopen();
    const QStringList sections{"Cabinet0Shelves", "Cabinet0Shelf1Locations"};
    // Only these two sections are compared before and after, through readAllIn.
    const QList<StoredValue> before = rig.store->readAllIn(sections);

    // The watch starts before the first step so that it sees every step; its result is read after
    // the last one.
    StoreChange::Contents watch = StoreChange::watch(*rig.store);
    for (const QString& step : std::as_const(steps)) {
        const QStringList parts = step.split(QLatin1Char('|'));
        // Every step must succeed; a step splits into delete plus section, or save plus section,
        // key and value, and that value may be empty as in "Temp|".
        QVERIFY(parts[0] == "delete" ? rig.store->deleteSetting(parts[1])
                                     : rig.store->saveSetting(parts[1], parts[2], parts[3]));
    }
    const QList<StoredValue> after = rig.store->readAllIn(sections);
    const ChangeWatch::Seen seen = watch->seen();
    // The watch listens to this store object, which reopen() replaces.
    watch.reset();
    // known reports that the watch could tell what happened; without it neither branch below would
    // mean anything.
    QVERIFY(seen.known);
    // Sections left as they were must produce no change record.
    if (before == after) {
        QVERIFY(!seen.change);
        return;
    }
    QVERIFY(seen.change);
    // Undo and then redo run on the same store object, and each must return Done and give back the
    // rows exactly, key spelling included.
    QCOMPARE(seen.change->undo(*rig.store), StoreChange::Outcome::Done);
    QCOMPARE(rig.store->readAllIn(sections), before);
    QCOMPARE(seen.change->redo(*rig.store), StoreChange::Outcome::Done);
    QCOMPARE(rig.store->readAllIn(sections), after);
    // Reopening shows that the redone state reached the file, not just the open store.
    rig.reopen();
    QCOMPARE(rig.store->readAllIn(sections), after);
}

void TestModel::changesAreStoredWithTheChangeMarker_data()
{
    // change selects which model method writes the value; section, key and value say where that
    // value must end up on disk.
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // The cabinet name keeps its leading and trailing blanks, so renaming stores the entry exactly
    // as given.
    QTest::newRow("cabinet name") << 0 << "CabinetNames"
                                  << "Cabinet3Name"
                                  << "  Old papers ";
    // renameShelf stores the placeholder "..." like any other name.
    QTest::newRow("shelf name") << 1 << "Cabinet2Shelves"
                                << "Shelf16Name"
                                << "...";
    QTest::newRow("title") << 2 << "Cabinet2Shelf16Locations"
                           << "Cabinet2Shelf16Location7Title"
                           << "Tax";
    // storeLocation writes the title and the path together, so this case checks the title as well.
    QTest::newRow("folder-location") << 3 << "Cabinet2Shelf16Locations"
                                     << "Cabinet2Shelf16Location7Path"
                                     << "/home/user/My Documents/Tax 2026";
    // The default cabinet is stored as the text "2".
    QTest::newRow("default cabinet") << 4 << "CabinetSettings"
                                     << "DefaultCabinet"
                                     << "2";
}

void TestModel::changesAreStoredWithTheChangeMarker()
{
    QFETCH(int, change);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    StoreRig rig;
    CabinetModel model(*rig.store);
    switch (change) {
    case 0:
        QVERIFY(model.renameCabinet(2, value));
        break;
    case 1:
        QVERIFY(model.renameShelf(2, 16, value));
        break;
    case 2:
        QVERIFY(model.retitleLocation(2, 16, 7, value));
        break;
    case 3:
        QVERIFY(model.storeLocation(2, 16, 7, QStringLiteral("Tax"), value));
        QCOMPARE(storedText(*rig.store, section, "Cabinet2Shelf16Location7Title"), QStringLiteral("Tax"));
        break;
    case 4:
        QVERIFY(model.saveDefaultCabinet(2));
        break;
    }
    // Reopened so that the values below are read from disk.
    rig.reopen();
    QCOMPARE(rig.onDisk(section, key), value);
    // Each kind of change also stores the marker Startup/Signature = "SettingsSaved".
    QCOMPARE(rig.onDisk("Startup", "Signature"), QStringLiteral("SettingsSaved"));
}

void TestModel::textTests_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allSpaces");
    QTest::addColumn<bool>("inRange3to32");
    // The empty text counts as all spaces, since nothing in it is anything else, but it is shorter
    // than 3.
    QTest::newRow("empty") << "" << true << false;
    QTest::newRow("three blanks") << "   " << true << true;
    QTest::newRow("letter between blanks") << " a " << false << true;
    // Only U+0020 counts as a blank: tabs and no-break spaces do not.
    QTest::newRow("tab is not a blank") << "\t\t\t" << false << true;
    QTest::newRow("no-break space is not a blank") << QString(3, QChar(0x00A0)) << false << true;
    // Both bounds are inclusive: 32 characters are in range, while 33 and 2 are not.
    QTest::newRow("32 characters") << QString(32, 'x') << false << true;
    QTest::newRow("33 characters") << QString(33, 'x') << false << false;
    QTest::newRow("two characters") << "xy" << false << false;
}

void TestModel::textTests()
{
    QFETCH(QString, text);
    QFETCH(bool, allSpaces);
    QFETCH(bool, inRange3to32);
    QCOMPARE(TextRules::isAllSpaces(text), allSpaces);
    QCOMPARE(TextRules::isLengthInRange(text, 3, 32), inRange3to32);
}

void TestModel::firstCharactersKeepsCharactersWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cut"); // to 4
    const QString smile = QString::fromUtf8("😀");
    QTest::newRow("plain") << "abcdef"
                           << "abcd";
    QTest::newRow("short enough") << "abc"
                                  << "abc";
    // The emoji is a surrogate pair at UTF-16 units 3 and 4; a cut at 4 units would split it, so
    // the result stops at "abc".
    QTest::newRow("a pair across the cut") << "abc" + smile + "d"
                                           << "abc";
    // Here the pair sits at units 2 and 3, so it fits whole within 4.
    QTest::newRow("a pair before the cut") << "ab" + smile + "d"
                                           << "ab" + smile;
    // The e is at unit 3 and its combining acute at unit 4; cutting between them would strip the
    // accent, so the e goes too.
    QTest::newRow("a letter and its accent across the cut") << QString::fromUtf8("abce\u0301f") << "abc";
    // The flag is two regional indicators, each a surrogate pair, 4 units from unit 2 on; none of
    // it fits after "ab".
    QTest::newRow("a flag across the cut") << QString::fromUtf8("ab🇩🇪") << "ab";
}

void TestModel::firstCharactersKeepsCharactersWhole()
{
    QFETCH(QString, text);
    QFETCH(QString, cut);
    // Every row cuts to 4, the length in the cut column's own comment.
    QCOMPARE(TextRules::firstCharacters(text, 4), cut);
}

void TestModel::nameRules_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("cabinet"); // as stored, or "refused"
    QTest::addColumn<QString>("shelf");
    QTest::addColumn<bool>("title");
    QTest::addColumn<bool>("namedShelf");
    const QString refused = QStringLiteral("refused");
    QTest::newRow("empty") << "" << refused << refused << false << false;
    // One character is refused as a cabinet name and as a title, but accepted as a shelf name and
    // counted as a named shelf.
    QTest::newRow("one character") << "X" << refused << "X" << false << true;
    QTest::newRow("three characters") << "Abc"
                                      << "Abc"
                                      << "Abc" << true << true;
    QTest::newRow("three blanks") << "   " << refused << refused << false << false;
    // The placeholder passes every name rule but is not a named shelf.
    QTest::newRow("the placeholder") << "..."
                                     << "..."
                                     << "..." << true << false;
    // Cutting to 24 characters leaves only blanks, so the cabinet name is refused; the shelf cut
    // keeps all 25 characters, letter included.
    QTest::newRow("24 blanks and a letter")
        << QString(24, ' ') + "x" << refused << QString(24, ' ') + "x" << true << true;
    // 33 characters are cut to 24 for a cabinet and to 32 for a shelf, but refused whole as a
    // title, since titles are not cut.
    QTest::newRow("33 characters") << QString(33, 'a') << QString(24, 'a') << QString(32, 'a') << false << true;
    QTest::newRow("blanks kept") << "  a  "
                                 << "  a  "
                                 << "  a  " << true << true;
}

void TestModel::nameRules()
{
    QFETCH(QString, entry);
    QFETCH(QString, cabinet);
    QFETCH(QString, shelf);
    QFETCH(bool, title);
    QFETCH(bool, namedShelf);
    // Cabinet and shelf names are cut first and the cut text is validated; the title rule and
    // isNamedShelf take the entry as it is.
    const QString cabinetCut = TextRules::cutCabinetName(entry);
    QCOMPARE(TextRules::isValidCabinetName(cabinetCut) ? cabinetCut : QStringLiteral("refused"), cabinet);
    const QString shelfCut = TextRules::cutShelfName(entry);
    QCOMPARE(TextRules::isValidShelfName(shelfCut) ? shelfCut : QStringLiteral("refused"), shelf);
    QCOMPARE(TextRules::isValidRenamedTitle(entry), title);
    QCOMPARE(TextRules::isNamedShelf(entry), namedShelf);
}

ORVANTA_TEST_GUILESS_MAIN(TestModel)
#include "tst_model.moc"
