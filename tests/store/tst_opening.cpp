// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreRig.h"
#include "TestMain.h"

#include "store/Layout.h"
#include "store/SqliteBackend.h"
#include "store/StoreBackend.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QThread>

#include <sodium.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using State = SettingsStore::OpenState;

// What a folder holds: each entry's name with its bytes, or its link's target.
QMap<QString, QByteArray> folderContents(const QString& folder)
{
    QMap<QString, QByteArray> contents;
    // Hidden and system entries are included so that drafts and journals count; any file added,
    // removed, changed or turned into a link makes two snapshots differ.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries)
        contents.insert(entry.fileName(), entry.isSymLink() ? "link to " + entry.symLinkTarget().toUtf8()
                                          : entry.isDir()   ? QByteArray("folder")
                                                            : StoreRig::readFile(entry.filePath()));
    return contents;
}

// The values of the store every case starts from: twenty rows in four sections.
constexpr int kRows = 20;
// One transaction, one commit: 1 + 1 + 16 + 2 = 20 rows in Startup, CabinetNames, Cabinet0Shelves
// and Cabinet0Shelf1Locations, matching kRows.
void fill(SettingsStore& store)
{
    SettingsStore::Transaction transaction(store);
    store.saveSetting("Startup", "AuthorizedUserID", "$argon2id$hash");
    store.saveSetting("CabinetNames", "Cabinet1Name", "Home-Folder-Title");
    for (int s = 1; s <= 16; ++s)
        store.saveSetting("Cabinet0Shelves", QStringLiteral("Shelf%1Name").arg(s), QStringLiteral("Shelf %1").arg(s));
    store.saveSetting("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location1Title", "Projects");
    store.saveSetting("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location1Path", "/home/user/Projects");
    QVERIFY(transaction.commit());
}

// Flips the lowest bit of the byte at the given offset into the first place where text occurs.
void flipBit(const QString& path, const QByteArray& text, int offset)
{
    // The whole file is read, one byte changed, and the file written back.
    QByteArray bytes = StoreRig::readFile(path);
    const qsizetype at = bytes.indexOf(text);
    // The text must occur exactly once, so that the flip lands in the intended row only; the
    // failure message is the text itself.
    QVERIFY2(at >= 0 && bytes.indexOf(text, at + 1) < 0, text.constData());
    // For example, offset 0 of "Home-Folder-Title" turns 'H' (0x48) into 'I' (0x49).
    bytes[at + offset] = static_cast<char>(bytes[at + offset] ^ 1);
    QVERIFY(StoreRig::writeFile(path, bytes));
}

// A change cut off half way: the database with some of its pages already overwritten, and the
// journal of their former contents, as a kill would leave them. The change appends to every
// value without its checksum, so that any page not put back shows.
struct Unfinished {
    // The database file as it stood in the middle of the change.
    QByteArray database;
    // The rollback journal as it stood at the same moment.
    QByteArray journal;
};
Unfinished unfinishedChange(const QString& path)
{
    Unfinished unfinished;
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // TRUNCATE keeps the journal file in place; with a cache of one page, SQLite must write
    // changed pages into the database before commit, after syncing the journal; the UPDATE leaves
    // the transaction open.
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db,
                     "PRAGMA journal_mode = TRUNCATE; PRAGMA cache_size = 1; BEGIN; "
                     "UPDATE settings SET value = value || '-unfinished'",
                     nullptr, nullptr, nullptr) == SQLITE_OK) {
        // Both files are read while the transaction is still open, which is what a kill at this
        // moment would leave.
        unfinished.database = StoreRig::readFile(path);
        unfinished.journal = StoreRig::readFile(path + "-journal");
        // The rollback puts the store back, so only the captured bytes hold the half-done change;
        // callers write them back themselves.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // If opening or the statements fail, both fields stay empty, and sqlite3_close on a null
    // handle does nothing.
    sqlite3_close(db);
    return unfinished;
}

// Runs the store driver, as another user where this process may read everything.
QStringList driveAsAnotherUser(const QStringList& arguments)
{
    QProcess driver;
    // As root the driver runs through setpriv as uid and gid 65534 with no supplementary groups,
    // so file modes bind it; otherwise it runs as this user.
    if (::geteuid() == 0)
        driver.start(QStringLiteral("setpriv"), QStringList{"--reuid=65534", "--regid=65534", "--clear-groups",
                                                            QStringLiteral(ORVANTA_STORE_DRIVER)} +
                                                    arguments);
    else
        driver.start(QStringLiteral(ORVANTA_STORE_DRIVER), arguments);
    // A run longer than 60 seconds or a non-zero exit gives one entry, "did not run: " followed by
    // the driver's error output, which no expected list equals.
    if (!driver.waitForFinished(60000) || driver.exitCode() != 0)
        return {QStringLiteral("did not run: ") + QString::fromUtf8(driver.readAllStandardError())};
    // Output ending in a newline gives a last empty entry, which is why expected lists end with
    // "".
    return QString::fromUtf8(driver.readAllStandardOutput()).split(QLatin1Char('\n'));
}

// Every SQLite connection this process opens, for as long as it is open: the store's own among them,
// to ask it how it is set.
class OpenConnections {
public:
    // From now on SQLite calls opened for every connection opened in this process; the destructor
    // unregisters it, and copying is barred so that this happens once.
    OpenConnections() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&opened)); }
    ~OpenConnections() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&opened)); }
    OpenConnections(const OpenConnections&) = delete;
    OpenConnections& operator=(const OpenConnections&) = delete;

    // The answers of the open connections to the database file to a query of one number.
    static QList<int> ask(const QString& path, const char* sql)
    {
        // Only connections whose main database is the same file as path are asked; QFileInfo
        // compares them as files.
        QList<int> answers;
        for (sqlite3* db : std::as_const(s_open)) {
            const char* file = sqlite3_db_filename(db, "main");
            if (!file || QFileInfo(QString::fromUtf8(file)) != QFileInfo(path))
                continue;
            sqlite3_stmt* statement = nullptr;
            // A statement that fails or gives no row adds nothing, so the list length is the
            // number of answering connections.
            if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW)
                answers.append(sqlite3_column_int(statement, 0));
            sqlite3_finalize(statement);
        }
        return answers;
    }

private:
    static int opened(sqlite3* db, char**, const sqlite3_api_routines*)
    {
        // SQLITE_TRACE_CLOSE calls closed with the connection as its third argument when it
        // closes, so s_open holds only live connections.
        s_open.insert(db);
        sqlite3_trace_v2(db, SQLITE_TRACE_CLOSE, &closed, nullptr);
        return SQLITE_OK;
    }
    static int closed(unsigned, void*, void* db, void*)
    {
        s_open.remove(static_cast<sqlite3*>(db));
        return 0;
    }
    // Static so that the static callbacks, passed to SQLite as plain function pointers, can reach
    // it.
    static inline QSet<sqlite3*> s_open;
};

} // namespace

