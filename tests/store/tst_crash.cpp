// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreRig.h"
#include "TestMain.h"

#include "store/SettingsStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// A process killed at any moment while it stores one action after another: the store always opens
// clean and holds the state before or after each action, never part of one.
// ORVANTA_CRASH_RUNS sets how many kills (default 25).
class TestCrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedAtAnyMomentLosesNoActionHalfWay();
    void killedWhileTheStoreIsFirstMade();
};

namespace {

int runsFromEnvironment()
{
    return qEnvironmentVariableIsSet("ORVANTA_CRASH_RUNS") ? qEnvironmentVariableIntValue("ORVANTA_CRASH_RUNS") : 25;
}

} // namespace

void TestCrash::killedAtAnyMomentLosesNoActionHalfWay()
{
    const int runs = runsFromEnvironment();
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("%d kills, seed %u", runs, seed);
    QRandomGenerator random(seed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Orvanta1_0.db"));
    int stored = 0; // the last action found whole on disk
    int killedMidway = 0;
    for (int run = 0; run < runs; ++run) {
        QProcess driver;
        driver.start(QStringLiteral(ORVANTA_STORE_DRIVER), {QStringLiteral("actions"), path});
        QVERIFY(driver.waitForStarted());
        // The moment is counted from the driver's first commit, so that a slow start on a busy machine
        // cannot use up every run before anything is stored.
        QByteArray output;
        while (!output.contains("committed ")) {
            QVERIFY2(driver.waitForReadyRead(10000), "the driver committed nothing");
            output += driver.readAllStandardOutput();
        }
        QThread::usleep(random.bounded(0u, 60000u));
        driver.kill();
        QVERIFY(driver.waitForFinished());
        output += driver.readAllStandardOutput();
        int printed = stored;
        const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1String("committed ")))
                printed = line.mid(10).toInt();
        }

        SettingsStore store(path);
        QCOMPARE(store.openState(), SettingsStore::OpenState::Ok);
        const int action =
            storedText(store, QStringLiteral("Crash"), QStringLiteral("Action"), QStringLiteral("0")).toInt();
        // Committed and said so, or committed just before the kill and not yet said.
        QVERIFY2(action == printed || action == printed + 1,
                 qPrintable(QStringLiteral("run %1: %2 on disk, %3 said").arg(run).arg(action).arg(printed)));
        killedMidway += action == printed ? 1 : 0;
        for (int section = 0; section < 8; ++section) {
            for (int key = 1; key <= 32; ++key) {
                const int value = storedText(store, QStringLiteral("Crash%1").arg(section),
                                             QStringLiteral("K%1").arg(key), QStringLiteral("0"))
                                      .toInt();
                QVERIFY2(value <= action, qPrintable(QStringLiteral("run %1: a later action's value").arg(run)));
                if (action > 0 && section == action % 8)
                    QCOMPARE(value, action); // the last action is there whole
            }
        }
        stored = action;
    }
    qInfo("%d actions stored, %d kills before the next commit", stored, killedMidway);
    QVERIFY(stored > 0);
}

// Each run starts without a store and is killed somewhere between its start and its first commit,
// where the database file is made: what is left opens as an empty store, never as a damaged one,
// and takes the next change.
void TestCrash::killedWhileTheStoreIsFirstMade()
{
    // How long a driver takes to its first commit, so that the kills fall where the file is made.
    QTemporaryDir measureDir;
    QProcess measured;
    QElapsedTimer clock;
    clock.start();
    measured.start(QStringLiteral(ORVANTA_STORE_DRIVER),
                   {QStringLiteral("actions"), measureDir.filePath(QStringLiteral("Orvanta1_0.db"))});
    while (!measured.readAllStandardOutput().contains("committed 1") && clock.elapsed() < 10000)
        QVERIFY(measured.waitForReadyRead(10000));
    const auto firstCommitUs = static_cast<quint32>(clock.nsecsElapsed() / 1000);
    measured.kill();
    measured.waitForFinished();

    const int runs = runsFromEnvironment();
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("%d kills within %u us, seed %u", runs, firstCommitUs, seed);
    QRandomGenerator random(seed);
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Orvanta1_0.db"));
        QProcess driver;
        driver.start(QStringLiteral(ORVANTA_STORE_DRIVER), {QStringLiteral("actions"), path});
        QVERIFY(driver.waitForStarted());
        QThread::usleep(random.bounded(firstCommitUs / 4, firstCommitUs + 1));
        driver.kill();
        QVERIFY(driver.waitForFinished());

        {
            SettingsStore store(path);
            QVERIFY2(store.openState() == SettingsStore::OpenState::Ok,
                     qPrintable(QStringLiteral("run %1: %2").arg(run).arg(store.damage())));
            // The next start clears what the killed one left half made.
            QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.new*")}, QDir::Files).join(" "), QString());
            SettingsStore::Transaction transaction(store);
            store.saveSetting(QStringLiteral("Crash"), QStringLiteral("After"), QStringLiteral("1"));
            QVERIFY2(transaction.commit(), qPrintable(store.lastError()));
        }
        // Nothing half made is left behind once the store has been used.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("Orvanta1_0.db"), QStringLiteral("Orvanta1_0.db-journal")}));
    }
}

ORVANTA_TEST_GUILESS_MAIN(TestCrash)
#include "tst_crash.moc"
