// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedDialogs.h"
#include "StoreRig.h"
#include "TestMain.h"

#include "exchange/BackupExport.h"
#include "store/AccessCode.h"
#include "store/Layout.h"
#include "store/SettingsStore.h"
#include "ui/StoreAlerts.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// A store that looks damaged is waited on until it has stayed as it was for a while, as a copy
// into place may pause. Nothing but the test touches its files, and it starts the salvage over at
// every kill point: the waits of the store's code in this process pass at once, as the kill shim
// makes them pass in the flow's own.
extern "C" int usleep(useconds_t /*microseconds*/)
{
    return 0;
}

// The real program's flows, each in a process of its own (killpoint_flow) that the kill shim ends
// with SIGKILL just before its k-th call that changes a file (write, pwrite, fsync, fdatasync,
// ftruncate, rename, link, unlink) under the test's folder, for every k until a run gets through.
// After each kill the next start, made here as the program makes it, finds the store sound, holding
// the state before the flow or after it, and nothing left beside it but what one of the two has:
// every other file (the backup, a copy set aside, the earlier settings file) holds the bytes it had
// before or after the flow, and no draft stays.
class TestKillPoints : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyKillLeavesTheFlowWholeOrAbsent_data();
    void everyKillLeavesTheFlowWholeOrAbsent();
    void aCommitSyncsTheJournalTheFolderAndTheFile();

private:
    // Brings the run folder back to the flow's starting state.
    void startFrom(const QString& flow);
    struct Run {
        bool killed = false;
        int exitCode = 0;
        QByteArray output;
        QByteArray errors;
    };
    // Runs the flow under the shim, killed at the k-th call (0: never).
    Run run(const QString& flow, int k, bool trace = false) const;

    // On a file system in memory where there is one: a kill leaves what the kernel was given, on any
    // file system, and the many syncs of the runs then cost nothing.
    QTemporaryDir m_dir{QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                            ? QStringLiteral("/dev/shm/tst_killpoints-XXXXXX")
                            : QDir::tempPath() + QStringLiteral("/tst_killpoints-XXXXXX")};
    QString m_root; // where every run works: the store's and the backup's places are stored in it
    QString m_hash;
    QMap<QString, QMap<QString, QByteArray>> m_templates; // flow → its files' bytes
};

namespace {

const QString kCode = QStringLiteral("Secret123");

// The flows that happen at the program's start; every later start takes them up again.
bool atOpening(const QString& flow)
{
    return flow == QLatin1String("salvage") || flow == QLatin1String("import") || flow == QLatin1String("migrate");
}

// Every file under root, by its path there, with its bytes.
QMap<QString, QByteArray> filesUnder(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(root).relativeFilePath(path), StoreRig::readFile(path));
    }
    return files;
}