// Opening a store: sound, damaged (kept aside, what is sound carried over) or not to be checked now
// (nothing touched).
class TestOpening : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openingTellsSoundDamagedAndUncheckable_data();
    void openingTellsSoundDamagedAndUncheckable();
    void fileChangingWhileCheckedIsLeftAlone();
    void storeStillBeingCopiedIsBusyNotDamaged();
    void journalOfAnUnfinishedChangeIsPlayedOnlyWhole_data();
    void journalOfAnUnfinishedChangeIsPlayedOnlyWhole();
    void storeCutShortKeepsTheRowsOfTheRemainingPages_data();
    void storeCutShortKeepsTheRowsOfTheRemainingPages();
    void whatAnotherUserCannotReadIsNoFirstStart_data();
    void whatAnotherUserCannotReadIsNoFirstStart();
    void storeTheUserCannotWriteIsRefusedAtOpening();
    void looseModesAreTightenedAtOpening();
    void draftOfAKilledFirstStartIsCleared();
    void copyCutOffUnderItsFinalNameIsCleared();
    void logLeftWithoutItsDatabaseIsNotReplayed();
    void storeWithoutChecksumsGetsThemOnce();
    void handEditWithItsChecksumIsSound();
    void readThatFailsIsNoMissingValue();
    void everyCommitIsSyncedInFull();
    void copyAsideLeavesTheLogToTheStore();
    void linkedStoreIsTheFileAtItsEnd_data();
    void linkedStoreIsTheFileAtItsEnd();
};

void TestOpening::openingTellsSoundDamagedAndUncheckable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<State>("state");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QStringList>("lost");
    // The message for any row whose stored bytes no longer match its checksum.
    const QString changedValue = QStringLiteral("A value in it is not as it was stored.");
    // A sound store keeps all 20 rows.
    QTest::newRow("sound") << "sound" << State::Ok << QString() << kRows << QStringList();
    // While another connection holds the store exclusively it cannot be checked, and nothing is
    // carried over.
    QTest::newRow("held exclusively by another connection")
        << "exclusive" << State::CannotCheck << "Another program is using it." << 0 << QStringList();
    // A journal-side file that is a link or a folder blocks the check; <wal>, <shm> and <journal>
    // are replaced by the real paths below.
    QTest::newRow("its log is a link") << "wal link" << State::CannotCheck << "Beside it, <wal> is not a plain file."
                                       << 0 << QStringList();
    QTest::newRow("its shared memory is a link")
        << "shm link" << State::CannotCheck << "Beside it, <shm> is not a plain file." << 0 << QStringList();
    QTest::newRow("its journal is a link")
        << "journal link" << State::CannotCheck << "Beside it, <journal> is not a plain file." << 0 << QStringList();
    QTest::newRow("its log is a folder") << "wal folder" << State::CannotCheck
                                         << "Beside it, <wal> is not a plain file." << 0 << QStringList();
    // Each flipped bit breaks one row's checksum: that row is lost, 19 are kept, and its section
    // is listed as lost.
    QTest::newRow("a bit of a value flipped")
        << "value bit" << State::Damaged << changedValue << kRows - 1 << QStringList{"CabinetNames"};
    QTest::newRow("a bit of a path flipped")
        << "path bit" << State::Damaged << changedValue << kRows - 1 << QStringList{"Cabinet0Shelf1Locations"};
    QTest::newRow("a bit of a key flipped")
        << "key bit" << State::Damaged << changedValue << kRows - 1 << QStringList{"Startup"};
    QTest::newRow("a bit of a checksum flipped")
        << "checksum bit" << State::Damaged << changedValue << kRows - 1 << QStringList{"CabinetNames"};
    // The right bytes are no checksum when stored as text: SQL sees a value of another kind.
    QTest::newRow("a checksum stored as text")
        << "checksum text" << State::Damaged << changedValue << kRows << QStringList();
    // A table of another program makes the store Damaged with its own message, while all 20 rows
    // are carried over.
    QTest::newRow("a table of another program beside ours")
        << "foreign table" << State::Damaged << "It does not hold Orvanta's data." << kRows << QStringList();
}

void TestOpening::openingTellsSoundDamagedAndUncheckable()
{
    QFETCH(QString, kind);
    QFETCH(State, state);
    QFETCH(QString, damage);
    QFETCH(int, kept);
    QFETCH(QStringList, lost);
    StoreRig rig;
    fill(*rig.store);
    // The store is closed so that the file can be altered under it.
    rig.store.reset();
    const QString path = rig.storePath;
    const QString wal = path + "-wal";
    const QString shm = path + "-shm";
    const QString journal = path + "-journal";
    // The placeholders in the expected message become this store's own file paths.
    damage.replace("<wal>", wal).replace("<shm>", shm).replace("<journal>", journal);

    std::unique_ptr<StoreRig::Writer> other;
    if (kind == "exclusive") {
        // The returned writer keeps its lock for as long as `other` lives; only the CannotCheck
        // branch releases it.
        other = rig.holdExclusiveLock();
        QVERIFY(other->holds());
    } else if (kind == "wal link" || kind == "shm link" || kind == "journal link") {
        QVERIFY(StoreRig::writeFile(rig.dir.filePath("elsewhere"), "someone else's file"));
        // The journal left by the closed store is removed first, because QFile::link does not
        // replace an existing file.
        QFile::remove(journal);
        QVERIFY(QFile::link(rig.dir.filePath("elsewhere"), kind == "wal link"   ? wal
                                                           : kind == "shm link" ? shm
                                                                                : journal));
    } else if (kind == "wal folder") {
        QVERIFY(QDir().mkdir(wal));
    } else if (kind == "value bit") {
        // Offset 0 flips 'H' of the value; offset 15 of the key hits the last letter of
        // "AuthorizedUserID"; offset 7 lands inside the row's 16-byte checksum.
        flipBit(path, "Home-Folder-Title", 0);
    } else if (kind == "path bit") {
        flipBit(path, "/home/user/Projects", 6);
    } else if (kind == "key bit") {
        flipBit(path, "AuthorizedUserID", 15);
    } else if (kind == "checksum bit") {
        // checksum() gives the bytes stored for that row, which are then found in the file.
        flipBit(path, SqliteBackend::checksum("CabinetNames", "Cabinet1Name", "Home-Folder-Title"), 7);
    } else if (kind == "checksum text") {
        // CAST stores the same checksum bytes with text type instead of blob.
        QVERIFY(
            StoreRig::runSql(path, "UPDATE settings SET checksum = CAST(checksum AS TEXT) WHERE key = 'Cabinet1Name'"));
    } else if (kind == "foreign table") {
        QVERIFY(StoreRig::runSql(path, "CREATE TABLE notes (text TEXT)"));
    }
    // The folder and the store file are captured before the store is opened.
    const QMap<QString, QByteArray> before = folderContents(rig.dir.path());
    const QByteArray file = StoreRig::readFile(path);

    // The constructor is where checking, copying aside and carrying over take place.
    SettingsStore store(path);
    QCOMPARE(store.openState(), state);
    QCOMPARE(store.damage(), damage);
    switch (state) {
    case State::Ok:
        QCOMPARE(store.readAll().size(), kept);
        break;
    case State::CannotCheck:
        // Not a byte changed, nothing added, and no change is taken.
        QCOMPARE(folderContents(rig.dir.path()), before);
        QVERIFY(!store.saveSetting("CabinetNames", "Cabinet1Name", "Other"));
        QCOMPARE(folderContents(rig.dir.path()), before);
        // Once the other connection lets go, the file is still the same byte for byte.
        other.reset();
        QCOMPARE(StoreRig::readFile(path), file);
        break;
    case State::Damaged:
        // The damaged copy holds the file exactly as it was found.
        QCOMPARE(StoreRig::readFile(store.damagedCopyPath()), file);
        QCOMPARE(store.keptValues(), kept);
        QCOMPARE(store.lostSections(), lost);
        // someValuesUnread being false means every row could be read.
        QVERIFY(!store.someValuesUnread());
        // What was sound is there, in a store that opens sound from now on.
        QCOMPARE(store.readAll().size(), kept);
        QCOMPARE(storedText(store, "Cabinet0Shelves", "Shelf16Name"), QStringLiteral("Shelf 16"));
        // Opening again gives Ok: the rebuilt store passes its own check.
        QCOMPARE(SettingsStore(path).openState(), State::Ok);
        break;
    }
}

