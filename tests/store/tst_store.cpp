#include "TestRig.h"

#include "store/StoreKeys.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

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
    void oneTurnOfWritesReachesTheDiskBeforeTheNextEvent();
    void fileIsReadableByItsOwnerOnly();
    void unwritableStoreIsReportedOnceAndKeepsTheChanges();
    void damagedFileIsKeptAsideBeforeAnythingIsWritten();
    void markSettingsSavedWritesTheSignature();
};

void TestStore::emptyStoreReadsDefaultsAndCreatesNothing()
{
    TestRig rig;
    QCOMPARE(rig.store->GetSetting("Startup", "AuthorizedUserID"), QString());
    QCOMPARE(rig.store->GetSetting("Startup", "PromptBackupOnExit", "1"), QString("1"));
    QCOMPARE(rig.store->GetSetting("Cabinet2Shelves", "Shelf16Name", "..."), QString("..."));
    QCoreApplication::processEvents();
    QVERIFY(!QFile::exists(rig.storePath));
    QCOMPARE(rig.store->openState(), SettingsStore::OpenState::Ok);
}

void TestStore::keyNames_data()
{
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first cabinet's name") << StoreKeys::cabinetNameKey(0) << "Cabinet1Name";
    QTest::newRow("third cabinet's name carries 3") << StoreKeys::cabinetNameKey(2) << "Cabinet3Name";
    QTest::newRow("third cabinet's sections carry 2") << StoreKeys::shelvesSection(2) << "Cabinet2Shelves";
    QTest::newRow("cabinet section") << StoreKeys::cabinetSection(1) << "Cabinet1";
    QTest::newRow("shelf 16 name") << StoreKeys::shelfNameKey(16) << "Shelf16Name";
    QTest::newRow("locations section") << StoreKeys::locationsSection(0, 3) << "Cabinet0Shelf3Locations";
    QTest::newRow("location 7 path") << StoreKeys::locationPathKey(0, 3, 7) << "Cabinet0Shelf3Location7Path";
    QTest::newRow("last path of all") << StoreKeys::locationPathKey(2, 16, 16) << "Cabinet2Shelf16Location16Path";
    QTest::newRow("last title of all") << StoreKeys::locationTitleKey(2, 16, 16) << "Cabinet2Shelf16Location16Title";
}

void TestStore::keyNames()
{
    QFETCH(QString, built);
    QFETCH(QString, expected);
    QCOMPARE(built, expected);
}

void TestStore::valuesRoundTripThroughTheFile_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("blanks inside") << "My Work Folders";
    QTest::newRow("leading and trailing blanks") << "  padded  ";
    QTest::newRow("only blanks") << "   ";
    QTest::newRow("backslashes") << "C:\\Data\\Projects\\";
    QTest::newRow("quotes") << "say \"hi\" and 'bye'";
    QTest::newRow("comma looks like a list") << "one, two";
    QTest::newRow("equals and semicolon") << "a=b; c";
    QTest::newRow("brackets") << "[Startup]";
    QTest::newRow("at sign first") << "@Variant(0)";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Übersicht – Ordner ✓ 日本");
    QTest::newRow("upper Latin-1 half") << QString::fromLatin1("\x82\xc8\xfe\x80 \x9f");
    QTest::newRow("CR LF") << "line\r\nnext";
    QTest::newRow("placeholder") << "...";
    QTest::newRow("path with blanks") << "/home/user/My Documents/Tax 2026";
}

void TestStore::valuesRoundTripThroughTheFile()
{
    QFETCH(QString, value);
    TestRig rig;
    rig.put("Cabinet0Shelves", "Shelf1Name", value);
    QCOMPARE(rig.onDisk("Cabinet0Shelves", "Shelf1Name"), value);
    rig.reopen();
    QCOMPARE(rig.store->GetSetting("Cabinet0Shelves", "Shelf1Name"), value);
}

void TestStore::emptyValueIsNotAMissingKey()
{
    TestRig rig;
    rig.put("Startup", "BackupPath", "");
    QCOMPARE(rig.store->GetSetting("Startup", "BackupPath", "/opt/orvanta"), QString());
    QCOMPARE(rig.onDisk("Startup", "BackupPath"), QString());
}

