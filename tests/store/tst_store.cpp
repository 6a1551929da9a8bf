#include "StoreRig.h"

#include "store/Layout.h"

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
    void storedValuesReadAsTheirForm_data();
    void storedValuesReadAsTheirForm();
    void sectionsAreReadInOnePass();
};

void TestStore::emptyStoreReadsDefaultsAndCreatesNothing()
{
    StoreRig rig;
    QCOMPARE(rig.store->getSetting("Startup", "AuthorizedUserID"), QString());
    QCOMPARE(rig.store->getSetting("Startup", "PromptBackupOnExit", "1"), QString("1"));
    QCOMPARE(rig.store->getSetting("Cabinet2Shelves", "Shelf16Name", "..."), QString("..."));
    QCoreApplication::processEvents();
    QVERIFY(!QFile::exists(rig.storePath));
    QCOMPARE(rig.store->openState(), SettingsStore::OpenState::Ok);
}

void TestStore::keyNames_data()
{
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first cabinet's name") << Layout::cabinetName(0).key << "Cabinet1Name";
    QTest::newRow("cabinet names' section") << Layout::cabinetName(0).section << "CabinetNames";
    QTest::newRow("third cabinet's name carries 3") << Layout::cabinetName(2).key << "Cabinet3Name";
    QTest::newRow("third cabinet's sections carry 2") << Layout::shelvesSection(2) << "Cabinet2Shelves";
    QTest::newRow("cabinet section") << Layout::cabinetTemp(1).section << "Cabinet1";
    QTest::newRow("its Temp") << Layout::cabinetTemp(1).key << "Temp";
    QTest::newRow("shelf 16 name") << Layout::shelfName(2, 16).key << "Shelf16Name";
    QTest::newRow("shelf 16 name's section") << Layout::shelfName(2, 16).section << "Cabinet2Shelves";
    QTest::newRow("locations section") << Layout::locationsSection(0, 3) << "Cabinet0Shelf3Locations";
    QTest::newRow("location 7 path") << Layout::locationPath(0, 3, 7).key << "Cabinet0Shelf3Location7Path";
    QTest::newRow("location 7 path's section") << Layout::locationPath(0, 3, 7).section
                                               << "Cabinet0Shelf3Locations";
    QTest::newRow("last path of all") << Layout::locationPath(2, 16, 16).key << "Cabinet2Shelf16Location16Path";
    QTest::newRow("last title of all") << Layout::locationTitle(2, 16, 16).key << "Cabinet2Shelf16Location16Title";
    QTest::newRow("the change marker") << Layout::signature().key << "Signature";
    QTest::newRow("the default cabinet") << Layout::defaultCabinet().section + "/" + Layout::defaultCabinet().key
                                         << "CabinetSettings/DefaultCabinet";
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
    StoreRig rig;
    rig.put("Cabinet0Shelves", "Shelf1Name", value);
    QCOMPARE(rig.onDisk("Cabinet0Shelves", "Shelf1Name"), value);
    rig.reopen();
    QCOMPARE(rig.store->getSetting("Cabinet0Shelves", "Shelf1Name"), value);
}

void TestStore::emptyValueIsNotAMissingKey()
{
    StoreRig rig;
    rig.put("Startup", "BackupPath", "");
    QCOMPARE(rig.store->getSetting("Startup", "BackupPath", "/opt/orvanta"), QString());
    QCOMPARE(rig.onDisk("Startup", "BackupPath"), QString());
}

void TestStore::deletingASectionLeavesTheOthers()
{
    StoreRig rig;
    rig.put("Cabinet1Shelves", "Shelf2Name", "Keep?");
    rig.put("Cabinet1Shelves", "Temp", "");
    rig.put("Cabinet0Shelves", "Shelf2Name", "Kept");
    QVERIFY(rig.store->deleteSetting("Cabinet1Shelves"));
    rig.store->flush();
    QVERIFY(!rig.sectionOnDisk("Cabinet1Shelves"));
    QCOMPARE(rig.store->getSetting("Cabinet1Shelves", "Shelf2Name", "..."), QString("..."));
    QCOMPARE(rig.onDisk("Cabinet0Shelves", "Shelf2Name"), QString("Kept"));
}

