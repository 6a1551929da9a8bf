// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreRig.h"
#include "TestMain.h"

#include "store/RollbackJournal.h"
#include "store/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using State = RollbackJournal::State;

// The journal's reading, over journals SQLite itself wrote while a change was open (the fixtures'
// README says how they were made), as they are and changed as damage or a cut would change them.
class TestRollbackJournal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void journalAsSqliteWroteItIsReplayedWhole_data();
    void journalAsSqliteWroteItIsReplayedWhole();
    void changedJournalIsJudged_data();
    void changedJournalIsJudged();
    void cutOffCopyIsToldFromAChange_data();
    void cutOffCopyIsToldFromAChange();
};

namespace {

// The fixtures' headers are a sector apart: SQLite wrote them with 512-byte sectors.
constexpr int kSector = 512;
constexpr int kRows = 18;

QByteArray fixture(const QString& name)
{
    return StoreRig::readFile(QFINDTESTDATA("../fixtures/journals/" + name));
}

// What each change journal holds: its page size, and where its last synced header and the last
// of the records it counts end; what follows is the start of a header SQLite had not yet synced.
struct JournalLayout {
    int pageSize;
    int lastHeader;
    int syncedEnd;
};

JournalLayout layoutOf(const QString& name)
{
    if (name == "change-512.db") // pages 3, then 2 and 4, each under a header of its own
        return {512, 3 * kSector, 3 * kSector + kSector + 2 * (512 + 8)};
    if (name == "change-4096.db")
        return {4096, 0, kSector + 4096 + 8};
    return {65536, 0, kSector + 65536 + 8};
}

void flip(QByteArray& bytes, qsizetype at)
{
    bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
}

} // namespace

void TestRollbackJournal::journalAsSqliteWroteItIsReplayedWhole_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"change-512.db", "change-4096.db", "change-65536.db"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The page size comes from the database's header (65536 written as 1), the journal is one to put
// back, and SQLite, let near the files, puts back every row as it was committed.
void TestRollbackJournal::journalAsSqliteWroteItIsReplayedWhole()
{
    QFETCH(QString, name);
    const QByteArray database = fixture(name);
    const QByteArray journal = fixture(name + "-journal");
    const JournalLayout layout = layoutOf(name);
    QCOMPARE(database.size() % layout.pageSize, 0);
    QVERIFY(journal.size() > layout.syncedEnd);
    QCOMPARE(RollbackJournal::pageSizeOf(database.left(100)), qint64(layout.pageSize));
    QCOMPARE(RollbackJournal::pageSizeOf(database.left(17)), qint64(0));
    QCOMPARE(RollbackJournal::inspect(journal, layout.pageSize), State::ToReplay);
    // Beside a database of any other page size the journal is not its own.
    for (const qint64 other : {512, 1024, 4096, 32768, 65536})
        if (other != layout.pageSize)
            QCOMPARE(RollbackJournal::inspect(journal, other), State::Damaged);

    QTemporaryDir dir;
    const QString path = dir.filePath("Orvanta1_0.db");
    QVERIFY(StoreRig::writeFile(path, database) && StoreRig::writeFile(path + "-journal", journal));
    SettingsStore store(path);
    QCOMPARE(store.openState(), SettingsStore::OpenState::Ok);
    QCOMPARE(store.damage(), QString());
    const QList<StoredValue> values = store.readAll();
    QCOMPARE(values.size(), kRows);
    for (const StoredValue& value : values)
        QCOMPARE(value.value, "/home/user/Folder " + value.key.mid(3));
    QCOMPARE(StoreRig::readFile(path + "-journal"), QByteArray());
}