void TestStore::deletingASectionLeavesTheOthers()
{
    TestRig rig;
    rig.put("Cabinet1Shelves", "Shelf2Name", "Keep?");
    rig.put("Cabinet1Shelves", "Temp", "");
    rig.put("Cabinet0Shelves", "Shelf2Name", "Kept");
    QVERIFY(rig.store->DeleteSetting("Cabinet1Shelves"));
    rig.store->flush();
    QVERIFY(!rig.sectionOnDisk("Cabinet1Shelves"));
    QCOMPARE(rig.store->GetSetting("Cabinet1Shelves", "Shelf2Name", "..."), QString("..."));
    QCOMPARE(rig.onDisk("Cabinet0Shelves", "Shelf2Name"), QString("Kept"));
}

void TestStore::deletingTheSubtreeReadsAsDefaults()
{
    TestRig rig;
    rig.put("Startup", "AuthorizedUserID", "hash");
    rig.put("CabinetNames", "Cabinet3Name", "Archive");
    rig.put("Cabinet2Shelf16Locations", "Cabinet2Shelf16Location16Path", "/srv");
    QVERIFY(rig.store->DeleteSetting());
    rig.store->flush();
    QCOMPARE(rig.store->GetSetting("Startup", "AuthorizedUserID"), QString());
    QCOMPARE(rig.store->GetSetting("CabinetNames", "Cabinet3Name"), QString());
    QCOMPARE(rig.onDisk("Startup", "AuthorizedUserID"), QString("<missing>"));
    QCOMPARE(rig.onDisk("Cabinet2Shelf16Locations", "Cabinet2Shelf16Location16Path"), QString("<missing>"));
}

void TestStore::oneTurnOfWritesReachesTheDiskBeforeTheNextEvent()
{
    TestRig rig;
    for (int l = 1; l <= 16; ++l)
        rig.store->SaveSetting("Cabinet0Shelf1Locations", StoreKeys::locationTitleKey(0, 1, l), QString::number(l));
    QVERIFY(!rig.fileText().contains("Title")); // nothing written in the middle of the action
    QCoreApplication::processEvents();
    QCOMPARE(rig.onDisk("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location16Title"), QString("16"));
    QCOMPARE(rig.onDisk("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location1Title"), QString("1"));
}

void TestStore::fileIsReadableByItsOwnerOnly()
{
    TestRig rig;
    rig.store->SaveSetting("Startup", "AuthorizedUserID", "secret-hash");
    QCoreApplication::processEvents(); // as in the program: written at the end of the turn
    QCOMPARE(rig.onDisk("Startup", "AuthorizedUserID"), QStringLiteral("secret-hash"));
    QCOMPARE(QFileInfo(rig.storePath).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestStore::unwritableStoreIsReportedOnceAndKeepsTheChanges()
{
    QTemporaryDir dir;
    // Root may write anywhere, but nobody can make a folder under a regular file.
    const QString blocker = dir.filePath("config");
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString path = blocker + "/Orvanta1_0.ini";
    SettingsStore store(path);
    QSignalSpy failures(&store, &SettingsStore::writeFailed);

    store.SaveSetting("CabinetNames", "Cabinet1Name", "Home");
    QVERIFY(!store.flush());
    store.SaveSetting("CabinetNames", "Cabinet2Name", "Work");
    QVERIFY(!store.flush());
    QCOMPARE(failures.count(), 1);
    QVERIFY(failures.at(0).at(0).toString().contains(path));
    QCOMPARE(store.GetSetting("CabinetNames", "Cabinet1Name"), QString("Home"));

    // Once the folder can be made, what was kept reaches the disk.
    QVERIFY(QFile::remove(blocker));
    QVERIFY(store.flush());
    QFile onDisk(path);
    QVERIFY(onDisk.open(QIODevice::ReadOnly));
    const QByteArray text = onDisk.readAll();
    QVERIFY2(text.contains("Cabinet1Name=Home") && text.contains("Cabinet2Name=Work"), text.constData());
}

void TestStore::damagedFileIsKeptAsideBeforeAnythingIsWritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Orvanta1_0.ini");
    const QByteArray damaged = "[Startup\nAuthorizedUserID=abc\n[CabinetNames]\nCabinet1Name=Home\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    SettingsStore store(path);
    QCOMPARE(store.openState(), SettingsStore::OpenState::Damaged);
    QVERIFY(store.damagedCopyPath().startsWith(path + ".damaged-"));
    QFile copy(store.damagedCopyPath());
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), damaged);
    QCOMPARE(store.GetSetting("CabinetNames", "Cabinet1Name"), QString("Home"));
}

void TestStore::markSettingsSavedWritesTheSignature()
{
    TestRig rig;
    MarkSettingsSaved(*rig.store);
    QCoreApplication::processEvents();
    QCOMPARE(rig.onDisk("Startup", "Signature"), QString("SettingsSaved"));
}

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