void TestOpening::fileChangingWhileCheckedIsLeftAlone()
{
    StoreRig rig;
    {
        // Large enough that checking it takes a while.
        SettingsStore::Transaction transaction(*rig.store);
        // 20000 rows of 40 characters.
        for (int k = 0; k < 20000; ++k)
            rig.store->saveSetting("Bulk", QStringLiteral("K%1").arg(k), QString(40, 'v'));
        QVERIFY(transaction.commit());
    }
    // Closed, so that only the writer thread touches the file.
    rig.store.reset();
    const QByteArray file = StoreRig::readFile(rig.storePath);

    // Another program goes on writing into the file, as a copy into place would.
    QAtomicInt writes = 0;
    QAtomicInt stop = 0;
    // The thread appends one byte at a time, flushing each, until stop is set.
    std::unique_ptr<QThread> writer(QThread::create([&] {
        QFile target(rig.storePath);
        if (!target.open(QIODevice::Append))
            return;
        while (!stop.loadRelaxed()) {
            target.write("x", 1);
            target.flush();
            writes.fetchAndAddRelaxed(1);
        }
    }));
    writer->start();
    // Opening waits for the first appended byte, so the file is growing during the whole check.
    QTRY_VERIFY(writes.loadRelaxed() > 0);
    SettingsStore store(rig.storePath);
    // stop is set only after the constructor returns, so the writer ran throughout the open.
    stop.storeRelaxed(1);
    writer->wait();

    QCOMPARE(store.openState(), State::CannotCheck);
    QCOMPARE(store.damage(), QStringLiteral("It changed while it was being checked."));
    // Only appended bytes follow the original: opening wrote nothing into the file.
    QVERIFY(StoreRig::readFile(rig.storePath).startsWith(file));
    // No damaged copy is made of a file that was changing.
    QCOMPARE(QDir(rig.dir.path()).entryList({"*.damaged-*"}, QDir::Files), QStringList());
}

void TestOpening::storeStillBeingCopiedIsBusyNotDamaged()
{
    StoreRig rig;
    fill(*rig.store);
    {
        SettingsStore::Transaction transaction(*rig.store);
        for (int k = 0; k < 400; ++k)
            rig.store->saveSetting("Bulk", QStringLiteral("K%1").arg(k), QString(60, 'v'));
        QVERIFY(transaction.commit());
    }
    rig.store.reset();
    const QByteArray good = StoreRig::readFile(rig.storePath);
    // More than 8 pages of 4096 bytes, so the copy takes at least 9 chunks and over 2 seconds at
    // 250 ms per chunk.
    QVERIFY(good.size() > 8 * 4096);
    // The store and its journal are removed so that the copy starts from nothing.
    QVERIFY(QFile::remove(rig.storePath));
    QVERIFY(QFile::remove(rig.storePath + "-journal"));

    // A copy into place that pauses longer than a check takes.
    QAtomicInt chunks = 0;
    std::unique_ptr<QThread> copier(QThread::create([&] {
        QFile target(rig.storePath);
        if (!target.open(QIODevice::WriteOnly))
            return;
        // 4096-byte chunks, each flushed and followed by a 250 ms pause.
        for (qsizetype at = 0; at < good.size(); at += 4096) {
            target.write(good.mid(at, 4096));
            target.flush();
            chunks.fetchAndAddRelaxed(1);
            QThread::msleep(250);
        }
    }));
    copier->start();
    // Opening starts once two chunks, 8192 bytes, are in place, long before the copy ends.
    QTRY_VERIFY(chunks.loadRelaxed() >= 2);
    {
        // In its own scope, so that this store is closed before the copy finishes and before the
        // second open.
        SettingsStore store(rig.storePath);
        QCOMPARE(store.openState(), State::CannotCheck);
        QCOMPARE(store.damage(), QStringLiteral("It changed while it was being checked."));
    }
    copier->wait();
    // The copy completed unharmed, and no damaged copy was made.
    QCOMPARE(StoreRig::readFile(rig.storePath), good);
    QCOMPARE(QDir(rig.dir.path()).entryList({"*.damaged-*"}, QDir::Files), QStringList());
    SettingsStore store(rig.storePath);
    QCOMPARE(store.openState(), State::Ok);
    // 20 filled rows plus 400 bulk rows.
    QCOMPARE(store.readAll().size(), kRows + 400);
}

void TestOpening::journalOfAnUnfinishedChangeIsPlayedOnlyWhole_data()
{
    QTest::addColumn<QString>("harm");
    QTest::addColumn<QString>("damage"); // "either" where a harmless place may be hit
    const QString damaged = QStringLiteral("The journal of a change that did not finish is damaged.");
    const QString cut = QStringLiteral("The journal of a change that did not finish is cut short.");
    // A whole journal is rolled back and the store opens Ok.
    QTest::newRow("whole") << "none" << QString();
    // Flips in header fields: byte 3 of the 8-byte magic, byte 22 of the sector size at offsets 20
    // to 23, and byte 25 of the page size at 24 to 27.
    QTest::newRow("a bit of its first mark") << "magic" << damaged;
    QTest::newRow("a bit of its page size") << "page size" << damaged;
    QTest::newRow("a bit of its sector size") << "sector size" << damaged;
    // A record claiming page 0 is damaged.
    QTest::newRow("a record's page number zeroed") << "page number" << damaged;
    QTest::newRow("a bit of a record's checksum") << "record checksum" << damaged;
    // SQLite's journal checksum adds only every 200th byte of a page, counted from its end: page
    // byte 3896 is summed, while 3895 is not and may slip through into a page, hence "either".
    QTest::newRow("a bit of a byte the checksum covers") << "summed byte" << damaged;
    QTest::newRow("a bit of a byte the checksum leaves out") << "unsummed byte"
                                                             << "either";
    // With the record count zeroed, either outcome is accepted.
    QTest::newRow("its count of records zeroed") << "count"
                                                 << "either";
    // The journal is cut inside its 20 first header bytes, inside the first record, and just
    // before its last record.
    QTest::newRow("cut inside its header") << "cut header" << cut;
    QTest::newRow("cut inside a record") << "cut record" << cut;
    QTest::newRow("cut before its last record") << "cut last record" << cut;
}

