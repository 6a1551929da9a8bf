// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreRig.h"
#include "TestMain.h"

#include "store/DamagedStore.h"
#include "store/LeftoverSweep.h"
#include "store/RowChecksum.h"
#include "store/SyncedFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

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
    void storeOthersMayReadThatCannotBeNarrowedIsNotUsed_data();
    void storeOthersMayReadThatCannotBeNarrowedIsNotUsed();
    void settingsFileWhoseBytesCannotBeOverwrittenKeepsItsName();
    void sweepRemovesLeftoversAndKeepsNamesNearTheirShape_data();
    void sweepRemovesLeftoversAndKeepsNamesNearTheirShape();
    void rowChecksumIsKnownAndCoversEveryByte_data();
    void rowChecksumIsKnownAndCoversEveryByte();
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

// Makes a file or folder immutable, or lets it change again: not even its owner may change its
// mode then, root included. Why it could not, or empty.
QString setImmutable(const QString& path, bool immutable)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(strerror(errno));
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    const QString why = done ? QString() : QString::fromLocal8Bit(strerror(errno));
    ::close(fd);
    return why;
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
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2); // no draft left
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
    QCOMPARE(QDir(rig.dir.path()).entryList({QStringLiteral("*orvanta-draft*")}, QDir::Files | QDir::Hidden),
             QStringList());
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

void TestStorePieces::storeOthersMayReadThatCannotBeNarrowedIsNotUsed_data()
{
    QTest::addColumn<QString>("part"); // which of the two others may read: "file" or "folder"
    QTest::addColumn<QString>("why");
    QTest::newRow("the file") << "file"
                              << "%1 could not be made its owner's alone: Operation not permitted.";
    QTest::newRow("its folder") << "folder"
                                << "Its folder could not be made its owner's alone: Operation not permitted.";
}

// The store holds the access code's hash: one that others may read, and whose mode cannot be
// changed, is reported and left as it is rather than used as it stands.
void TestStorePieces::storeOthersMayReadThatCannotBeNarrowedIsNotUsed()
{
    QFETCH(QString, part);
    QFETCH(QString, why);
    StoreRig rig;
    rig.put(QStringLiteral("Section"), QStringLiteral("Key"), QStringLiteral("Value"));
    rig.store.reset();
    const QString path = part == QLatin1String("file") ? rig.storePath : QFileInfo(rig.storePath).absolutePath();
    const mode_t loose = part == QLatin1String("file") ? 0644 : 0755;
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), loose), 0);
    if (const QString refused = setImmutable(path, true); !refused.isEmpty())
        QSKIP(qPrintable(QStringLiteral("No file here can be made immutable: ") + refused));
    const QByteArray bytes = StoreRig::readFile(rig.storePath);

    QString damage;
    SettingsStore::OpenState state = SettingsStore::OpenState::Ok;
    {
        SettingsStore store(rig.storePath);
        state = store.openState();
        damage = store.damage();
    }
    QCOMPARE(setImmutable(path, false), QString());
    QCOMPARE(state, SettingsStore::OpenState::CannotCheck);
    QCOMPARE(damage, why.replace(QStringLiteral("%1"), rig.storePath));
    QCOMPARE(modeOf(path), loose);
    QCOMPARE(StoreRig::readFile(rig.storePath), bytes);
}

