// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreRig.h"
#include "TestMain.h"

#include "store/DamagedStore.h"
#include "store/SyncedFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The pieces the store is made of, each on real files in a temporary folder: the file utility, the
// keeping of a damaged file and its salvage, and transactions within transactions.
class TestStorePieces : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void uniqueNameNeverTakesOneInUse();
    void syncedWriteMakesANewFileForTheOwnerAlone();
    void syncedReplacePutsTheBytesInPlaceWithoutFollowingALink();
    void damagedStoreIsKeptWithItsLog();
    void salvageKeepsNoValueOfAKeyFoundWithTwo();
    void nestedTransactionsReachTheDiskTogether();
    void failureInsideANestedTransactionStoresNothing();
};

namespace {

mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A store of its own holding these values, as its file's bytes.
QByteArray storeBytes(const QList<std::pair<QString, QString>>& values)
{
    StoreRig rig;
    for (const auto& [key, value] : values)
        rig.put(QStringLiteral("Section"), key, value);
    rig.store.reset();
    return StoreRig::readFile(rig.storePath);
}

} // namespace

void TestStorePieces::uniqueNameNeverTakesOneInUse()
{
    QTemporaryDir dir;
    const QString start = dir.filePath(QStringLiteral("store.db.copy-"));
    const QDateTime moment(QDate(2024, 5, 6), QTime(7, 8, 9));
    const QString first = SyncedFile::uniqueName(start, {}, moment);
    QCOMPARE(first, start + QStringLiteral("20240506-070809"));
    // Two copies in the same second.
    QVERIFY(StoreRig::writeFile(first, "x"));
    const QString second = SyncedFile::uniqueName(start, {}, moment);
    QCOMPARE(second, first + QStringLiteral("-2"));
    // A dangling link holds a name too: a copy moved there without replacing would fail.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), second));
    // So does a name's companion file.
    QVERIFY(StoreRig::writeFile(first + QStringLiteral("-3-wal"), "x"));
    QCOMPARE(SyncedFile::uniqueName(start, {QStringLiteral("-wal")}, moment), first + QStringLiteral("-4"));
    QCOMPARE(SyncedFile::uniqueName(start, {}, moment), first + QStringLiteral("-3"));
}

void TestStorePieces::syncedWriteMakesANewFileForTheOwnerAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file"));
    QVERIFY(SyncedFile::write(path, "bytes"));
    QCOMPARE(StoreRig::readFile(path), QByteArray("bytes"));
    QCOMPARE(modeOf(path), mode_t(0600));
    // Nothing that holds the name is written over or through.
    QVERIFY(!SyncedFile::write(path, "other"));
    QCOMPARE(StoreRig::readFile(path), QByteArray("bytes"));
    const QString link = dir.filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(path, link));
    QVERIFY(!SyncedFile::write(link, "other"));
    QVERIFY(!SyncedFile::copy(link, dir.filePath(QStringLiteral("copy"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("copy"))));
    QVERIFY(SyncedFile::copy(path, dir.filePath(QStringLiteral("copy"))));
    QCOMPARE(StoreRig::readFile(dir.filePath(QStringLiteral("copy"))), QByteArray("bytes"));
    QCOMPARE(StoreRig::readFile(path), QByteArray("bytes"));
}

void TestStorePieces::syncedReplacePutsTheBytesInPlaceWithoutFollowingALink()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    QVERIFY(StoreRig::writeFile(target, "theirs"));
    QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                                              QFileDevice::ReadGroup));
    const QString path = dir.filePath(QStringLiteral("backup"));
    QVERIFY(QFile::link(target, path));
    QVERIFY(SyncedFile::replace(path, "ours"));
    QCOMPARE(StoreRig::readFile(target), QByteArray("theirs"));
    QCOMPARE(StoreRig::readFile(path), QByteArray("ours"));
    QCOMPARE(modeOf(path), mode_t(0600));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), 2); // no draft left
}