void TestOpening::journalOfAnUnfinishedChangeIsPlayedOnlyWhole()
{
    QFETCH(QString, harm);
    QFETCH(QString, damage);
    StoreRig rig;
    fill(*rig.store);
    {
        SettingsStore::Transaction transaction(*rig.store);
        for (int k = 0; k < 200; ++k)
            rig.store->saveSetting("Bulk", QStringLiteral("K%1").arg(k), QString(60, 'v'));
        QVERIFY(transaction.commit());
    }
    // What every committed action left: what must come back after the rollback.
    const QString committed = rig.contents();
    rig.store.reset();
    const QByteArray sound = StoreRig::readFile(rig.storePath);
    // The half-done change is captured, with its journal, from the sound store.
    const Unfinished unfinished = unfinishedChange(rig.storePath);
    // Some pages of the change reached the database, after their journal was synced.
    QVERIFY(unfinished.database != sound);
    QByteArray journal = unfinished.journal;
    // At least 4096 + 2 × 4104 = 12304 bytes, room for a header and two whole records.
    QVERIFY(journal.size() > 4096 + 2 * (4096 + 8));
    // Reads a big-endian 32-bit number, as the journal header stores them; bytes 00 00 10 00 give
    // 4096.
    const auto number = [&](int at) {
        return (quint32(quint8(journal[at])) << 24) | (quint32(quint8(journal[at + 1])) << 16) |
               (quint32(quint8(journal[at + 2])) << 8) | quint32(quint8(journal[at + 3]));
    };
    // The record count is at offset 8 and the sector size at 20; the header fills one sector, so
    // the first record starts at `sector`.
    const int records = static_cast<int>(number(8));
    QVERIFY(records >= 2);
    const int sector = static_cast<int>(number(20));
    const int record = sector; // the first record: page number, page, checksum
    // 4-byte page number, 4096-byte page and 4-byte checksum: 4104 bytes.
    const int recordSize = 4096 + 8;
    // XOR with 0x10 flips bit 4 of the byte.
    const auto flip = [&](int at) { journal[at] = static_cast<char>(journal[at] ^ 0x10); };
    // flip(25) turns the page size 4096 (00 00 10 00) into 00 10 10 00.
    if (harm == "magic")
        flip(3);
    else if (harm == "page size")
        flip(25);
    else if (harm == "sector size")
        flip(22);
    else if (harm == "page number")
        journal.replace(record, 4, QByteArray(4, '\0'));
    else if (harm == "record checksum")
        flip(record + 4 + 4096 + 3);
    else if (harm == "summed byte")
        flip(record + 4 + 4096 - 200);
    else if (harm == "unsummed byte")
        flip(record + 4 + 4096 - 201);
    else if (harm == "count")
        journal.replace(8, 4, QByteArray(4, '\0'));
    else if (harm == "cut header")
        journal.truncate(20);
    else if (harm == "cut record")
        journal.truncate(record + recordSize / 2);
    else if (harm == "cut last record")
        journal.truncate(record + (records - 1) * recordSize);
    // Both files are written back as a kill would leave them: the database half changed, the
    // journal as harmed.
    QVERIFY(StoreRig::writeFile(rig.storePath, unfinished.database));
    QVERIFY(StoreRig::writeFile(rig.storePath + "-journal", journal));

    SettingsStore store(rig.storePath);
    // Taken when no damage is expected, or when "either" is allowed and the store opened Ok;
    // otherwise the damaged branch below.
    if (damage.isEmpty() || (damage == "either" && store.openState() == State::Ok)) {
        // The change is undone whole, and every committed action is there.
        QCOMPARE(store.damage(), QString());
        QCOMPARE(store.openState(), State::Ok);
        // The contents equal the committed ones: no '-unfinished' suffix survives anywhere.
        QCOMPARE(rig.contents(), committed);
        // After playing it, the journal is left with no bytes.
        QCOMPARE(StoreRig::readFile(rig.storePath + "-journal"), QByteArray());
        return;
    }
    QCOMPARE(store.openState(), State::Damaged);
    if (damage != "either")
        QCOMPARE(store.damage(), damage);
    // Both files are kept as they were found.
    QCOMPARE(StoreRig::readFile(store.damagedCopyPath()), unfinished.database);
    // For "either" the journal's kept copy is not compared.
    if (damage != "either")
        QCOMPARE(StoreRig::readFile(store.damagedCopyPath() + ".journal"), journal);
    // The next open finds a sound store.
    QCOMPARE(SettingsStore(rig.storePath).openState(), State::Ok);
}

void TestOpening::storeCutShortKeepsTheRowsOfTheRemainingPages_data()
{
    QTest::addColumn<int>("missing"); // pages cut off its end; 0: all but the first
    QTest::newRow("its last page") << 1;
    QTest::newRow("its last three pages") << 3;
    // Any negative value means half of the pages.
    QTest::newRow("half its pages") << -2;
    QTest::newRow("all but its first page") << 0;
}

void TestOpening::storeCutShortKeepsTheRowsOfTheRemainingPages()
{
    QFETCH(int, missing);
    StoreRig rig;
    fill(*rig.store);
    {
        SettingsStore::Transaction transaction(*rig.store);
        // 400 rows spread over Bulk0 to Bulk6 by k % 7, each value numbered so that every checksum
        // differs.
        for (int k = 0; k < 400; ++k)
            rig.store->saveSetting(QStringLiteral("Bulk%1").arg(k % 7), QStringLiteral("K%1").arg(k),
                                   QStringLiteral("value %1 ").arg(k) + QString(50, 'v'));
        QVERIFY(transaction.commit());
    }
    QList<StoredValue> all = rig.store->readAll();
    rig.store.reset();
    const QByteArray file = StoreRig::readFile(rig.storePath);
    // Counts whole 4096-byte pages.
    const qsizetype pages = file.size() / 4096;
    QVERIFY(pages >= 10);
    // For 12 pages: missing 1 keeps 11, missing 3 keeps 9, missing -2 keeps 6 and missing 0 keeps
    // 1.
    const qsizetype kept = missing > 0 ? pages - missing : missing == 0 ? 1 : pages / 2;
    // The file is cut to its first kept pages.
    const QByteArray cut = file.first(kept * 4096);
    QVERIFY(StoreRig::writeFile(rig.storePath, cut));
    // A row is on the pages that remain when its checksum is.
    QList<StoredValue> remaining;
    for (const StoredValue& row : all)
        if (cut.contains(SqliteBackend::checksum(row.section.toUtf8(), row.key.toUtf8(), row.value.toUtf8())))
            remaining.append(row);
    // Some rows must be lost, or the case would test nothing.
    QVERIFY(remaining.size() < all.size());

    SettingsStore store(rig.storePath);
    QCOMPARE(store.openState(), State::Damaged);
    QCOMPARE(StoreRig::readFile(store.damagedCopyPath()), cut);
    // Exactly the rows whose checksums survived are kept, in the order readAll gave them before.
    QCOMPARE(store.keptValues(), remaining.size());
    QCOMPARE(store.readAll(), remaining);
}

