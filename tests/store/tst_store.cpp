// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreRig.h"
#include "TestMain.h"

#include "store/Layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <unistd.h>

namespace {

// The bytes of a database of ours holding a few values, closed cleanly.
QByteArray goodDatabase(const QString& path)
{
    {
        SettingsStore store(path);
        store.saveSetting("Startup", "AuthorizedUserID", "$argon2id$hash");
        store.saveSetting("CabinetNames", "Cabinet1Name", "Home");
        // Sixteen 30-character shelf names on top of the two other values make 18 values in all,
        // the count the damaged-file rows give as "kept"; the damaged-file test also needs the
        // file to exceed 4096 bytes so that a second page exists to overwrite.
        for (int s = 1; s <= 16; ++s)
            store.saveSetting("Cabinet0Shelves", QStringLiteral("Shelf%1Name").arg(s), QString(30, 'x'));
    }
    // Read only after the inner block has ended, so the store has been destroyed and the bytes are
    // those of a closed file, not one with a change still open.
    return StoreRig::readFile(path);
}

// Runs the store driver and returns what it printed.
QStringList drive(const QStringList& arguments)
{
    QProcess driver;
    // The driver's path is fixed when the tests are built, by the ORVANTA_STORE_DRIVER macro; its
    // arguments are passed through untouched, so each caller picks the driver's mode with the
    // first one.
    driver.start(QStringLiteral(ORVANTA_STORE_DRIVER), arguments);
    // Waits at most 60 seconds; a driver that hangs yields the single line below, which fails
    // every caller's check that the first line reads "failed".
    if (!driver.waitForFinished(60000))
        return {QStringLiteral("did not finish")};
    // Only standard output is read; SkipEmptyParts drops the empty piece after the final newline,
    // so value(0) is the first line the driver printed.
    return QString::fromUtf8(driver.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// QTest runs the private slots in the order declared here, feeding each one the rows of the slot
// with the same name plus "_data".
class TestStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyStoreReadsDefaultsAndCreatesNothing();
    void keyNames_data();
    void keyNames();
    void valuesRoundTripThroughTheFile_data();
    void valuesRoundTripThroughTheFile();
    void emptyValueIsNotAMissingKey();
    void deletingASectionLeavesTheOthers();
    void deletingTheSubtreeReadsAsDefaults();
    void sectionsAndKeysIgnoreCase();
    void transactionReachesTheDiskWhole();
    void transactionThatFailsHalfWayLeavesTheStoreAsBefore();
    void filesAreTheirOwnersOnly();
    void changeWhileAnotherProcessWritesIsRefused();
    void unwritableStoreRefusesEachChangeAndSaysWhy();
    void damagedFileIsKeptAsideBeforeAnythingIsWritten_data();
    void damagedFileIsKeptAsideBeforeAnythingIsWritten();
    void unreadableFileIsLeftAlone();
    void earlierSettingsFileIsImportedOnce();
    void earlierSettingsAreTakenExactlyOrNotAtAll_data();
    void earlierSettingsAreTakenExactlyOrNotAtAll();
    void erasingTheEarlierSettingsNeverWritesThroughAnotherName_data();
    void erasingTheEarlierSettingsNeverWritesThroughAnotherName();
    void eraseLeftUnfinishedIsFinishedAtTheNextStart();
    void markSettingsSavedWritesTheSignature();
    void storedValuesReadAsTheirForm_data();
    void storedValuesReadAsTheirForm();
    void sectionsAreReadInOnePass();
};

void TestStore::emptyStoreReadsDefaultsAndCreatesNothing()
{
    StoreRig rig;
    // With no fallback given, a key that was never stored reads as an empty string.
    QCOMPARE(storedText(*rig.store, "Startup", "AuthorizedUserID"), QString());
    QCOMPARE(storedText(*rig.store, "Startup", "PromptBackupOnExit", "1"), QString("1"));
    // The fallback comes back as is, even one that looks like a value, such as "...".
    QCOMPARE(storedText(*rig.store, "Cabinet2Shelves", "Shelf16Name", "..."), QString("..."));
    // Anything queued to the event loop gets to run before the check below, so a file created from
    // a queued call would also be caught.
    QCoreApplication::processEvents();
    QVERIFY(!QFile::exists(rig.storePath));
    QCOMPARE(rig.store->openState(), SettingsStore::OpenState::Ok);
}

void TestStore::keyNames_data()
{
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("expected");
    // A cabinet's name key carries its index plus one (0 gives "Cabinet1Name"), while its sections
    // carry the index as is (2 gives "Cabinet2Shelves").
    QTest::newRow("first cabinet's name") << Layout::cabinetName(0).key << "Cabinet1Name";
    QTest::newRow("cabinet names' section") << Layout::cabinetName(0).section << "CabinetNames";
    QTest::newRow("third cabinet's name carries 3") << Layout::cabinetName(2).key << "Cabinet3Name";
    QTest::newRow("third cabinet's sections carry 2") << Layout::shelvesSection(2) << "Cabinet2Shelves";
    QTest::newRow("cabinet section") << Layout::cabinetTemp(1).section << "Cabinet1";
    QTest::newRow("its Temp") << Layout::cabinetTemp(1).key << "Temp";
    // Shelf numbers are used as given: shelf 16 gives "Shelf16Name" under the cabinet's "Shelves"
    // section.
    QTest::newRow("shelf 16 name") << Layout::shelfName(2, 16).key << "Shelf16Name";
    QTest::newRow("shelf 16 name's section") << Layout::shelfName(2, 16).section << "Cabinet2Shelves";
    QTest::newRow("locations section") << Layout::locationsSection(0, 3) << "Cabinet0Shelf3Locations";
    // A location's key repeats its section's cabinet and shelf, then adds the location number: (0,
    // 3, 7) gives "Cabinet0Shelf3Location7Path" in "Cabinet0Shelf3Locations".
    QTest::newRow("location 7 path") << Layout::locationPath(0, 3, 7).key << "Cabinet0Shelf3Location7Path";
    QTest::newRow("location 7 path's section") << Layout::locationPath(0, 3, 7).section << "Cabinet0Shelf3Locations";
    // Cabinet 2, shelf 16, location 16 are the highest numbers these tests use anywhere.
    QTest::newRow("last path of all") << Layout::locationPath(2, 16, 16).key << "Cabinet2Shelf16Location16Path";
    QTest::newRow("last title of all") << Layout::locationTitle(2, 16, 16).key << "Cabinet2Shelf16Location16Title";
    QTest::newRow("the change marker") << Layout::signature().key << "Signature";
    // Section and key are joined with "/" here only to compare both in one row.
    QTest::newRow("the default cabinet") << Layout::defaultCabinet().section + "/" + Layout::defaultCabinet().key
                                         << "CabinetSettings/DefaultCabinet";
}

void TestStore::keyNames()
{
    QFETCH(QString, built);
    QFETCH(QString, expected);
    // The expected names are the ones stored on disk, so a change to any builder in Layout shows
    // up here as a changed key.
    QCOMPARE(built, expected);
}

void TestStore::valuesRoundTripThroughTheFile_data()
{
    // Each row is text that an INI-style format would have to quote, escape or trim; each must
    // come back exactly as it went in.
    QTest::addColumn<QString>("value");
    QTest::newRow("blanks inside") << "My Work Folders";
    QTest::newRow("leading and trailing blanks") << "  padded  ";
    QTest::newRow("only blanks") << "   ";
    QTest::newRow("backslashes") << "C:\\Data\\Projects\\";
    QTest::newRow("quotes") << "say \"hi\" and 'bye'";
    QTest::newRow("comma looks like a list") << "one, two";
    QTest::newRow("equals and semicolon") << "a=b; c";
    QTest::newRow("brackets") << "[Startup]";
    // In a QSettings INI file a value starting with "@Variant(" is read as a serialized type, so a
    // stored value that starts this way must stay plain text.
    QTest::newRow("at sign first") << "@Variant(0)";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Übersicht – Ordner ✓ 日本");
    // fromLatin1 turns each byte into the code point of the same number, so this row mixes C1
    // control characters with letters from the upper half.
    QTest::newRow("upper Latin-1 half") << QString::fromLatin1("\x82\xc8\xfe\x80 \x9f");
    QTest::newRow("CR LF") << "line\r\nnext";
    // The same "..." that callers pass as a fallback; stored, it must read as stored and not as
    // the fallback.
    QTest::newRow("placeholder") << "...";
    QTest::newRow("path with blanks") << "/home/user/My Documents/Tax 2026";
}

void TestStore::valuesRoundTripThroughTheFile()
{
    QFETCH(QString, value);
    StoreRig rig;
    rig.put("Cabinet0Shelves", "Shelf1Name", value);
    // Checked twice: first as rig.onDisk reads it (the view the transaction test treats as another
    // process's), then after a reopen, through a fresh store.
    QCOMPARE(rig.onDisk("Cabinet0Shelves", "Shelf1Name"), value);
    rig.reopen();
    QCOMPARE(storedText(*rig.store, "Cabinet0Shelves", "Shelf1Name"), value);
}

void TestStore::emptyValueIsNotAMissingKey()
{
    StoreRig rig;
    rig.put("Startup", "BackupPath", "");
    // The fallback is ignored: a key stored with an empty value is present, and it reads as empty.
    QCOMPARE(storedText(*rig.store, "Startup", "BackupPath", "/opt/orvanta"), QString());
    QCOMPARE(rig.onDisk("Startup", "BackupPath"), QString());
}

void TestStore::deletingASectionLeavesTheOthers()
{
    StoreRig rig;
    rig.put("Cabinet1Shelves", "Shelf2Name", "Keep?");
    rig.put("Cabinet1Shelves", "Temp", "");
    rig.put("Cabinet0Shelves", "Shelf2Name", "Kept");
    // Given only a section, deleteSetting removes each of its keys, the empty "Temp" among them,
    // and touches no other section, even one holding a key of the same name.
    QVERIFY(rig.store->deleteSetting("Cabinet1Shelves"));
    QVERIFY(!rig.sectionOnDisk("Cabinet1Shelves"));
    QCOMPARE(storedText(*rig.store, "Cabinet1Shelves", "Shelf2Name", "..."), QString("..."));
    QCOMPARE(rig.onDisk("Cabinet0Shelves", "Shelf2Name"), QString("Kept"));
}

void TestStore::deletingTheSubtreeReadsAsDefaults()
{
    StoreRig rig;
    rig.put("Startup", "AuthorizedUserID", "hash");
    rig.put("CabinetNames", "Cabinet3Name", "Archive");
    rig.put("Cabinet2Shelf16Locations", "Cabinet2Shelf16Location16Path", "/srv");
    // deleteAll clears every section, one nested as deep as the last location of the last shelf
    // included.
    QVERIFY(rig.store->deleteAll());
    QCOMPARE(storedText(*rig.store, "Startup", "AuthorizedUserID"), QString());
    QCOMPARE(storedText(*rig.store, "CabinetNames", "Cabinet3Name"), QString());
    // After a deleteAll nothing is left to list, not even an empty section.
    QCOMPARE(rig.contents(), QString());
    // Deleted values are overwritten, not left in the file's free space.
    QVERIFY(!rig.fileBytes().contains("Archive"));
}

void TestStore::sectionsAndKeysIgnoreCase()
{
    StoreRig rig;
    rig.put("CabinetNames", "Cabinet1Name", "Home");
    // Lookups fold ASCII case in both the section and the key.
    QCOMPARE(storedText(*rig.store, "cabinetnames", "CABINET1NAME"), QStringLiteral("Home"));
    rig.put("CABINETNAMES", "cabinet1name", "House");
    // A second put under another spelling updates the same entry, and the entry keeps the spelling
    // it was first stored with.
    QCOMPARE(rig.contents(), QStringLiteral("CabinetNames/Cabinet1Name=House"));
    // readSections folds case in the section names it is asked for, and its result folds case
    // again when looked up.
    QCOMPARE(rig.store->readSections({"cabinetNAMES"}).value("CabinetNames", "Cabinet1Name"),
             std::optional<QString>("House"));
    QVERIFY(rig.store->deleteSetting("cabinetnames"));
    QCOMPARE(rig.contents(), QString());

    // Only ASCII letters are folded: names that differ in any other letter's case are two names,
    // in a read of the sections as in the store.
    rig.put(QStringLiteral("Ärchiv"), QStringLiteral("Schlüssel"), "one");
    // "Ärchiv" and "ärchiv" differ only in a non-ASCII letter, so they are two sections; likewise
    // "Schlüssel" and "SCHLÜSSEL".
    rig.put(QStringLiteral("ärchiv"), QStringLiteral("SCHLÜSSEL"), "two");
    const StoreValues read = rig.store->readSections({QStringLiteral("ÄRCHIV"), QStringLiteral("äRCHIV")});
    // Looking up "schlÜssel" finds "SCHLÜSSEL": its ASCII letters fold and its "Ü" matches
    // exactly; with "schlüssel" the other section's "Schlüssel" matches, and "SCHLÜSSEL" there
    // finds nothing.
    QCOMPARE(read.value(QStringLiteral("ärchiv"), QStringLiteral("schlÜssel")), std::optional<QString>("two"));
    QCOMPARE(read.value(QStringLiteral("Ärchiv"), QStringLiteral("schlüssel")), std::optional<QString>("one"));
    QCOMPARE(read.value(QStringLiteral("Ärchiv"), QStringLiteral("SCHLÜSSEL")), std::nullopt);
}

void TestStore::transactionReachesTheDiskWhole()
{
    StoreRig rig;
    rig.put("Startup", "Signature", "before");
    {
        // Seventeen changes under one transaction: sixteen titles and the signature.
        SettingsStore::Transaction transaction(*rig.store);
        for (int l = 1; l <= 16; ++l)
            QVERIFY(rig.store->save(Layout::locationTitle(0, 1, l), QString::number(l)));
        QVERIFY(rig.store->markSettingsSaved());
        // Another process sees nothing of it until the commit.
        QCOMPARE(rig.onDisk("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location1Title"), QString("<missing>"));
        QCOMPARE(rig.onDisk("Startup", "Signature"), QString("before"));
        // Only the commit makes them visible on disk, all at once, as the checks below show.
        QVERIFY(transaction.commit());
    }
    QCOMPARE(rig.onDisk("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location16Title"), QString("16"));
    QCOMPARE(rig.onDisk("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location1Title"), QString("1"));
    QCOMPARE(rig.onDisk("Startup", "Signature"), QString("SettingsSaved"));

    // Left without a commit, a transaction stores nothing.
    {
        SettingsStore::Transaction transaction(*rig.store);
        // Its result is left unchecked: the point is that the transaction ends without a commit.
        rig.store->saveSetting("CabinetNames", "Cabinet1Name", "Never");
    }
    // Neither another reader nor this store sees the change, so the rollback also dropped whatever
    // the store held for it in this process.
    QCOMPARE(rig.onDisk("CabinetNames", "Cabinet1Name"), QString("<missing>"));
    QCOMPARE(storedText(*rig.store, "CabinetNames", "Cabinet1Name"), QString());
}

void TestStore::transactionThatFailsHalfWayLeavesTheStoreAsBefore()
{
    StoreRig rig;
    rig.put("CabinetNames", "Cabinet1Name", "Home");
    rig.put("Cabinet0Shelves", "Shelf1Name", "First");
    const QString before = rig.contents();
    // Destroying the store here means this process holds nothing open on the file while the
    // driver, in its own process, changes it.
    rig.store.reset();
    // A process allowed to write files only this large: the disk runs full in the middle of
    // writing a large change.
    const QStringList said = drive({"limited", rig.storePath, "65536"});
    // QStringList::value gives an empty string for a missing line, so a driver that printed
    // nothing fails this compare instead of crashing the test.
    QCOMPARE(said.value(0), QStringLiteral("failed"));
    QVERIFY2(said.value(1).contains(rig.storePath), qPrintable(said.join('\n')));
    rig.reopen();
    QCOMPARE(rig.store->openState(), SettingsStore::OpenState::Ok);
    // Everything stored before the failed change reads back unchanged, and the reopened store
    // opens as Ok.
    QCOMPARE(rig.contents(), before);
    QCOMPARE(storedText(*rig.store, "Cabinet0Shelves", "Shelf1Name"), QStringLiteral("First"));
}

void TestStore::filesAreTheirOwnersOnly()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("Orvanta1_0");
    const QString path = folder + "/Orvanta1_0.db";
    SettingsStore store(path);
    QVERIFY(!QFileInfo::exists(folder)); // reading makes nothing
    QVERIFY(store.saveSetting("Startup", "AuthorizedUserID", "secret-hash"));
    const auto ownerOnly = [](const QString& file) {
        // The User bits describe what the running user may do, not the mode, so they are masked
        // off; what remains must be exactly the owner's bits, with nothing for group or others.
        return QFileInfo(file).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    };
    // The folder the store made needs the owner's execute bit as well, so that it can be entered.
    QCOMPARE(ownerOnly(folder), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // After a save the journal file exists beside the database, and it has the same owner-only
    // mode.
    for (const QString& file : {path, path + "-journal"}) {
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        QCOMPARE(ownerOnly(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Nothing beside them.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestStore::changeWhileAnotherProcessWritesIsRefused()
{
    StoreRig rig;
    rig.put("CabinetNames", "Cabinet1Name", "Home");
    {
        // While the rig holds the write lock, any other writer is refused.
        const auto writer = rig.holdWriteLock();
        QVERIFY(writer->holds());
        QVERIFY(!rig.store->saveSetting("CabinetNames", "Cabinet1Name", "Other"));
        // The error text carries SQLite's own "database is locked" message.
        QVERIFY2(rig.store->lastError().contains("database is locked"), qPrintable(rig.store->lastError()));
    }
    // The refused change left the earlier value in place.
    QCOMPARE(storedText(*rig.store, "CabinetNames", "Cabinet1Name"), QStringLiteral("Home"));
    // Once the lock is released the same store object saves again, so a refusal is not sticky.
    QVERIFY(rig.store->saveSetting("CabinetNames", "Cabinet1Name", "Other"));
}

void TestStore::unwritableStoreRefusesEachChangeAndSaysWhy()
{
    QTemporaryDir dir;
    // Root may write anywhere, but nobody can make a folder under a regular file.
    const QString blocker = dir.filePath("data");
    QVERIFY(StoreRig::writeFile(blocker, ""));
    const QString path = blocker + "/Orvanta1_0.db";
    SettingsStore store(path);

    // The folder cannot be made under a regular file, so the save fails before anything is
    // written.
    QVERIFY(!store.saveSetting("CabinetNames", "Cabinet1Name", "Home"));
    // The error names the file's path and says that nothing of the change was kept.
    QVERIFY2(store.lastError().contains(path), qPrintable(store.lastError()));
    QVERIFY2(store.lastError().contains("Nothing of the change was stored."), qPrintable(store.lastError()));
    QCOMPARE(storedText(store, "CabinetNames", "Cabinet1Name"), QString());
    {
        SettingsStore::Transaction transaction(store);
        store.saveSetting("CabinetNames", "Cabinet2Name", "Work");
        // The same failure reaches a transaction's commit.
        QVERIFY(!transaction.commit());
    }

    // Once the folder can be made, changes are stored again.
    QVERIFY(QFile::remove(blocker));
    // The same store object recovers once the obstacle is gone; no reopen is needed.
    QVERIFY(store.saveSetting("CabinetNames", "Cabinet2Name", "Work"));
    // Read through a fresh store, so the value came from the file and not from this object.
    QCOMPARE(storedText(SettingsStore(path), "CabinetNames", "Cabinet2Name"), QStringLiteral("Work"));
}

void TestStore::damagedFileIsKeptAsideBeforeAnythingIsWritten_data()
{
    QTest::addColumn<QByteArray>("damaged"); // the file's bytes; "<ours>" marks where a good database goes
    QTest::addColumn<QString>("damage");
    // 18 is what goodDatabase stores: one user ID, one cabinet name and sixteen shelf names.
    QTest::addColumn<int>("kept"); // values still sound, carried over
    const QByteArray ours("<ours>");
    const QString notADatabase = QStringLiteral("It is not a database.");
    const QString integrity = QStringLiteral("Its integrity check failed.");
    const QString size = QStringLiteral("Its size does not match its contents.");
    const QString foreign = QStringLiteral("It does not hold Orvanta's data.");
    QTest::newRow("a settings file of text") << QByteArray("[Startup]\nAuthorizedUserID=abc\n") << notADatabase << 0;
    // The length 20 is given so that the embedded NUL bytes count: two bytes of byte-order mark
    // plus nine characters of two bytes each.
    QTest::newRow("UTF-16 text") << QByteArray("\xff\xfe[\0S\0t\0a\0r\0t\0u\0p\0]\0", 20) << notADatabase << 0;
    QTest::newRow("NUL bytes") << QByteArray(4096, '\0') << notADatabase << 0;
    // A prefix moves the database header away from the file's start, so the file is no longer a
    // database at all.
    QTest::newRow("a byte-order mark in front") << QByteArray("\xef\xbb\xbf") + ours << notADatabase << 0;
    QTest::newRow("garbage in front") << QByteArray("garbage") + ours << notADatabase << 0;
    // Bytes appended after the last page leave every value readable; only the file's size no
    // longer matches its contents.
    QTest::newRow("garbage appended") << ours + QByteArray("garbage") << size << 18;
    QTest::newRow("a page of garbage appended") << ours + QByteArray(4096, 'x') << size << 18;
    QTest::newRow("cut in half") << QByteArray("<half>") << integrity << 0;
    QTest::newRow("cut inside the header") << QByteArray("<50>") << integrity << 0;
    QTest::newRow("a table page overwritten") << QByteArray("<page2>") << integrity << 0;
    QTest::newRow("another program's database") << QByteArray("<foreign>") << foreign << 0;
    // The tables and values are sound but the application id is not Orvanta's, so all 18 values
    // are kept while the file still counts as foreign.
    QTest::newRow("ours with another application id") << QByteArray("<other id>") << foreign << 18;
}

void TestStore::damagedFileIsKeptAsideBeforeAnythingIsWritten()
{
    QFETCH(QByteArray, damaged);
    QFETCH(QString, damage);
    QFETCH(int, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath("Orvanta1_0.db");
    // The good database is written at the very path that the damaged bytes replace below.
    const QByteArray good = goodDatabase(path);
    QVERIFY(good.size() > 4096);
    // The tokens in the rows are replaced by bytes built from this good database.
    if (damaged.contains("<ours>")) {
        damaged.replace("<ours>", good);
    } else if (damaged == "<half>") {
        damaged = good.left(good.size() / 2);
    } else if (damaged == "<50>") {
        damaged = good.left(50);
    } else if (damaged == "<page2>") {
        damaged = good;
        // Bytes 4096 to 8191, the second page at a 4096-byte page size, are overwritten with 0xFF.
        damaged.replace(4096, 4096, QByteArray(4096, '\xff'));
    } else if (damaged == "<foreign>" || damaged == "<other id>") {
        const bool foreign = damaged == "<foreign>";
        if (foreign)
            QFile::remove(path);
        // For "<other id>" only the application id of the good database changes, so its values
        // survive.
        QVERIFY(StoreRig::runSql(path, foreign ? "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('x');"
                                               : "PRAGMA application_id = 7;"));
        damaged = StoreRig::readFile(path);
    }
    QVERIFY(StoreRig::writeFile(path, damaged));

    SettingsStore store(path);
    QCOMPARE(store.openState(), SettingsStore::OpenState::Damaged);
    QCOMPARE(store.damage(), damage);
    // The damaged file's copy lies beside it, named by the path plus ".damaged-" and a suffix.
    QVERIFY(store.damagedCopyPath().startsWith(path + ".damaged-"));
    // The copy is the damaged file as it was, byte for byte, and its owner's only.
    QCOMPARE(StoreRig::readFile(store.damagedCopyPath()), damaged);
    QCOMPARE(QFileInfo(store.damagedCopyPath()).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // What of it was sound is kept; a change makes a good database again.
    QCOMPARE(store.keptValues(), kept);
    QCOMPARE(store.lostSections(), QStringList());
    // "Home" is the cabinet name goodDatabase stored, and it reads back only when values were
    // kept.
    QCOMPARE(storedText(store, "CabinetNames", "Cabinet1Name"), kept ? QStringLiteral("Home") : QString());
    QVERIFY(store.saveSetting("CabinetNames", "Cabinet1Name", "Fresh"));
    // A new store on the same path opens as Ok, so the saved change left a sound database.
    QCOMPARE(SettingsStore(path).openState(), SettingsStore::OpenState::Ok);
}

void TestStore::unreadableFileIsLeftAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Orvanta1_0.db");
    // A folder with the file's name cannot be opened as a database and must not be moved aside as
    // if it were damaged.
    QVERIFY(QDir().mkpath(path)); // a folder where the file belongs
    SettingsStore store(path);
    // CannotCheck differs from Damaged: the store cannot tell what the entry is, so it does
    // nothing with it.
    QCOMPARE(store.openState(), SettingsStore::OpenState::CannotCheck);
    QVERIFY(!store.saveSetting("CabinetNames", "Cabinet1Name", "Home"));
    QVERIFY(QFileInfo(path).isDir());
    // Only the folder is there: no damaged copy, journal or database was made beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"Orvanta1_0.db"});
}

void TestStore::earlierSettingsFileIsImportedOnce()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Orvanta1_0.ini");
    // Ten values whose text needs quoting or escaping in an INI file, plus two empty values that
    // must arrive as empty, not missing.
    const QList<StoredValue> values{
        {"CabinetNames", "Cabinet1Name", "Home \"quoted\""},
        {"CabinetNames", "Cabinet2Name", "a;b; c"},
        {"CabinetNames", "Cabinet3Name", "x=y"},
        {"Cabinet0Shelves", "Shelf1Name", "[Startup]"},
        {"Cabinet0Shelves", "Shelf2Name", QString::fromUtf8("Übersicht – Ordner ✓ 日本")},
        {"Cabinet0Shelf1Locations", "Cabinet0Shelf1Location1Path", "C:\\Data\\My Projects\\"},
        {"Cabinet0Shelf1Locations", "Cabinet0Shelf1Location2Title", "one, two"},
        {"Startup", "AuthorizedUserID", "$argon2id$v=19$m=65536,t=2,p=1$salt$hash"},
        {"Startup", "BackupPath", ""},
        {"Cabinet1", "Temp", ""},
    };
    {
        // Written as the earlier program wrote it.
        QSettings earlier(ini, QSettings::IniFormat);
        for (const StoredValue& value : values)
            earlier.setValue(value.section + "/" + value.key, value.value);
    }
    const QString path = dir.filePath("Orvanta1_0/Orvanta1_0.db");
    {
        // The store lives only in this block, so it is closed before the files are checked.
        SettingsStore store(path);
        QCOMPARE(store.importEarlierSettings(ini), SettingsStore::Import::Imported);
    }
    QVERIFY(!QFileInfo::exists(ini));
    // The copy kept for the user is its owner's alone and holds everything but the access code.
    QCOMPARE(QFileInfo(ini + ".imported").permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        QSettings kept(ini + ".imported", QSettings::IniFormat);
        // Ten values less the access code give nine keys in the copy kept for the user.
        QCOMPARE(kept.allKeys().size(), values.size() - 1);
        QVERIFY(!kept.contains("Startup/AuthorizedUserID"));
        QCOMPARE(kept.value("Cabinet0Shelves/Shelf2Name").toString(), values[4].value);
    }
    // Checked on the raw bytes, so the hash may not remain anywhere in the copy, in any form
    // QSettings would not read back.
    QVERIFY(!StoreRig::readFile(ini + ".imported").contains("argon2id"));
    SettingsStore store(path);
    for (const StoredValue& value : values)
        QCOMPARE(storedText(store, value.section, value.key, "<missing>"), value.value);
    // Ten values went in and exactly ten are stored, so nothing was added or duplicated.
    QCOMPARE(store.readAll().size(), values.size());

    // Once only: a database is there now.
    QVERIFY(StoreRig::writeFile(ini, "[Startup]\nAuthorizedUserID=other\n"));
    // The store now holds values, so the new file is left alone, and the access code it holds does
    // not replace the stored one.
    QCOMPARE(store.importEarlierSettings(ini), SettingsStore::Import::Nothing);
    QVERIFY(QFileInfo::exists(ini));
    QCOMPARE(storedText(store, "Startup", "AuthorizedUserID"), values[7].value);
}

void TestStore::earlierSettingsAreTakenExactlyOrNotAtAll_data()
{
    QTest::addColumn<QByteArray>("bytes"); // "<folder>" for a folder in the file's place
    QTest::addColumn<QString>("error");    // empty when it is taken over
    QTest::addColumn<QString>("name");     // then Cabinet1Name as it arrives
    QTest::newRow("UTF-8") << QByteArray("[CabinetNames]\nCabinet1Name=Caf\xc3\xa9\n") << QString()
                           << QString::fromUtf8("Caf\xc3\xa9");
    QTest::newRow("8-bit text") << QByteArray("[CabinetNames]\nCabinet1Name=Caf\xe9\n") << QString()
                                << QString::fromUtf8("Caf\xc3\xa9");
    // Inside quotes the writer escapes a quote with a backslash and writes "\x" with hex digits
    // for a character; both must be undone.
    QTest::newRow("escapes of the writer") << QByteArray("[CabinetNames]\nCabinet1Name=\"a \\\"b\\\" \\x263a\"\n")
                                           << QString() << QString::fromUtf8("a \"b\" \xe2\x98\xba");
    // An unclosed quote makes the whole file fail, not only the line; the next line is not taken
    // as a value either.
    QTest::newRow("a quote left open") << QByteArray("[CabinetNames]\nCabinet1Name=\"Home\nCabinet2Name=Work\n")
                                       << "It is damaged: a quoted value is not closed." << QString();
    QTest::newRow("a section left open") << QByteArray("[CabinetNames]\nCabinet1Name=Home\n[Startup\nA=1\n")
                                         << "It is damaged: some of its lines are not settings." << QString();
    QTest::newRow("a folder in its place") << QByteArray("<folder>") << "It is not a file." << QString();
    // Names and titles longer than a rename keeps them are cut as a restore cuts them.
    QTest::newRow("a name too long") << QByteArray("[CabinetNames]\nCabinet1Name=" + QByteArray(30, 'n') + "\n")
                                     << QString() << QString(24, 'n');
}

void TestStore::earlierSettingsAreTakenExactlyOrNotAtAll()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString ini = dir.filePath("Orvanta1_0.ini");
    if (bytes == "<folder>")
        QVERIFY(QDir().mkdir(ini));
    else
        QVERIFY(StoreRig::writeFile(ini, bytes));
    const QString path = dir.filePath("Orvanta1_0/Orvanta1_0.db");
    SettingsStore store(path);
    // An empty error column marks a file that must be imported.
    if (error.isEmpty()) {
        QCOMPARE(store.importEarlierSettings(ini), SettingsStore::Import::Imported);
        QCOMPARE(storedText(store, "CabinetNames", "Cabinet1Name"), name);
        // A name of 24 characters marks the too-long row; the report names the entry as
        // "section\key" with both lengths.
        QCOMPARE(store.lastImportCut(), name.size() == 24
                                            ? QStringList{"CabinetNames\\Cabinet1Name (30 characters, cut to 24)"}
                                            : QStringList());
        return;
    }
    QCOMPARE(store.importEarlierSettings(ini), SettingsStore::Import::Failed);
    // The message is compared whole, so its wording must match the row exactly.
    QCOMPARE(store.lastError(), error);
    // Left where it is, as it was, and nothing taken from it.
    if (bytes != "<folder>")
        QCOMPARE(StoreRig::readFile(ini), bytes);
    QVERIFY(!QFileInfo::exists(ini + ".imported"));
    // A failed import leaves no database, so the store still reads as empty.
    QVERIFY(!QFileInfo::exists(path));
}

void TestStore::erasingTheEarlierSettingsNeverWritesThroughAnotherName_data()
{
    // "symbolic link" and "hard link" make the INI file's name point at a file under "dotfiles"
    // instead of holding the bytes itself.
    QTest::addColumn<QString>("name"); // what the settings file's name is: "file", "symbolic link", "hard link"
    QTest::addColumn<SettingsStore::Erased>("erased");
    QTest::newRow("a plain file") << "file" << SettingsStore::Erased::Zeroed;
    QTest::newRow("a link into a dotfiles folder") << "symbolic link" << SettingsStore::Erased::LinkRemoved;
    QTest::newRow("a second hard link") << "hard link" << SettingsStore::Erased::NameRemoved;
}

void TestStore::erasingTheEarlierSettingsNeverWritesThroughAnotherName()
{
    QFETCH(QString, name);
    QFETCH(SettingsStore::Erased, erased);
    QTemporaryDir dir;
    const QString ini = dir.filePath("Orvanta1_0.ini");
    const QString other = dir.filePath("dotfiles/orvanta.ini");
    const QByteArray bytes("[CabinetNames]\nCabinet1Name=Home\n[Startup]\nAuthorizedUserID=scrambled\n");
    QVERIFY(QDir(dir.path()).mkdir("dotfiles"));
    QVERIFY(StoreRig::writeFile(name == "file" ? ini : other, bytes));
    if (name == "symbolic link")
        QVERIFY(QFile::link(other, ini));
    else if (name == "hard link")
        QVERIFY(::link(QFile::encodeName(other).constData(), QFile::encodeName(ini).constData()) == 0);
    // What the plain file's bytes became, seen through a descriptor that outlives its name.
    QFile held(name == "file" ? ini : other);
    QVERIFY(held.open(QIODevice::ReadOnly));

    SettingsStore store(dir.filePath("Orvanta1_0/Orvanta1_0.db"));
    QCOMPARE(store.importEarlierSettings(ini), SettingsStore::Import::Imported);
    QCOMPARE(store.lastErased(), erased);
    QCOMPARE(storedText(store, "CabinetNames", "Cabinet1Name"), QStringLiteral("Home"));
    // The file held two values, the cabinet name and the access code, and both were taken.
    QCOMPARE(store.readAll().size(), 2);
    // QFileInfo::exists follows links and reports false for a dangling one, so isSymLink is
    // checked as well, to show that the link itself is gone.
    QVERIFY(!QFileInfo(ini).exists() && !QFileInfo(ini).isSymLink());
    if (name == "file") {
        // A plain file is overwritten with zeros of the same length before its name goes away.
        QCOMPARE(held.readAll(), QByteArray(bytes.size(), '\0'));
    } else {
        // Through a link only the name is removed, and the file it points at keeps every byte.
        QCOMPARE(held.readAll(), bytes);
        QCOMPARE(StoreRig::readFile(other), bytes);
    }
    // The link's target is reported only when a symbolic link was removed; otherwise it is empty.
    QCOMPARE(store.erasedLinkTarget(), name == "symbolic link" ? other : QString());
}

void TestStore::eraseLeftUnfinishedIsFinishedAtTheNextStart()
{
    // A start ended after the import's commit, before the file was erased.
    QTemporaryDir dir;
    const QString ini = dir.filePath("Orvanta1_0.ini");
    const QString path = dir.filePath("Orvanta1_0/Orvanta1_0.db");
    {
        SettingsStore store(path);
        // Writing the cabinet name together with the pending marker, which holds the INI file's
        // path, in one transaction sets up the state an import leaves after its commit.
        SettingsStore::Transaction transaction(store);
        store.saveSetting("CabinetNames", "Cabinet1Name", "Home");
        store.save(Layout::earlierSettingsPending(), ini);
        QVERIFY(transaction.commit());
    }
    QVERIFY(StoreRig::writeFile(ini, "[CabinetNames]\nCabinet1Name=Home\n"));

    SettingsStore store(path);
    // Nothing is imported again, but the pending erase is finished: the file goes.
    QCOMPARE(store.importEarlierSettings(ini), SettingsStore::Import::Nothing);
    QVERIFY(!QFileInfo::exists(ini));
    // Two values were committed and one remains, so finishing the erase also cleared the pending
    // marker.
    QCOMPARE(store.readAll().size(), 1);
    QCOMPARE(storedText(store, "CabinetNames", "Cabinet1Name"), QStringLiteral("Home"));
    // A file put there later, with the store no longer empty, is someone's own and stays.
    QVERIFY(StoreRig::writeFile(ini, "[CabinetNames]\nCabinet1Name=Other\n"));
    // Through a fresh store with no marker left, the new file is not erased.
    QCOMPARE(SettingsStore(path).importEarlierSettings(ini), SettingsStore::Import::Nothing);
    QVERIFY(QFileInfo::exists(ini));
}

void TestStore::markSettingsSavedWritesTheSignature()
{
    StoreRig rig;
    QVERIFY(rig.store->markSettingsSaved());
    // markSettingsSaved stores the text "SettingsSaved" under the "Signature" key of the "Startup"
    // section.
    QCOMPARE(rig.onDisk("Startup", "Signature"), QString("SettingsSaved"));
}

void TestStore::storedValuesReadAsTheirForm_data()
{
    QTest::addColumn<QString>("key");    // of "Startup" or "CabinetSettings"
    QTest::addColumn<QString>("stored"); // "<missing>" for no key
    QTest::addColumn<QString>("reading");
    QTest::addColumn<double>("number"); // NaN for none
    const double none = qQNaN();
    // A position is a plain decimal, fractions included; an exponent, text or a number as large as
    // 32212254000 reads as empty with no number.
    QTest::newRow("position") << "WinPosX"
                              << "1500"
                              << "1500" << 1500.0;
    QTest::newRow("position with half a twip") << "WinPosY"
                                               << "1282.5"
                                               << "1282.5" << 1282.5;
    QTest::newRow("position beyond any screen") << "WinPosX"
                                                << "32212254000"
                                                << "" << none;
    QTest::newRow("position that is no number") << "WinPosX"
                                                << "left"
                                                << "" << none;
    QTest::newRow("position with an exponent") << "WinPosX"
                                               << "1e3"
                                               << "" << none;
    QTest::newRow("position missing") << "WinPosY"
                                      << "<missing>"
                                      << "" << none;
    QTest::newRow("default cabinet") << "DefaultCabinet"
                                     << "2"
                                     << "2" << 2.0;
    // A whole number is accepted even outside the cabinets' range; 1.5 and 2147483648, one past
    // the largest int, are not.
    QTest::newRow("default cabinet out of the cabinets' range") << "DefaultCabinet"
                                                                << "-1"
                                                                << "-1" << -1.0;
    QTest::newRow("default cabinet not whole") << "DefaultCabinet"
                                               << "1.5"
                                               << "" << none;
    QTest::newRow("default cabinet beyond an int") << "DefaultCabinet"
                                                   << "2147483648"
                                                   << "" << none;
    QTest::newRow("default cabinet empty") << "DefaultCabinet"
                                           << ""
                                           << "" << none;
    QTest::newRow("confirm backup missing") << "PromptBackupOnExit"
                                            << "<missing>"
                                            << "1" << 1.0;
    QTest::newRow("confirm backup off") << "PromptBackupOnExit"
                                        << "0"
                                        << "0" << 0.0;
    // A confirm setting that is missing or not a number reads as its default "1", while -1 is kept
    // as stored.
    QTest::newRow("confirm backup no number") << "PromptBackupOnExit"
                                              << "yes"
                                              << "1" << 1.0;
    QTest::newRow("confirm backup -1") << "PromptBackupOnExit"
                                       << "-1"
                                       << "-1" << -1.0;
    // The save-position setting defaults to "0" and keeps a third state, 2, as stored.
    QTest::newRow("save position missing") << "SaveWinPosOnExit"
                                           << "<missing>"
                                           << "0" << 0.0;
    QTest::newRow("save position grayed") << "SaveWinPosOnExit"
                                          << "2"
                                          << "2" << 2.0;
    // Text is returned untrimmed and never gives a number.
    QTest::newRow("text as stored") << "BackupPath"
                                    << " /home/user/My Backups "
                                    << " /home/user/My Backups " << none;
}

void TestStore::storedValuesReadAsTheirForm()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, reading);
    QFETCH(double, number);
    const QList<Setting> table{Layout::winPosX(),          Layout::winPosY(),
                               Layout::defaultCabinet(),   Layout::promptBackupOnExit(),
                               Layout::saveWinPosOnExit(), Layout::backupPath()};
    // Each row names its setting by key alone, so the key must be found in this table.
    const auto setting = std::find_if(table.begin(), table.end(), [&key](const Setting& s) { return s.key == key; });
    QVERIFY(setting != table.end());
    StoreRig rig;
    if (stored != "<missing>")
        rig.put(setting->section, setting->key, stored);
    // A reopen makes the reading come from the file, not from what this store object wrote.
    rig.reopen();
    QCOMPARE(rig.store->read(*setting), reading);
    const std::optional<double> read = rig.store->readSections({setting->section}).number(*setting);
    // NaN never compares equal to itself, so the rows use it only to mark "no number" and check
    // whether a value was read.
    QCOMPARE(read.has_value(), !qIsNaN(number));
    if (read)
        QCOMPARE(*read, number);
}

void TestStore::sectionsAreReadInOnePass()
{
    StoreRig rig;
    rig.put("Cabinet1Shelves", "Shelf3Name", "Three");
    rig.put("Cabinet1Shelf3Locations", "Cabinet1Shelf3Location2Title", "");
    rig.put("Cabinet2Shelves", "Shelf3Name", "Elsewhere");
    // Reads are counted from this point, after the puts, so only the reads below are counted.
    rig.countReads();
    const int before = rig.reads();
    const StoreValues values = rig.store->readSections({"Cabinet1Shelves", "Cabinet1Shelf3Locations", "Nothing"});
    // Three sections, one of them stored nowhere, cost exactly one read.
    QCOMPARE(rig.reads(), before + 1);
    QCOMPARE(values.value("Cabinet1Shelves", "Shelf3Name"), std::optional<QString>("Three"));
    // Stored empty is not missing.
    QCOMPARE(values.value("Cabinet1Shelf3Locations", "Cabinet1Shelf3Location2Title"), std::optional<QString>(""));
    QCOMPARE(values.value("Cabinet1Shelves", "Shelf4Name"), std::nullopt);
    QCOMPARE(values.value("Cabinet2Shelves", "Shelf3Name"), std::nullopt); // a section not asked for
}

ORVANTA_TEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