// Taking over the earlier settings file ends with its bytes overwritten and its name removed. When
// the zeros cannot be written (here past the file size a process may write), the name stays for
// the next start, the caller hears why, and the next start finishes the erase.
void TestStorePieces::settingsFileWhoseBytesCannotBeOverwrittenKeepsItsName()
{
    StoreRig rig;
    const QString ini = rig.dir.filePath(QStringLiteral("Orvanta1_0.ini"));
    QVERIFY(StoreRig::writeFile(ini, QByteArray(200000, 'x')));
    rig.put(Layout::earlierSettingsPending().section, Layout::earlierSettingsPending().key, ini);
    rig.store.reset();

    {
        SettingsStore store(rig.storePath);
        rlimit limit{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlimit earlier = limit;
        limit.rlim_cur = 100000;
        const auto signal = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        const SettingsStore::Import import = store.importEarlierSettings(ini);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &earlier), 0);
        std::signal(SIGXFSZ, signal);
        QCOMPARE(import, SettingsStore::Import::Nothing);
        QCOMPARE(store.lastErased(), SettingsStore::Erased::Failed);
        QCOMPARE(store.lastError(), QStringLiteral("Orvanta could not erase the settings file it has taken over\n%1\n\n"
                                                   "Its contents could not be overwritten: File too large.\n\n"
                                                   "It tries again at its next start.")
                                        .arg(ini));
    }
    QVERIFY(QFileInfo::exists(ini));
    QCOMPARE(rig.onDisk(Layout::earlierSettingsPending().section, Layout::earlierSettingsPending().key), ini);

    SettingsStore next(rig.storePath);
    QCOMPARE(next.importEarlierSettings(ini), SettingsStore::Import::Nothing);
    QCOMPARE(next.lastErased(), SettingsStore::Erased::Zeroed);
    QVERIFY(!QFileInfo::exists(ini));
    QCOMPARE(rig.onDisk(Layout::earlierSettingsPending().section, Layout::earlierSettingsPending().key),
             QStringLiteral("<missing>"));
}

void TestStorePieces::sweepRemovesLeftoversAndKeepsNamesNearTheirShape_data()
{
    // Names beside the store Orvanta1_0.db; one ending in "/" is a folder, one in "!" an empty file,
    // "name>target" a link to the target.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("left");
    const QString store = QStringLiteral("Orvanta1_0.db");
    const QString restore = store + QStringLiteral(".before-restore-20240102-030405");
    const QString damaged = store + QStringLiteral(".damaged-20240102-030405");
    // A draft's name: a dot, the name of the file it becomes, the mark and eight letters or digits.
    const auto draft = [](const QString& of) { return "." + of + ".orvanta-draft-Ab3dE6g8"; };
    QTest::newRow("the store's draft, with what SQLite keeps beside it")
        << QStringList{draft(store), draft(store) + "-journal", draft(store) + "-wal", draft(store) + "-shm"}
        << QStringList{};
    QTest::newRow("copies cut off under their draft's name")
        << QStringList{draft(restore), draft(restore) + "-journal", draft(damaged), draft(damaged + "-wal"),
                       draft(damaged + ".journal")}
        << QStringList{};
    QTest::newRow("a copy before a restore cut off under its own name")
        << QStringList{restore + "!", restore + "-journal"} << QStringList{};
    const QStringList whole{restore, restore + "-journal", damaged, damaged + "-wal", damaged + ".journal"};
    QTest::newRow("whole copies, the journal beside one not of a copy cut off") << whole << whole;
    // What earlier drafts were named is a name a user may give a file: it stays.
    const QStringList earlier{
        store + ".new",       store + ".new-journal",    restore + ".partial",     restore + ".partial-journal",
        damaged + ".partial", "Quelms1_0Bkp.reg.AbC123", "Quelms1_0Bkp.reg.weekly"};
    QTest::newRow("names of the shapes drafts once had") << earlier << earlier;
    const QStringList near{draft(store).chopped(1),
                           draft(store) + "9",
                           draft(store) + ".txt",
                           draft(store) + "-journal.txt",
                           draft(store) + "-log",
                           draft(store).mid(1),
                           ".Other.db.orvanta-draft-Ab3dE6g8",
                           ".orvanta1_0.db.orvanta-draft-Ab3dE6g8",
                           "." + store + ".orvanta-draft-Ab3dE6g_",
                           "." + store + ".orvanta-Draft-Ab3dE6g8",
                           "." + store + "orvanta-draft-Ab3dE6g8x"};
    QTest::newRow("the user's files named near a draft's shape") << near << near;
    QTest::newRow("a folder named as a draft") << QStringList{draft(store) + "/"} << QStringList{draft(store)};
    QTest::newRow("a link named as a draft, and its target")
        << QStringList{"target", draft(store) + ">target"} << QStringList{draft(store), "target"};
}