void TestOpening::whatAnotherUserCannotReadIsNoFirstStart_data()
{
    QTest::addColumn<QString>("locked"); // what the user may not read: "folder", "file" or "earlier settings"
    // The driver's output lines: the open state, the damage text and, for the earlier settings,
    // two more lines about reading them; the final "" comes from the trailing newline.
    QTest::addColumn<QStringList>("said");
    QTest::newRow("its folder") << "folder"
                                << QStringList{"cannot check", "It could not be read: Permission denied.", ""};
    QTest::newRow("the file") << "file" << QStringList{"cannot check", "It could not be read: Permission denied.", ""};
    QTest::newRow("the earlier settings file")
        << "earlier settings" << QStringList{"ok", "", "failed", "It could not be read: Permission denied", ""};
}

void TestOpening::whatAnotherUserCannotReadIsNoFirstStart()
{
    QFETCH(QString, locked);
    QFETCH(QStringList, said);
    QTemporaryDir dir;
    // The other user may pass through the test's own folder.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ExeOther));
    const QString folder = dir.filePath("Orvanta1_0");
    const QString path = folder + "/Orvanta1_0.db";
    const QString ini = dir.filePath("Orvanta1_0.ini");
    // The other user: uid 65534 when running as root, else this user, which is the owner chown
    // accepts without root.
    const uid_t user = ::geteuid() == 0 ? 65534 : ::geteuid();
    QVERIFY(QDir().mkdir(folder));
    // The earlier settings file holds a cabinet name but is made mode 0, and the folder is handed
    // over with no store in it.
    if (locked == "earlier settings") {
        QVERIFY(StoreRig::writeFile(ini, "[CabinetNames]\nCabinet1Name=Home\n"));
        QVERIFY(::chmod(QFile::encodeName(ini).constData(), 0) == 0);
        QVERIFY(::chown(QFile::encodeName(folder).constData(), user, user) == 0);
    } else {
        {
            // The store is made and filled, and closed at the end of the block.
            SettingsStore store(path);
            fill(store);
        }
        // The folder and the store are handed to the other user, then the folder or the file is
        // made mode 0.
        for (const QString& part : {folder, path})
            QVERIFY(::chown(QFile::encodeName(part).constData(), user, user) == 0);
        QVERIFY(::chmod(QFile::encodeName(locked == "folder" ? folder : path).constData(), 0) == 0);
    }
    const QMap<QString, QByteArray> before = folderContents(dir.path());

    // open with the store path, plus the earlier settings file in that case.
    QStringList arguments{"open", path};
    if (locked == "earlier settings")
        arguments << ini;
    // An unreadable folder or file must be reported as cannot check, not taken for a first start
    // with no store.
    QCOMPARE(driveAsAnotherUser(arguments), said);
    // The folder goes back to 0700 so that its files can be listed.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
    // The driver left the test folder as it was.
    QCOMPARE(folderContents(dir.path()), before);
    if (locked != "earlier settings")
        QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"Orvanta1_0.db", "Orvanta1_0.db-journal"}));
}

void TestOpening::storeTheUserCannotWriteIsRefusedAtOpening()
{
    QTemporaryDir dir;
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ExeOther));
    const QString folder = dir.filePath("Orvanta1_0");
    const QString path = folder + "/Orvanta1_0.db";
    {
        SettingsStore store(path);
        fill(store);
    }
    const uid_t user = ::geteuid() == 0 ? 65534 : ::geteuid();
    // The folder, the store and its journal belong to the other user; the store is then made
    // read-only for them.
    for (const QString& part : {folder, path, path + "-journal"})
        QVERIFY(::chown(QFile::encodeName(part).constData(), user, user) == 0);
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0400) == 0);
    const QByteArray file = StoreRig::readFile(path);

    // The driver must refuse at opening with cannot check, rather than fail on its first write.
    QCOMPARE(driveAsAnotherUser({"open", path}),
             (QStringList{"cannot check", "It cannot be used now: it is read-only (Permission denied).", ""}));
    // Nothing was written.
    QCOMPARE(StoreRig::readFile(path), file);
    QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"Orvanta1_0.db", "Orvanta1_0.db-journal"}));
}

void TestOpening::looseModesAreTightenedAtOpening()
{
    StoreRig rig;
    fill(*rig.store);
    rig.store.reset();
    const QString folder = QFileInfo(rig.storePath).absolutePath();
    // The folder is loosened to 0755 and the store and journal to 0644.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(rig.storePath).constData(), 0644) == 0);
    QVERIFY(::chmod(QFile::encodeName(rig.storePath + "-journal").constData(), 0644) == 0);

    // Reopened, and a change saved so that the journal is written too.
    rig.reopen();
    QVERIFY(rig.store->saveSetting("CabinetNames", "Cabinet2Name", "Work"));
    // Gives the permission bits, or -1 when stat fails.
    const auto mode = [](const QString& file) {
        struct stat info {};
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    };
    // Folder 0700 and files 0600: access for the owner only.
    QCOMPARE(mode(folder), 0700);
    for (const QString& file : {rig.storePath, rig.storePath + "-journal"})
        QCOMPARE(mode(file), 0600);
}

