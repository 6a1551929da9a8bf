// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InstanceLock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The single-instance rule with real second processes against the lock file.
class TestInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondInstanceIsRefusedWhileTheFirstRuns();
    void longRunningInstanceIsNeverTakenForStale();
    void lockOfAKilledInstanceDoesNotKeepTheUserOut();
    void releasedLockLetsTheNextInstanceIn();
    void lockFileThatNamesNoHolderDoesNotKeepTheUserOut_data();
    void lockFileThatNamesNoHolderDoesNotKeepTheUserOut();
    void runningInstanceWithADamagedLockFileStillCounts();

private:
    QString lockPath() const { return m_dir.filePath(QStringLiteral("Orvanta1_0.lock")); }
    // Runs the gate's load step in a second process and returns what it printed.
    QStringList runGate() const;
    QTemporaryDir m_dir;
};

namespace {

const QStringList kRefused = {QStringLiteral("ended"),
                              QStringLiteral("Orvanta Application Already Running|Cannot load program again.")};

// Starts a process that takes the lock and keeps it until its input closes or it is killed.
void startHolder(QProcess& holder, const QString& lockPath)
{
    holder.start(QStringLiteral(ORVANTA_INSTANCE), {QStringLiteral("hold"), lockPath});
    QVERIFY(holder.waitForStarted());
    QVERIFY(holder.waitForReadyRead());
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
}

} // namespace

QStringList TestInstance::runGate() const
{
    QProcess second;
    second.start(QStringLiteral(ORVANTA_INSTANCE), {QStringLiteral("gate"), lockPath()});
    if (!second.waitForFinished() || second.exitCode() != 0)
        return {QStringLiteral("failed: ") + second.errorString()};
    return QString::fromUtf8(second.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestInstance::secondInstanceIsRefusedWhileTheFirstRuns()
{
    InstanceLock first(lockPath());
    QVERIFY(!first.anotherInstanceRunning());
    QVERIFY(first.held());

    QCOMPARE(runGate(), kRefused);
    // The running instance is not touched.
    QVERIFY(first.held());
    QVERIFY(QFile::exists(lockPath()));
}

void TestInstance::longRunningInstanceIsNeverTakenForStale()
{
    QProcess holder;
    startHolder(holder, lockPath());
    if (QTest::currentTestFailed())
        return;
    // A lock file a day old belongs to an instance that has run all day.
    QFile file(lockPath());
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    file.close();

    InstanceLock second(lockPath());
    QVERIFY(second.anotherInstanceRunning());
    QVERIFY(!second.held());
    QCOMPARE(runGate(), kRefused);

    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished());
}

void TestInstance::lockOfAKilledInstanceDoesNotKeepTheUserOut()
{
    QProcess holder;
    startHolder(holder, lockPath());
    if (QTest::currentTestFailed())
        return;
    holder.kill();
    QVERIFY(holder.waitForFinished());
    QVERIFY(QFile::exists(lockPath())); // left behind by the crash

    InstanceLock next(lockPath());
    QVERIFY(!next.anotherInstanceRunning());
    QVERIFY(next.held());
}

void TestInstance::releasedLockLetsTheNextInstanceIn()
{
    {
        InstanceLock first(lockPath());
        QVERIFY(first.held());
        first.release();
    }
    QVERIFY(!QFile::exists(lockPath()));
    QCOMPARE(runGate(), QStringList{QStringLiteral("login")});
}

void TestInstance::lockFileThatNamesNoHolderDoesNotKeepTheUserOut_data()
{
    QTest::addColumn<QByteArray>("content"); // "<folder>" for a folder in its place
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("garbage") << QByteArray("\x01\xff not a lock at all\n\n\n");
    QTest::newRow("a folder in its place") << QByteArray("<folder>");
}

void TestInstance::lockFileThatNamesNoHolderDoesNotKeepTheUserOut()
{
    QFETCH(QByteArray, content);
    if (content == "<folder>") {
        QVERIFY(QDir().mkpath(lockPath()));
    } else {
        QFile file(lockPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    {
        InstanceLock next(lockPath());
        QVERIFY(!next.anotherInstanceRunning());
        QVERIFY(next.held());
        QCOMPARE(runGate(), kRefused); // and it counts for the next one
    }
    QVERIFY(!QFileInfo::exists(lockPath()));
}

void TestInstance::runningInstanceWithADamagedLockFileStillCounts()
{
    QProcess holder;
    startHolder(holder, lockPath());
    if (QTest::currentTestFailed())
        return;
    // The holder's lock file loses its text, but the holder still holds it.
    QFile file(lockPath());
    QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
    file.write("garbage");
    file.close();

    InstanceLock second(lockPath());
    QVERIFY(second.anotherInstanceRunning());
    QVERIFY(!second.held());

    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished());
}

QTEST_MAIN(TestInstance)
#include "tst_instance.moc"