void putFiles(const QString& root, const QMap<QString, QByteArray>& files)
{
    QDir(root).removeRecursively();
    for (const QString& folder : {QStringLiteral("data"), QStringLiteral("backup"), QStringLiteral("config")})
        QVERIFY(QDir().mkpath(root + QLatin1Char('/') + folder));
    QVERIFY(QFile::setPermissions(root + QStringLiteral("/data"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        const QString path = root + QLatin1Char('/') + file.key();
        QVERIFY(StoreRig::writeFile(path, file.value()));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
}

// A name with its times, numbers and a draft's random part taken out: the copies and drafts of two
// runs are named alike.
QString general(const QString& name)
{
    static const QRegularExpression random(QStringLiteral("(\\.orvanta-draft-)[A-Za-z0-9]{8}"));
    static const QRegularExpression digits(QStringLiteral("[0-9]+(-[0-9]+)*"));
    return QString(name).replace(random, QStringLiteral("\\1*")).replace(digits, QStringLiteral("#"));
}

// The files a traced run synced, in order, by their general names: "data" is the store's folder.
// Which of the two syncs a library calls is its own choice; what is synced, in which order, is not.
QStringList syncedIn(const QByteArray& trace)
{
    static const QRegularExpression sync(QStringLiteral("^kill point [0-9]+: (fsync|fdatasync) (.*)$"));
    QStringList synced;
    for (const QByteArray& line : trace.split('\n'))
        if (const QRegularExpressionMatch match = sync.match(QString::fromUtf8(line)); match.hasMatch())
            synced.append(general(match.captured(2)));
    return synced;
}

// What a start finds: how the store opened, what it holds, and the files around it.
struct Found {
    SettingsStore::OpenState state = SettingsStore::OpenState::Ok;
    QString contents;
    QMap<QString, QByteArray> files;
};

// The next start, as the program's start takes it before its gate: the store opened and checked,
// the earlier settings file taken over, a backup's draft removed.
Found nextStart(const QString& root)
{
    Found found;
    const QString storePath = root + QStringLiteral("/data/Orvanta1_0.db");
    {
        ScriptedDialogs dialogs;
        dialogs.answer(Dialogs::Answer::Ok); // a damaged store is reported
        SettingsStore store(storePath);
        found.state = store.openState();
        if (!StoreAlerts::reportOpening(store, dialogs)) {
            found.contents = QStringLiteral("<cannot be checked: %1>").arg(store.damage());
            return found;
        }
        StoreAlerts::importEarlierSettings(store, root + QStringLiteral("/config/Orvanta1_0.ini"), dialogs);
        QStringList lines;
        for (const StoredValue& value : store.readAll())
            lines.append(
                value.section + QLatin1Char('/') + value.key + QLatin1Char('=') +
                (value.value.startsWith(QLatin1String("$argon2id$")) ? QStringLiteral("<hash>") : value.value));
        found.contents = lines.join(QLatin1Char('\n'));
        if (store.lastReadFailed())
            found.contents = QStringLiteral("<unread: %1>").arg(store.lastError());
    }
    BackupExport::removeLeftovers(root + QStringLiteral("/backup"));
    found.files = filesUnder(root);
    return found;
}

// Whether every file found is one that the state before or after the flow has, with the bytes it
// had there, and no name more often than either has it; the store's own files are compared by what
// they hold. Names the first file that is not.
QString strayIn(const QMap<QString, QByteArray>& found, const QMap<QString, QByteArray>& before,
                const QMap<QString, QByteArray>& after)
{
    QMap<QString, QList<QByteArray>> allowed;
    QMap<QString, int> most;
    for (const QMap<QString, QByteArray>* state : {&before, &after}) {
        QMap<QString, int> counts;
        for (auto file = state->cbegin(); file != state->cend(); ++file) {
            allowed[general(file.key())].append(file.value());
            ++counts[general(file.key())];
        }
        for (auto count = counts.cbegin(); count != counts.cend(); ++count)
            most[count.key()] = std::max(most.value(count.key()), count.value());
    }
    QMap<QString, int> counts;
    for (auto file = found.cbegin(); file != found.cend(); ++file) {
        const QString name = general(file.key());
        // A start killed once it had set a damaged store aside sets it aside again at the next
        // start: a second whole copy of it, which the user is told of.
        const bool damagedCopy = name.contains(QLatin1String(".damaged-"));
        if (++counts[name] > most.value(name) && !damagedCopy)
            return file.key();
        const bool storeFile = file.key() == QLatin1String("data/Orvanta1_0.db") ||
                               file.key() == QLatin1String("data/Orvanta1_0.db-journal");
        if (!storeFile && !allowed.value(name).contains(file.value()))
            return file.key() + QStringLiteral(" (its bytes)");
    }
    return QString();
}

} // namespace

void TestKillPoints::initTestCase()
{
    m_root = m_dir.filePath(QStringLiteral("run"));
    const QString store = m_root + QStringLiteral("/data/Orvanta1_0.db");
    const QString backup = m_root + QStringLiteral("/backup");
    const auto fill = [&](SettingsStore& values) {
        values.saveSetting(QStringLiteral("CabinetNames"), QStringLiteral("Cabinet1Name"), QStringLiteral("Home"));
        values.saveSetting(QStringLiteral("Cabinet0Shelves"), QStringLiteral("Shelf1Name"), QStringLiteral("Work"));
        values.saveSetting(QStringLiteral("Cabinet0Shelf1Locations"), QStringLiteral("Cabinet0Shelf1Location1Title"),
                           QStringLiteral("First"));
        values.saveSetting(QStringLiteral("Cabinet0Shelf1Locations"), QStringLiteral("Cabinet0Shelf1Location1Path"),
                           QStringLiteral("/srv/first"));
        values.saveSetting(QStringLiteral("Cabinet0Shelf1Locations"), QStringLiteral("Cabinet0Shelf1Location2Title"),
                           QStringLiteral("Second"));
        values.saveSetting(QStringLiteral("Cabinet0Shelf1Locations"), QStringLiteral("Cabinet0Shelf1Location2Path"),
                           QStringLiteral("/srv/second"));
    };

    // The backup to restore: other cabinets, from an earlier day.
    putFiles(m_root, {});
    {
        SettingsStore earlier(m_dir.filePath(QStringLiteral("earlier.db")));
        SettingsStore::Transaction transaction(earlier);
        earlier.saveSetting(QStringLiteral("CabinetNames"), QStringLiteral("Cabinet1Name"), QStringLiteral("Earlier"));
        earlier.saveSetting(QStringLiteral("Cabinet0Shelves"), QStringLiteral("Shelf4Name"), QStringLiteral("Kept"));
        earlier.saveSetting(QStringLiteral("Cabinet2Shelf9Locations"), QStringLiteral("Cabinet2Shelf9Location9Path"),
                            QStringLiteral("/srv/kept"));
        QVERIFY(transaction.commit());
        QCOMPARE(BackupExport::exportSettings(earlier, backup + QLatin1Char('/') + BackupExport::kFileName),
                 std::nullopt);
    }
    // A registered code, a backup folder, a named shelf with two folder-locations.
    {
        SettingsStore values(store);
        QVERIFY(AccessCode::storeHash(values, kCode));
        m_hash = values.read(Layout::authorizedUserId());
        SettingsStore::Transaction transaction(values);
        values.save(Layout::backupPath(), backup);
        fill(values);
        QVERIFY(transaction.commit());
    }
    const QMap<QString, QByteArray> base = filesUnder(m_root);
    for (const char* flow : {"swap", "undo", "redo", "backup", "restore", "delete-all", "change-code"})
        m_templates.insert(QLatin1String(flow), base);

    // The first start: no store yet.
    QMap<QString, QByteArray> bare = base;
    bare.remove(QStringLiteral("data/Orvanta1_0.db"));
    bare.remove(QStringLiteral("data/Orvanta1_0.db-journal"));
    m_templates.insert(QStringLiteral("register"), bare);

    // The earlier settings file, with the code in its older form.
    QMap<QString, QByteArray> ini = bare;
    ini.insert(QStringLiteral("config/Orvanta1_0.ini"),
               "[Startup]\r\nAuthorizedUserID=" + AccessCode::scramble(kCode).toUtf8() +
                   "\r\n[CabinetNames]\r\nCabinet1Name=Home\r\n[Cabinet0Shelves]\r\nShelf1Name=Work\r\n");
    m_templates.insert(QStringLiteral("import"), ini);

    // A value changed behind the store's back: its checksum no longer holds.
    putFiles(m_root, base);
    QVERIFY(StoreRig::runSql(store, "UPDATE settings SET value = 'Tampered' WHERE key = 'Shelf1Name'"));
    m_templates.insert(QStringLiteral("salvage"), filesUnder(m_root));

    // A store of the first version: no checksums, a write-ahead log.
    putFiles(m_root, bare);
    QVERIFY(StoreRig::runSql(
        store, qPrintable(QStringLiteral("PRAGMA journal_mode = WAL; CREATE TABLE settings (section TEXT NOT NULL "
                                         "COLLATE NOCASE, key TEXT NOT NULL COLLATE NOCASE, value TEXT NOT NULL, "
                                         "PRIMARY KEY (section, key)) WITHOUT ROWID; PRAGMA application_id = "
                                         "0x4F52564E; PRAGMA user_version = 1; INSERT INTO settings VALUES "
                                         "('Startup', 'AuthorizedUserID', '%1'), ('Startup', 'BackupPath', '%2'), "
                                         "('CabinetNames', 'Cabinet1Name', 'Home'), ('Cabinet0Shelves', "
                                         "'Shelf1Name', 'Work');")
                              .arg(m_hash, backup))));
    m_templates.insert(QStringLiteral("migrate"), filesUnder(m_root));
}

void TestKillPoints::startFrom(const QString& flow)
{
    putFiles(m_root, m_templates.value(flow));
}

TestKillPoints::Run TestKillPoints::run(const QString& flow, int k, bool trace) const
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ORVANTA_KILL_PRELOAD));
    environment.insert(QStringLiteral("ORVANTA_KILL_UNDER"), m_root);
    environment.insert(QStringLiteral("ORVANTA_KILL_AT"), QString::number(k));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (trace)
        environment.insert(QStringLiteral("ORVANTA_KILL_TRACE"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(ORVANTA_KILL_FLOW), {atOpening(flow) ? QStringLiteral("open") : flow, m_root});
    Run result;
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        result.exitCode = -1;
    }
    result.killed = child.exitStatus() == QProcess::CrashExit;
    if (!result.killed && result.exitCode == 0)
        result.exitCode = child.exitCode();
    result.output = child.readAllStandardOutput();
    result.errors = child.readAllStandardError();
    return result;
}