// A copy before a restore that SQLite makes straight under its final name, cut off by a kill, is
// left half written with SQLite's journal beside it.
void TestOpening::copyCutOffUnderItsFinalNameIsCleared()
{
    // 400 rows of 200 characters, so that the copy takes many writes.
    StoreRig rig;
    for (int k = 0; k < 400; ++k)
        rig.put("Cabinet0Shelf1Locations", QStringLiteral("Key%1").arg(k), QString(200, 'v'));
    rig.store.reset();
    // The driver copies the store to `copy` with the given limit; a crash exit reads as "killed",
    // any other exit as its trimmed output.
    const auto copyInto = [&rig](const QString& copy, const QString& limit) {
        QProcess driver;
        driver.start(QStringLiteral(ORVANTA_STORE_DRIVER), {"copy-into", rig.storePath, copy, limit});
        driver.waitForFinished(60000);
        return driver.exitStatus() == QProcess::CrashExit ? QByteArray("killed")
                                                          : driver.readAllStandardOutput().trimmed();
    };
    const QString cut = rig.storePath + ".before-restore-20260101-100000";
    const QString whole = rig.storePath + ".before-restore-20260101-110000";
    // With the smaller limit the driver dies mid-copy, leaving a non-empty copy with its journal.
    QCOMPARE(copyInto(cut, "40000"), QByteArray("killed"));
    QVERIFY(QFileInfo(cut).size() > 0 && QFileInfo(cut + "-journal").size() > 0);
    // With the large limit the copy completes.
    QCOMPARE(copyInto(whole, "100000000"), QByteArray("copied"));
    // A journal whose copy is gone, and a whole copy beside an empty journal, as a program that
    // opened and closed the copy may leave it.
    const QString orphan = rig.storePath + ".before-restore-20260101-090000-journal";
    // A journal whose copy does not exist.
    QVERIFY(QFile::copy(cut + "-journal", orphan));
    // Cut off before SQLite wrote anything but the start of its journal.
    const QString empty = rig.storePath + ".before-restore-20260101-080000";
    // An empty copy with a journal of 512 zero bytes.
    QVERIFY(StoreRig::writeFile(empty, "") && StoreRig::writeFile(empty + "-journal", QByteArray(512, '\0')));
    // A whole copy with an empty journal beside it.
    const QString opened = rig.storePath + ".before-restore-20260101-120000";
    QVERIFY(QFile::copy(whole, opened));
    QVERIFY(StoreRig::writeFile(opened + "-journal", ""));
    const QByteArray wholeBytes = StoreRig::readFile(whole);

    // Opening clears the cut copy and its journal, the orphan journal, and the empty copy with its
    // journal; the whole copies stay, the opened one with its empty journal.
    rig.reopen();
    QCOMPARE(rig.store->openState(), State::Ok);
    QCOMPARE(QDir(rig.dir.path()).entryList(QDir::Files),
             (QStringList{"Orvanta1_0.db", "Orvanta1_0.db-journal", "Orvanta1_0.db.before-restore-20260101-110000",
                          "Orvanta1_0.db.before-restore-20260101-120000",
                          "Orvanta1_0.db.before-restore-20260101-120000-journal"}));
    // The whole copy is unchanged and readable to its last row.
    QCOMPARE(StoreRig::readFile(whole), wholeBytes);
    QCOMPARE(storedText(SettingsStore(whole), "Cabinet0Shelf1Locations", "Key399"), QString(200, 'v'));
}

void TestOpening::draftOfAKilledFirstStartIsCleared()
{
    StoreRig rig;
    // Closed so that the folder can be seeded before the store is opened again.
    rig.store.reset();
    const QString store = QFileInfo(rig.storePath).fileName();
    // Drafts: hidden names built from the store's name, with an optional before-restore or damaged
    // part, the draft marker with an 8-character suffix, and an optional -wal, -shm or -journal;
    // opening removes each one.
    for (const QString& name :
         {"." + store + ".orvanta-draft-Ab3dE6g8", "." + store + ".orvanta-draft-Ab3dE6g8-wal",
          "." + store + ".orvanta-draft-Ab3dE6g8-shm", "." + store + ".orvanta-draft-Ab3dE6g8-journal",
          "." + store + ".before-restore-20260101-120000.orvanta-draft-0123abcd",
          "." + store + ".before-restore-20260101-120000-2.orvanta-draft-0123abcd-journal",
          "." + store + ".damaged-20260101-120000.orvanta-draft-XyZ98765"})
        QVERIFY(StoreRig::writeFile(rig.dir.filePath(name), "half made"));
    // Copies that were made whole stay, and so does what only looks like a draft, the shapes of
    // drafts of earlier builds among it: a user may have named a file so.
    const QStringList kept{store + ".before-restore-20260101-110000",
                           store + ".damaged-20260101-110000",
                           store + ".partial",
                           store + ".new",
                           store + ".before-restore-20260101-120000.partial",
                           store + ".damaged-20260101.partial.txt",
                           "." + store + ".orvanta-draft-Ab3dE6g8.txt"};
    for (const QString& name : kept)
        QVERIFY(StoreRig::writeFile(rig.dir.filePath(name), "whole"));
    // The drafts are cleared at opening.
    rig.reopen();
    QCOMPARE(rig.store->openState(), State::Ok);
    QStringList sorted = kept;
    sorted.sort();
    // Only the kept files remain; both lists are sorted by name for the comparison.
    QCOMPARE(QDir(rig.dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), sorted);
    for (const QString& name : kept)
        QVERIFY(QFile::remove(rig.dir.filePath(name)));
    // With the kept files gone, a save leaves only the store and its journal, so saving made no
    // drafts of its own.
    QVERIFY(rig.store->saveSetting("CabinetNames", "Cabinet1Name", "Home"));
    QCOMPARE(QDir(rig.dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"Orvanta1_0.db", "Orvanta1_0.db-journal"}));
}

void TestOpening::logLeftWithoutItsDatabaseIsNotReplayed()
{
    StoreRig rig;
    fill(*rig.store);
    rig.store.reset();
    // A journal from a half-done change on the filled store.
    const Unfinished unfinished = unfinishedChange(rig.storePath);
    // The database is removed and the journal put beside where it was.
    QVERIFY(QFile::remove(rig.storePath));
    QVERIFY(StoreRig::writeFile(rig.storePath + "-journal", unfinished.journal));

    // Opening must not play that journal into the new, empty store: it holds only what is saved
    // next.
    rig.reopen();
    QCOMPARE(rig.store->openState(), State::Ok);
    QVERIFY(rig.store->saveSetting("CabinetNames", "Cabinet2Name", "Work"));
    // Exactly the one row just saved.
    QCOMPARE(rig.contents(), QStringLiteral("CabinetNames/Cabinet2Name=Work"));
    rig.reopen();
    QCOMPARE(rig.store->openState(), State::Ok);
    // And still only that one after a further reopen.
    QCOMPARE(rig.store->readAll().size(), 1);
}

void TestOpening::storeWithoutChecksumsGetsThemOnce()
{
    StoreRig rig;
    rig.store.reset();
    // The older shape: a write-ahead log, no checksum column, user_version 1 and two rows.
    QVERIFY(StoreRig::runSql(rig.storePath,
                             "PRAGMA journal_mode = WAL; CREATE TABLE settings (section TEXT NOT NULL COLLATE NOCASE, "
                             "key TEXT NOT NULL COLLATE NOCASE, value TEXT NOT NULL, PRIMARY KEY (section, key)) "
                             "WITHOUT ROWID; PRAGMA application_id = 0x4F52564E; PRAGMA user_version = 1; "
                             "INSERT INTO settings VALUES ('Startup', 'AuthorizedUserID', '$argon2id$hash'), "
                             "('CabinetNames', 'Cabinet1Name', 'Home');"));
    // Opening upgrades it.
    rig.reopen();
    QCOMPARE(rig.store->openState(), State::Ok);
    QCOMPARE(rig.rows("PRAGMA user_version"), QStringList{"2"});
    // Moved over from its write-ahead log to the journal.
    QCOMPARE(rig.rows("PRAGMA journal_mode"), QStringList{"delete"});
    QVERIFY(!QFileInfo::exists(rig.storePath + "-wal"));
    // Each row now has a 16-byte checksum.
    QCOMPARE(rig.rows("SELECT section, key, value, length(checksum) FROM settings ORDER BY section"),
             (QStringList{"CabinetNames|Cabinet1Name|Home|16", "Startup|AuthorizedUserID|$argon2id$hash|16"}));
    // The checksums now guard the values.
    rig.store.reset();
    // "Home" must occur once in the file for the flip to land.
    flipBit(rig.storePath, "Home", 0);
    rig.reopen();
    QCOMPARE(rig.store->openState(), State::Damaged);
    // The changed row is lost, so its section is reported.
    QCOMPARE(rig.store->lostSections(), QStringList{"CabinetNames"});
}