void TestStorePieces::sweepRemovesLeftoversAndKeepsNamesNearTheirShape()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, left);
    QTemporaryDir dir;
    for (QString name : names) {
        if (name.endsWith(QLatin1Char('/')))
            QVERIFY(QDir(dir.path()).mkdir(name.chopped(1)));
        else if (const qsizetype arrow = name.indexOf(QLatin1Char('>')); arrow > 0)
            QVERIFY(QFile::link(dir.filePath(name.mid(arrow + 1)), dir.filePath(name.left(arrow))));
        else if (name.endsWith(QLatin1Char('!')))
            QVERIFY(StoreRig::writeFile(dir.filePath(name.chopped(1)), QByteArray()));
        else
            QVERIFY(StoreRig::writeFile(dir.filePath(name), "the user's bytes"));
    }
    LeftoverSweep::clear(dir.filePath(QStringLiteral("Orvanta1_0.db")));
    left.sort();
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
        left);
}

void TestStorePieces::rowChecksumIsKnownAndCoversEveryByte_data()
{
    // Each checksum as an independent BLAKE2b (16 bytes, no key) of section, zero, key, zero,
    // value gives it; each row beyond the first changes one byte of it, or moves one across a zero.
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("checksum");
    QTest::newRow("a row") << "Section"
                           << "Key"
                           << "Value" << QByteArray("a5996cc6cdf087b4abc522300f58f517");
    QTest::newRow("a byte of the section") << "Sectioo"
                                           << "Key"
                                           << "Value" << QByteArray("eb11feeb0fe38eed6560a6365a01ed1e");
    QTest::newRow("a byte of the key") << "Section"
                                       << "Kez"
                                       << "Value" << QByteArray("3456eccf9683f3a4af8f4621336c4f5d");
    QTest::newRow("a byte of the value") << "Section"
                                         << "Key"
                                         << "Valuf" << QByteArray("565df8338d945cc63043c1d9d649b9c9");
    QTest::newRow("a byte from the value to the key") << "Section"
                                                      << "KeyV"
                                                      << "alue" << QByteArray("142713b79d4410fdba90f46ffca397c3");
    QTest::newRow("a byte from the key to the section") << "SectionK"
                                                        << "ey"
                                                        << "Value" << QByteArray("e41cff1a14baabeb09dbd37e2d26f0ba");
    QTest::newRow("an empty value") << "Section"
                                    << "Key"
                                    << "" << QByteArray("6407d979dda16a4f06a60d984919c007");
    QTest::newRow("all empty") << ""
                               << ""
                               << "" << QByteArray("71d0aacb690b61280d0c97c6b6a66664");
    QTest::newRow("beyond ASCII, as UTF-8") << QStringLiteral("Cabinet\u00e9") << "K" << QStringLiteral("\u00e9\u20ac")
                                            << QByteArray("f02be8dfa725425d4fc37a6e9e02cc6d");
}

void TestStorePieces::rowChecksumIsKnownAndCoversEveryByte()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, checksum);
    QVERIFY(sodium_init() >= 0);
    QCOMPARE(RowChecksum::of(section.toUtf8(), key.toUtf8(), value.toUtf8()).toHex(), checksum);
    // The store writes the same checksum with the row.
    if (section.isEmpty())
        return;
    StoreRig rig;
    rig.put(section, key, value);
    QCOMPARE(rig.rows("SELECT hex(checksum) FROM settings"), QStringList{QString::fromLatin1(checksum.toUpper())});
}

ORVANTA_TEST_GUILESS_MAIN(TestStorePieces)
#include "tst_storepieces.moc"