void TestStorePieces::damagedStoreIsKeptWithItsLog()
{
    StoreRig rig;
    rig.put(QStringLiteral("Section"), QStringLiteral("Key"), QStringLiteral("Value"));
    rig.store.reset();
    const QByteArray database = StoreRig::readFile(rig.storePath);
    QVERIFY(StoreRig::writeFile(rig.storePath + QStringLiteral("-wal"), "the log's bytes"));

    DamagedStore damaged(rig.storePath);
    const std::optional<QString> copy = damaged.keepAside(true, false, std::nullopt);
    QVERIFY(copy);
    QVERIFY(copy->startsWith(rig.storePath + QStringLiteral(".damaged-")));
    QCOMPARE(StoreRig::readFile(*copy), database);
    QCOMPARE(StoreRig::readFile(*copy + QStringLiteral("-wal")), QByteArray("the log's bytes"));
    QCOMPARE(modeOf(*copy + QStringLiteral("-wal")), mode_t(0600));
    QVERIFY(!QFile::exists(*copy + QStringLiteral(".journal")));
    QCOMPARE(QDir(rig.dir.path()).entryList({QStringLiteral("*.partial")}, QDir::Files), QStringList());
}

void TestStorePieces::salvageKeepsNoValueOfAKeyFoundWithTwo()
{
    // Two stores' table pages in one file whose header SQLite cannot read: every row is found on
    // its page alone, and nothing says which of two values of a key was stored last.
    const QByteArray first = storeBytes(
        {{QStringLiteral("Same"), QStringLiteral("v")}, {QStringLiteral("Differs"), QStringLiteral("first")}});
    const QByteArray second = storeBytes(
        {{QStringLiteral("Same"), QStringLiteral("v")}, {QStringLiteral("Differs"), QStringLiteral("second")}});
    const qsizetype page = qsizetype(4096);
    QCOMPARE(first.size(), 2 * page);
    QByteArray damaged = first + second.mid(page, page);
    damaged.replace(0, 16, QByteArray(16, '\0'));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("damaged.db"));
    QVERIFY(StoreRig::writeFile(path, damaged));

    const DamagedStore::Salvage salvaged = DamagedStore::salvage(path);
    QStringList kept;
    for (const StoreFile::Row& row : salvaged.kept)
        kept.append(QString::fromUtf8(row.section + '/' + row.key + '=' + row.value));
    QCOMPARE(kept, QStringList{QStringLiteral("Section/Same=v")});
    QCOMPARE(salvaged.lost, QSet<QString>{QStringLiteral("Section")});
}

void TestStorePieces::nestedTransactionsReachTheDiskTogether()
{
    StoreRig rig;
    rig.put(QStringLiteral("S"), QStringLiteral("Before"), QStringLiteral("1"));
    {
        SettingsStore::Transaction outer(*rig.store);
        QVERIFY(rig.store->saveSetting(QStringLiteral("S"), QStringLiteral("Outer"), QStringLiteral("2")));
        {
            SettingsStore::Transaction inner(*rig.store);
            QVERIFY(rig.store->saveSetting(QStringLiteral("S"), QStringLiteral("Inner"), QStringLiteral("3")));
            QVERIFY(inner.commit());
        }
        // The inner commit is part of the outer transaction: nothing of it is on the disk yet.
        QCOMPARE(rig.contents(), QStringLiteral("S/Before=1"));
        QVERIFY(outer.commit());
    }
    QCOMPARE(rig.contents(), QStringLiteral("S/Before=1\nS/Inner=3\nS/Outer=2"));
}

void TestStorePieces::failureInsideANestedTransactionStoresNothing()
{
    StoreRig rig;
    rig.put(QStringLiteral("S"), QStringLiteral("Before"), QStringLiteral("1"));
    {
        SettingsStore::Transaction outer(*rig.store);
        QVERIFY(rig.store->saveSetting(QStringLiteral("S"), QStringLiteral("Outer"), QStringLiteral("2")));
        {
            // Left without its commit, as a change that fails half way is.
            SettingsStore::Transaction inner(*rig.store);
            QVERIFY(rig.store->saveSetting(QStringLiteral("S"), QStringLiteral("Inner"), QStringLiteral("3")));
        }
        QVERIFY(!outer.commit());
    }
    QCOMPARE(rig.contents(), QStringLiteral("S/Before=1"));
    rig.reopen();
    QCOMPARE(rig.contents(), QStringLiteral("S/Before=1"));
}

ORVANTA_TEST_GUILESS_MAIN(TestStorePieces)
#include "tst_storepieces.moc"