void TestStore::deletingTheSubtreeReadsAsDefaults()
{
    StoreRig rig;
    rig.put("Startup", "AuthorizedUserID", "hash");
    rig.put("CabinetNames", "Cabinet3Name", "Archive");
    rig.put("Cabinet2Shelf16Locations", "Cabinet2Shelf16Location16Path", "/srv");
    QVERIFY(rig.store->deleteAll());
    rig.store->flush();
    QCOMPARE(rig.store->getSetting("Startup", "AuthorizedUserID"), QString());
    QCOMPARE(rig.store->getSetting("CabinetNames", "Cabinet3Name"), QString());
    QCOMPARE(rig.onDisk("Startup", "AuthorizedUserID"), QString("<missing>"));
    QCOMPARE(rig.onDisk("Cabinet2Shelf16Locations", "Cabinet2Shelf16Location16Path"), QString("<missing>"));
}

void TestStore::oneTurnOfWritesReachesTheDiskBeforeTheNextEvent()
{
    StoreRig rig;
    for (int l = 1; l <= 16; ++l)
        rig.store->saveSetting("Cabinet0Shelf1Locations", Layout::locationTitle(0, 1, l).key, QString::number(l));
    QVERIFY(!rig.fileBytes().contains("Title")); // nothing written in the middle of the action
    QCoreApplication::processEvents();
    QCOMPARE(rig.onDisk("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location16Title"), QString("16"));
    QCOMPARE(rig.onDisk("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location1Title"), QString("1"));
}

void TestStore::fileIsReadableByItsOwnerOnly()
{
    StoreRig rig;
    rig.store->saveSetting("Startup", "AuthorizedUserID", "secret-hash");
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

    store.saveSetting("CabinetNames", "Cabinet1Name", "Home");
    QVERIFY(!store.flush());
    store.saveSetting("CabinetNames", "Cabinet2Name", "Work");
    QVERIFY(!store.flush());
    QCOMPARE(failures.count(), 1);
    QVERIFY(failures.at(0).at(0).toString().contains(path));
    QCOMPARE(store.getSetting("CabinetNames", "Cabinet1Name"), QString("Home"));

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
    QCOMPARE(store.getSetting("CabinetNames", "Cabinet1Name"), QString("Home"));
}

void TestStore::markSettingsSavedWritesTheSignature()
{
    StoreRig rig;
    rig.store->markSettingsSaved();
    QCoreApplication::processEvents();
    QCOMPARE(rig.onDisk("Startup", "Signature"), QString("SettingsSaved"));
}

void TestStore::storedValuesReadAsTheirForm_data()
{
    QTest::addColumn<QString>("key");    // of "Startup" or "CabinetSettings"
    QTest::addColumn<QString>("stored"); // "<missing>" for no key
    QTest::addColumn<QString>("reading");
    QTest::addColumn<double>("number"); // NaN for none
    const double none = qQNaN();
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
    QTest::newRow("confirm backup no number") << "PromptBackupOnExit"
                                              << "yes"
                                              << "1" << 1.0;
    QTest::newRow("confirm backup -1") << "PromptBackupOnExit"
                                       << "-1"
                                       << "-1" << -1.0;
    QTest::newRow("save position missing") << "SaveWinPosOnExit"
                                           << "<missing>"
                                           << "0" << 0.0;
    QTest::newRow("save position grayed") << "SaveWinPosOnExit"
                                          << "2"
                                          << "2" << 2.0;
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
    const QList<Setting> table{Layout::winPosX(),           Layout::winPosY(),          Layout::defaultCabinet(),
                               Layout::promptBackupOnExit(), Layout::saveWinPosOnExit(), Layout::backupPath()};
    const auto setting = std::find_if(table.begin(), table.end(), [&key](const Setting& s) { return s.key == key; });
    QVERIFY(setting != table.end());
    StoreRig rig;
    if (stored != "<missing>")
        rig.put(setting->section, setting->key, stored);
    rig.reopen();
    QCOMPARE(rig.store->read(*setting), reading);
    const std::optional<double> read = rig.store->readSections({setting->section}).number(*setting);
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
    rig.reopen();
    const int before = rig.store->readCount();
    const StoreValues values = rig.store->readSections({"Cabinet1Shelves", "Cabinet1Shelf3Locations", "Nothing"});
    QCOMPARE(rig.store->readCount(), before + 1);
    QCOMPARE(values.value("Cabinet1Shelves", "Shelf3Name"), std::optional<QString>("Three"));
    // Stored empty is not missing.
    QCOMPARE(values.value("Cabinet1Shelf3Locations", "Cabinet1Shelf3Location2Title"), std::optional<QString>(""));
    QCOMPARE(values.value("Cabinet1Shelves", "Shelf4Name"), std::nullopt);
    QCOMPARE(values.value("Cabinet2Shelves", "Shelf3Name"), std::nullopt); // a section not asked for
}

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