void TestOpening::handEditWithItsChecksumIsSound()
{
    StoreRig rig;
    fill(*rig.store);
    rig.store.reset();
    // The checksum as a person editing the store computes it: BLAKE2b, 16 bytes, no key, over
    // section, a zero byte, key, a zero byte, value.
    const QByteArray row("CabinetNames\0Cabinet2Name\0Work", 30);
    unsigned char sum[16];
    // sodium_init returns 0 or 1 on success and -1 on failure.
    QCOMPARE(sodium_init() >= 0, true);
    // crypto_generichash is libsodium's BLAKE2b; a null key of length 0 means unkeyed, with a
    // 16-byte output.
    crypto_generichash(sum, sizeof sum, reinterpret_cast<const unsigned char*>(row.constData()),
                       static_cast<unsigned long long>(row.size()), nullptr, 0);
    // The sum goes in as a blob literal X'...' of 32 hex digits.
    const QByteArray sql = "INSERT INTO settings VALUES ('CabinetNames', 'Cabinet2Name', 'Work', X'" +
                           QByteArray(reinterpret_cast<const char*>(sum), sizeof sum).toHex() + "')";
    QVERIFY(StoreRig::runSql(rig.storePath, sql.constData()));
    rig.reopen();
    QCOMPARE(rig.store->openState(), State::Ok);
    QCOMPARE(storedText(*rig.store, "CabinetNames", "Cabinet2Name"), QStringLiteral("Work"));

    // A value changed by hand without its checksum is found.
    rig.store.reset();
    // The value changes but keeps the old checksum.
    QVERIFY(StoreRig::runSql(rig.storePath, "UPDATE settings SET value = 'Play' WHERE key = 'Cabinet2Name'"));
    rig.reopen();
    QCOMPARE(rig.store->openState(), State::Damaged);
    // That row is lost and the default comes back; the other row of the section is kept.
    QCOMPARE(storedText(*rig.store, "CabinetNames", "Cabinet2Name", "<lost>"), QStringLiteral("<lost>"));
    QCOMPARE(storedText(*rig.store, "CabinetNames", "Cabinet1Name"), QStringLiteral("Home-Folder-Title"));
}

void TestOpening::readThatFailsIsNoMissingValue()
{
    // The real backend under a layer that makes its reads fail while asked to.
    class FailingReads : public StoreBackend {
    public:
        // m_failing refers to the test's local bool, so changing that bool later switches the
        // behaviour; the wrapper must not outlive it.
        FailingReads(std::unique_ptr<StoreBackend> real, const bool& failing)
            : m_real(std::move(real)), m_failing(failing)
        {
        }
        // While failing, each read fills its output with "half read" and returns false without
        // asking the real backend: the store must go by the return value, not by the output.
        bool value(const QString& section, const QString& key, std::optional<QString>& value) override
        {
            if (m_failing)
                value = QStringLiteral("half read");
            return !m_failing && m_real->value(section, key, value);
        }
        bool readSections(const QStringList& sections, StoreValues& values) override
        {
            if (m_failing)
                values.insert("CabinetNames", "Cabinet1Name", "half read");
            return !m_failing && m_real->readSections(sections, values);
        }
        bool readAll(QList<StoredValue>& values) override
        {
            if (m_failing)
                values.append({"CabinetNames", "Cabinet1Name", "half read"});
            return !m_failing && m_real->readAll(values);
        }
        // Writes pass straight through to the real backend.
        bool begin() override { return m_real->begin(); }
        bool save(const QString& section, const QString& key, const QString& value) override
        {
            return m_real->save(section, key, value);
        }
        bool removeSection(const QString& section) override { return m_real->removeSection(section); }
        bool removeAll() override { return m_real->removeAll(); }
        bool commit() override { return m_real->commit(); }
        void rollback() override { m_real->rollback(); }
        // Reports an I/O error while failing, and the real backend's error otherwise.
        QString error() const override { return m_failing ? QStringLiteral("disk I/O error") : m_real->error(); }

    private:
        std::unique_ptr<StoreBackend> m_real;
        const bool& m_failing;
    };

    StoreRig rig;
    fill(*rig.store);
    bool failing = false;
    // The factory wraps the backend that the store builds, so every read goes through
    // FailingReads.
    SettingsStore store(rig.storePath, [&failing](std::unique_ptr<StoreBackend> real) {
        return std::make_unique<FailingReads>(std::move(real), failing);
    });
    failing = true;
    // With reads failing, the default comes back rather than "half read", and the failure shows in
    // lastReadFailed and lastError.
    QCOMPARE(storedText(store, "Startup", "AuthorizedUserID", "<default>"), QStringLiteral("<default>"));
    QVERIFY(store.lastReadFailed());
    QCOMPARE(store.lastError(), QStringLiteral("disk I/O error"));
    QCOMPARE(store.stored(Layout::authorizedUserId()), std::nullopt);
    QVERIFY(store.lastReadFailed());
    QVERIFY(store.readAll().isEmpty());
    // readSections leaves no value for the key.
    QCOMPARE(store.readSections({"CabinetNames"}).value("CabinetNames", "Cabinet1Name"), std::nullopt);
    QVERIFY(store.lastReadFailed());

    // Once reads succeed again, the next read clears lastReadFailed.
    failing = false;
    QCOMPARE(storedText(store, "Startup", "AuthorizedUserID"), QStringLiteral("$argon2id$hash"));
    QVERIFY(!store.lastReadFailed());
    QCOMPARE(store.readAll().size(), kRows);
}

void TestOpening::everyCommitIsSyncedInFull()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Orvanta1_0.db");
    // Registered before any connection opens, so the backend's connection is among those recorded.
    const OpenConnections connections;
    // Made by the first change, and opened again as it stands.
    for (int run = 0; run < 2; ++run) {
        // The first run creates the file, the second opens it as it stands.
        SqliteBackend backend(path);
        QVERIFY(backend.open().state == SqliteBackend::Opening::State::Ok);
        QVERIFY(backend.begin());
        QVERIFY(backend.save("CabinetNames", "Cabinet1Name", QString::number(run)));
        QVERIFY(backend.commit());
        // {2} means exactly one open connection on the file, and it answers 2.
        QCOMPARE(OpenConnections::ask(path, "PRAGMA synchronous"), QList<int>{2}); // FULL
    }
}