void TestRollbackJournal::changedJournalIsJudged_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("harm");
    QTest::addColumn<State>("expected");
    const QList<std::pair<const char*, State>> harms = {
        {"nothing", State::ToReplay},
        {"a bit of its mark", State::Damaged},
        {"a bit of its page size", State::Damaged},
        // SQLite would take neither sector size, and stop before the records it moved to follow it.
        {"its sector size 768, not a power of two", State::Damaged},
        {"its sector size 256, below 512", State::Damaged},
        {"its count as a journal with no syncs writes it", State::Damaged},
        {"the first record's page number zeroed", State::Damaged},
        {"a bit of the first record's checksum", State::Damaged},
        {"a bit of a byte the checksum covers", State::Damaged},
        {"a bit of a byte the checksum leaves out", State::ToReplay},
        {"a bit of the last synced header's mark", State::Damaged},
        {"a bit of the last synced record's checksum", State::Damaged},
        {"its first header not yet synced", State::None},
        {"its count zeroed", State::None},
        {"emptied", State::None},
        {"cut inside its header", State::Cut},
        {"cut after its header, in the header's sector", State::Cut},
        {"cut at a page boundary before its last synced record", State::Cut},
        {"cut inside the last synced record's page", State::Cut},
        {"cut one byte short of its synced records", State::Cut},
        {"cut where its synced records end", State::ToReplay},
        {"cut where the unsynced header starts", State::ToReplay},
    };
    for (const char* name : {"change-512.db", "change-4096.db", "change-65536.db"})
        for (const auto& [harm, expected] : harms)
            QTest::addRow("%s, %s", name, harm) << QString::fromLatin1(name) << QString::fromLatin1(harm) << expected;
}

// A journal changed after SQLite wrote it: what SQLite would replay only in part, or not at all,
// is damaged or cut, never a change to put back; what it would not look at changes nothing.
void TestRollbackJournal::changedJournalIsJudged()
{
    QFETCH(QString, name);
    QFETCH(QString, harm);
    QFETCH(State, expected);
    QByteArray journal = fixture(name + "-journal");
    const JournalLayout layout = layoutOf(name);
    const int recordSize = layout.pageSize + 8;
    const int lastRecord = layout.syncedEnd - recordSize;
    const int unsyncedHeader = (layout.syncedEnd + kSector - 1) / kSector * kSector;
    QVERIFY(journal.size() > unsyncedHeader);
    QCOMPARE(journal.mid(unsyncedHeader, 12), QByteArray(12, '\0'));

    const auto put32 = [&journal](int at, quint32 number) {
        for (int i = 0; i < 4; ++i)
            journal[at + i] = static_cast<char>(number >> (24 - 8 * i));
    };
    if (harm == "a bit of its mark")
        flip(journal, 5);
    else if (harm == "a bit of its page size")
        put32(24, static_cast<quint32>(layout.pageSize == 65536 ? 32768 : layout.pageSize * 2));
    else if (harm == "its sector size 768, not a power of two") {
        put32(20, 768);
        journal.insert(kSector, QByteArray(256, '\0'));
    } else if (harm == "its sector size 256, below 512") {
        put32(20, 256);
        journal.remove(256, 256);
    } else if (harm == "its count as a journal with no syncs writes it")
        put32(8, 0xFFFFFFFF);
    else if (harm == "the first record's page number zeroed")
        put32(kSector, 0);
    else if (harm == "a bit of the first record's checksum")
        flip(journal, kSector + 4 + layout.pageSize + 3);
    else if (harm == "a bit of a byte the checksum covers")
        flip(journal, kSector + 4 + layout.pageSize - 200);
    else if (harm == "a bit of a byte the checksum leaves out")
        flip(journal, kSector + 4 + layout.pageSize - 201);
    else if (harm == "a bit of the last synced header's mark")
        flip(journal, layout.lastHeader + 7);
    else if (harm == "a bit of the last synced record's checksum")
        flip(journal, layout.syncedEnd - 1);
    else if (harm == "its first header not yet synced")
        journal.replace(0, 12, QByteArray(12, '\0'));
    else if (harm == "its count zeroed")
        put32(8, 0);
    else if (harm == "emptied")
        journal.clear();
    else if (harm == "cut inside its header")
        journal.truncate(20);
    else if (harm == "cut after its header, in the header's sector")
        journal.truncate(100);
    else if (harm == "cut at a page boundary before its last synced record")
        journal.truncate(lastRecord);
    else if (harm == "cut inside the last synced record's page")
        journal.truncate(lastRecord + 4 + layout.pageSize / 2);
    else if (harm == "cut one byte short of its synced records")
        journal.truncate(layout.syncedEnd - 1);
    else if (harm == "cut where its synced records end")
        journal.truncate(layout.syncedEnd);
    else if (harm == "cut where the unsynced header starts")
        journal.truncate(unsyncedHeader);
    else
        QCOMPARE(harm, "nothing");
    QCOMPARE(RollbackJournal::inspect(journal, layout.pageSize), expected);
}