void TestKillPoints::everyKillLeavesTheFlowWholeOrAbsent_data()
{
    QTest::addColumn<QString>("flow");
    // What the whole run syncs, in order: without any of it a power cut could lose what the flow
    // said was done, or leave it half made.
    QTest::addColumn<QStringList>("syncs");
    // One commit: the journal with the former pages, its folder, the journal's count of them, the
    // file with the change, the journal once emptied.
    const auto commitOf = [](const QString& file) {
        const QString journal = file + QStringLiteral("-journal");
        return QStringList{journal, QStringLiteral("data"), journal, file, journal};
    };
    const QStringList commit = commitOf(QStringLiteral("data/Orvanta#_#.db"));
    // A store made whole under a name of its own, renamed into place, its folder synced.
    const QStringList made = commitOf(QStringLiteral("data/.Orvanta#_#.db.orvanta-draft-*")) + QStringList{"data"};
    const QString restoreCopy = QStringLiteral("data/.Orvanta#_#.db.before-restore-#.orvanta-draft-*");
    QTest::newRow("restore")
        << "restore"
        << QStringList{restoreCopy + "-journal", "data", restoreCopy + "-journal", restoreCopy, restoreCopy, "data"} +
               commit;
    // The draft, a file without a name until it is linked in place, then the folder the rename
    // changed.
    QTest::newRow("backup") << "backup" << QStringList{"backup/## (deleted)", "backup"};
    QTest::newRow("salvage") << "salvage"
                             << QStringList{"data/.Orvanta#_#.db.damaged-#.orvanta-draft-*", "data"} + made;
    QTest::newRow("import") << "import"
                            << QStringList{"config/Orvanta#_#.ini.imported.lock", "config/## (deleted)"} + made +
                                   commit + QStringList{"config/Orvanta#_#.ini", "config"} + commit;
    QTest::newRow("migrate") << "migrate" << commit + commit;
    QTest::newRow("register") << "register" << made + commit;
    for (const char* flow : {"swap", "undo", "redo", "delete-all", "change-code"})
        QTest::newRow(flow) << QString::fromLatin1(flow) << commit;
}