void TestOpening::copyAsideLeavesTheLogToTheStore()
{
    StoreRig rig;
    rig.put("CabinetNames", "Cabinet1Name", "Before");
    const QString copy = rig.dir.filePath("copy.db");
    // The copy is made while the store stays open.
    QVERIFY(rig.store->copyAside(copy));
    // Another program opens the store and closes it again while this one keeps it open.
    QProcess other;
    // Another process opens and closes the store; "ok\n\n" is its state line followed by an empty
    // damage line.
    other.start(QStringLiteral(ORVANTA_STORE_DRIVER), {"open", rig.storePath});
    QVERIFY(other.waitForFinished());
    QCOMPARE(other.readAllStandardOutput(), QByteArray("ok\n\n"));

    // What this one commits afterwards reaches every reader: its log is still the store's.
    QVERIFY(rig.store->saveSetting("CabinetNames", "Cabinet1Name", "After"));
    // Read from disk by a fresh connection.
    QCOMPARE(rig.onDisk("CabinetNames", "Cabinet1Name"), QStringLiteral("After"));
    QCOMPARE(storedText(SettingsStore(copy), "CabinetNames", "Cabinet1Name"), QStringLiteral("Before"));
    // Copying aside left no drafts behind.
    QCOMPARE(QDir(rig.dir.path()).entryList({"*orvanta-draft*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    // A name taken in the meantime is not replaced.
    QVERIFY(!rig.store->copyAside(copy));
    QCOMPARE(storedText(SettingsStore(copy), "CabinetNames", "Cabinet1Name"), QStringLiteral("Before"));
    // Read and write for the owner only; Qt also reports ReadUser and WriteUser because this
    // process owns the file.
    QCOMPARE(QFile::permissions(copy), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

void TestOpening::linkedStoreIsTheFileAtItsEnd_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("sound") << "sound";
    QTest::newRow("not made yet") << "not made yet";
    QTest::newRow("damaged") << "damaged";
    QTest::newRow("a whole journal beside the file") << "whole journal";
    QTest::newRow("a journal cut short beside the file") << "cut journal";
}

// The store kept in a folder of the user's own files, reached through a link (by a relative name,
// through a folder that is a link too): its journal, its copies and its messages are those of the
// file at the link's end, and the link stays a link.
void TestOpening::linkedStoreIsTheFileAtItsEnd()
{
    QFETCH(QString, kind);
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath("dotfiles/orvanta"));
    QVERIFY(QDir(home.path()).mkpath("data"));
    // dots is a link to the dotfiles folder.
    QVERIFY(QFile::link(home.filePath("dotfiles"), home.filePath("dots")));
    const QString link = home.filePath("data/Orvanta1_0.db");
    // A relative target, reached through the dots link.
    QVERIFY(QFile::link("../dots/orvanta/store.db", link));
    // The real file behind both links.
    const QString target = home.filePath("dotfiles/orvanta/store.db");
    if (kind != "not made yet") {
        SettingsStore store(target);
        fill(store);
        // Enough rows that a change of them all writes pages before it commits.
        if (kind.endsWith("journal")) {
            SettingsStore::Transaction transaction(store);
            for (int k = 0; k < 200; ++k)
                store.saveSetting("Bulk", QStringLiteral("K%1").arg(k), QString(60, 'v'));
            QVERIFY(transaction.commit());
        }
    }
    // The bytes that a damaged copy is expected to hold.
    QByteArray database = StoreRig::readFile(target);
    QByteArray journal;
    if (kind == "damaged") {
        flipBit(target, "Home-Folder-Title", 0);
        // Read again after the flip.
        database = StoreRig::readFile(target);
    } else if (kind == "whole journal" || kind == "cut journal") {
        const Unfinished unfinished = unfinishedChange(target);
        QVERIFY(unfinished.database != database);
        database = unfinished.database;
        journal = unfinished.journal;
        // The first record cut in half: the journal cannot put back what the change wrote.
        if (kind == "cut journal")
            journal.truncate(4096 / 8 + (4096 + 8) / 2);
        QVERIFY(StoreRig::writeFile(target, database));
        QVERIFY(StoreRig::writeFile(target + "-journal", journal));
    }

    // Opened through the link.
    SettingsStore store(link);
    if (kind == "damaged" || kind == "cut journal") {
        QCOMPARE(store.openState(), State::Damaged);
        QCOMPARE(store.damage(), kind == "damaged" ? QStringLiteral("A value in it is not as it was stored.")
                                                   : QStringLiteral("The journal of a change that did not finish is "
                                                                    "cut short."));
        // Kept beside the file as it was found, its journal with it.
        QVERIFY2(store.damagedCopyPath().startsWith(target + ".damaged-"), qPrintable(store.damagedCopyPath()));
        QCOMPARE(StoreRig::readFile(store.damagedCopyPath()), database);
        if (kind == "cut journal")
            QCOMPARE(StoreRig::readFile(store.damagedCopyPath() + ".journal"), journal);
        // Only the row whose value was flipped is lost.
        if (kind == "damaged")
            QCOMPARE(store.keptValues(), kRows - 1);
    } else {
        QCOMPARE(store.damage(), QString());
        QCOMPARE(store.openState(), State::Ok);
        // An unmade store is empty; a sound one holds 20 rows; a whole journal is played back to
        // the committed 220.
        QCOMPARE(store.readAll().size(), kind == "not made yet" ? 0 : kind == "sound" ? kRows : kRows + 200);
        QCOMPARE(storedText(store, "CabinetNames", "Cabinet1Name", "<none>"),
                 kind == "not made yet" ? QStringLiteral("<none>") : QStringLiteral("Home-Folder-Title"));
    }
    // A journal that was played or kept aside is left with no bytes beside the real file.
    if (!journal.isEmpty())
        QCOMPARE(StoreRig::readFile(target + "-journal"), QByteArray());
    // A save and a copy aside go through the link.
    QVERIFY(store.saveSetting("CabinetNames", "Cabinet2Name", "Work"));
    QVERIFY(store.copyAside(home.filePath("dotfiles/orvanta/copy.db")));

    // The link is as it was, and every file is beside the one it leads to.
    QVERIFY(QFileInfo(link).isSymLink());
    // filePath gives the real file at the end of the links.
    QCOMPARE(store.filePath(), target);
    // symLinkTarget gives the absolute path through dots, not the resolved dotfiles path.
    QCOMPARE(QFile::symLinkTarget(link), home.filePath("dots/orvanta/store.db"));
    // data holds only the link: no journal, copy or damaged file was put beside it.
    QCOMPARE(QDir(home.filePath("data")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"Orvanta1_0.db"});
    QCOMPARE(storedText(SettingsStore(target), "CabinetNames", "Cabinet2Name"), QStringLiteral("Work"));
    QCOMPARE(storedText(SettingsStore(home.filePath("dotfiles/orvanta/copy.db")), "CabinetNames", "Cabinet2Name"),
             QStringLiteral("Work"));
}

ORVANTA_TEST_GUILESS_MAIN(TestOpening)
#include "tst_opening.moc"