void TestRollbackJournal::cutOffCopyIsToldFromAChange_data()
{
    QTest::addColumn<QString>("copy");    // the fixture the copy's bytes come from; "empty" or "none"
    QTest::addColumn<QString>("journal"); // the fixture the journal's bytes come from
    QTest::addColumn<QString>("harm");
    QTest::addColumn<bool>("cutOff");
    QTest::newRow("a copy cut off as SQLite left it") << "copy-512.db"
                                                      << "copy-512.db"
                                                      << "nothing" << true;
    QTest::newRow("its journal, the copy gone") << "none"
                                                << "copy-512.db"
                                                << "nothing" << true;
    QTest::newRow("a change to a store") << "change-4096.db"
                                         << "change-4096.db"
                                         << "nothing" << false;
    QTest::newRow("a change to a store, at 65536 bytes a page") << "change-65536.db"
                                                                << "change-65536.db"
                                                                << "nothing" << false;
    QTest::newRow("an empty copy beside any journal") << "empty"
                                                      << "change-512.db"
                                                      << "nothing" << true;
    QTest::newRow("an empty copy beside an empty journal") << "empty"
                                                           << "copy-512.db"
                                                           << "emptied" << true;
    QTest::newRow("a bit of its mark") << "copy-512.db"
                                       << "copy-512.db"
                                       << "mark" << false;
    QTest::newRow("its page count made one") << "copy-512.db"
                                             << "copy-512.db"
                                             << "one page" << false;
    QTest::newRow("cut before its page count") << "copy-512.db"
                                               << "copy-512.db"
                                               << "cut" << false;
}

// A copy made under its final name counts as cut off only when its journal says it was empty when
// the change began, or it is empty still: a store's own journal never does.
void TestRollbackJournal::cutOffCopyIsToldFromAChange()
{
    QFETCH(QString, copy);
    QFETCH(QString, journal);
    QFETCH(QString, harm);
    QFETCH(bool, cutOff);
    QByteArray journalBytes = fixture(journal + "-journal");
    QVERIFY(journalBytes.size() >= kSector);
    if (harm == "emptied")
        journalBytes.clear();
    else if (harm == "mark")
        flip(journalBytes, 0);
    else if (harm == "one page")
        journalBytes[19] = 1;
    else if (harm == "cut")
        journalBytes.truncate(19);
    QTemporaryDir dir;
    const QString path = dir.filePath("Orvanta1_0.db.before-restore-20260101-100000");
    QVERIFY(StoreRig::writeFile(path + "-journal", journalBytes));
    if (copy == "empty")
        QVERIFY(StoreRig::writeFile(path, QByteArray()));
    else if (copy != "none")
        QVERIFY(StoreRig::writeFile(path, fixture(copy)));
    QCOMPARE(RollbackJournal::isCutOffCopy(QFile::encodeName(path), QFile::encodeName(path + "-journal")), cutOff);
}

ORVANTA_TEST_GUILESS_MAIN(TestRollbackJournal)
#include "tst_rollbackjournal.moc"