void TestKillPoints::everyKillLeavesTheFlowWholeOrAbsent()
{
    QFETCH(QString, flow);
    QFETCH(QStringList, syncs);
    QElapsedTimer clock;
    clock.start();
    // The states before and after the flow, as the next start finds them. An undo starts from the
    // swap it takes back, a redo from the state that swap started from.
    startFrom(flow);
    const QMap<QString, QByteArray> beforeFiles = filesUnder(m_root);
    Found before;
    if (flow == QLatin1String("undo") || flow == QLatin1String("redo")) {
        const Run earlier = run(flow == QLatin1String("undo") ? QStringLiteral("swap") : QStringLiteral("undo"), 0);
        QVERIFY2(!earlier.killed && earlier.exitCode == 0, (earlier.output + earlier.errors).constData());
        before = nextStart(m_root);
    } else if (!atOpening(flow)) {
        before = nextStart(m_root);
    }
    startFrom(flow);
    const Run whole = run(flow, 0, true);
    QVERIFY2(!whole.killed && whole.exitCode == 0, (whole.output + whole.errors).constData());
    QCOMPARE(syncedIn(whole.errors), syncs);
    const Found after = nextStart(m_root);
    QCOMPARE(after.state, SettingsStore::OpenState::Ok);
    QVERIFY2(after.contents != before.contents || after.files != beforeFiles, qPrintable(after.contents));

    int k = 1;
    for (;; ++k) {
        startFrom(flow);
        const Run killed = run(flow, k);
        if (!killed.killed) {
            QVERIFY2(killed.exitCode == 0, (killed.output + killed.errors).constData());
            break;
        }
        const QString at = QStringLiteral("killed at call %1: ").arg(k);
        const Found found = nextStart(m_root);
        // A store still damaged is set aside again; any other is sound.
        if (found.state != SettingsStore::OpenState::Ok)
            QVERIFY2(flow == QLatin1String("salvage") && found.state == SettingsStore::OpenState::Damaged,
                     qPrintable(at + found.contents));
        if (atOpening(flow))
            QVERIFY2(found.contents == after.contents, qPrintable(at + found.contents));
        else
            QVERIFY2(found.contents == before.contents || found.contents == after.contents,
                     qPrintable(at + found.contents));
        const QString stray = strayIn(found.files, beforeFiles, after.files);
        QVERIFY2(stray.isEmpty(), qPrintable(at + stray + QStringLiteral(" is left\n") +
                                             QStringList(found.files.keys()).join(QLatin1Char(' '))));
    }
    qInfo("%s: %d kill points, %lld ms", qPrintable(flow), k - 1, clock.elapsed());
    // Every call the whole run made was a kill point.
    QCOMPARE(k - 1, static_cast<int>(whole.errors.count("kill point ")));
    QVERIFY(k > 1);
}

void TestKillPoints::aCommitSyncsTheJournalTheFolderAndTheFile()
{
    // A swap is one plain action: one commit.
    startFrom(QStringLiteral("swap"));
    const Run swap = run(QStringLiteral("swap"), 0, true);
    QVERIFY2(!swap.killed && swap.exitCode == 0, (swap.output + swap.errors).constData());
    // The journal with the former pages, the folder that holds it, the journal's count of them, the
    // file with the change, and the journal once emptied: without any of them a power cut could
    // lose the action or leave it half made.
    QCOMPARE(syncedIn(swap.errors), (QStringList{"data/Orvanta#_#.db-journal", "data", "data/Orvanta#_#.db-journal",
                                                 "data/Orvanta#_#.db", "data/Orvanta#_#.db-journal"}));
}

ORVANTA_TEST_MAIN(TestKillPoints)
#include "tst_killpoints.moc"
