// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedDialogs.h"
#include "TestMain.h"

#include "app/InstanceGuard.h"
#include "app/Startup.h"
#include "store/AccessCode.h"
#include "store/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <cerrno>
#include <optional>

// One copy of the program at a time, with real other copies in processes of their own.
class TestInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void secondCopyIsRefusedWithoutOpeningTheStore();
    void laterCopiesAreRefusedAndTheFirstBringsUpItsWindow();
    void nameIsFreeOnceItsHolderHasGone_data();
    void nameIsFreeOnceItsHolderHasGone();
    void copyThatCannotTellWhetherItIsAloneDoesNotRun();
    void nameThatCannotBeTakenIsNeverTakenForARunningCopy_data();
    void nameThatCannotBeTakenIsNeverTakenForARunningCopy();
    void runningCopyBringsUpItsGateWhenAnotherStarts();
    void nameIsOnePerUserAndStore();
    void onlyThisUsersCopiesCount();

private:
    struct Run {
        int exitCode = -1;
        QStringList lines;
    };
    // Runs the program's start in a process of its own over this test's store.
    Run runStart(const QString& name) const;
    // Unique to this process and test: neither a real copy nor another test answers to it.
    static QString name();
    QString storePath() const { return m_dir->filePath(QStringLiteral("Orvanta1_0.db")); }
    QStringList filesBeside() const { return QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // Garbage where the store is: a copy that opens it keeps it aside as damaged.
    QByteArray putDamagedStore() const;

    std::optional<QTemporaryDir> m_dir;
};

namespace {

const QString kRefused = QStringLiteral("exclamation|Orvanta Application Already Running|Cannot load program again.");

// Starts a process that takes the name and keeps it until its input closes or it is killed.
void startHolder(QProcess& holder, const QString& name)
{
    holder.start(QStringLiteral(ORVANTA_INSTANCE), {QStringLiteral("hold"), name});
    QVERIFY(holder.waitForStarted());
    QVERIFY(holder.waitForReadyRead());
    QCOMPARE(holder.readLine().trimmed(), QByteArray("only"));
}

// The next lines the process says.
QList<QByteArray> nextLines(QProcess& process, int count)
{
    QList<QByteArray> lines;
    while (lines.size() < count && (process.canReadLine() || process.waitForReadyRead())) {
        while (lines.size() < count && process.canReadLine())
            lines.append(process.readLine().trimmed());
    }
    return lines;
}

void endHolder(QProcess& holder)
{
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished());
    QCOMPARE(holder.exitCode(), 0);
}

} // namespace

void TestInstance::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
}

QString TestInstance::name()
{
    return QStringLiteral("tst_instance-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QString::fromLatin1(QTest::currentTestFunction()));
}

QByteArray TestInstance::putDamagedStore() const
{
    const QByteArray garbage("\x01\xff not a database at all\n\n\n");
    QFile file(storePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(garbage) != garbage.size())
        return {};
    return garbage;
}

TestInstance::Run TestInstance::runStart(const QString& name) const
{
    QProcess copy;
    copy.start(QStringLiteral(ORVANTA_INSTANCE),
               {QStringLiteral("start"), name, storePath(), m_dir->filePath(QStringLiteral("Orvanta1_0.ini"))});
    copy.closeWriteChannel(); // a gate that comes up ends at once
    if (!copy.waitForFinished() || copy.exitStatus() != QProcess::NormalExit)
        return {-1, {QStringLiteral("failed: ") + copy.errorString()}};
    return {copy.exitCode(),
            QString::fromUtf8(copy.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)};
}

void TestInstance::secondCopyIsRefusedWithoutOpeningTheStore()
{
    const QByteArray garbage = putDamagedStore();
    QVERIFY(!garbage.isEmpty());
    QProcess first;
    startHolder(first, name());
    if (QTest::currentTestFailed())
        return;

    const Run second = runStart(name());
    QCOMPARE(second.lines, QStringList{kRefused});
    QCOMPARE(second.exitCode, 0);
    // Neither kept aside, nor made anew, nor given a journal.
    QCOMPARE(filesBeside(), QStringList{QStringLiteral("Orvanta1_0.db")});
    QFile store(storePath());
    QVERIFY(store.open(QIODevice::ReadOnly));
    QCOMPARE(store.readAll(), garbage);
    store.close();

    // The same start, alone, does open the store and keeps the garbage aside.
    endHolder(first);
    const Run alone = runStart(name());
    QCOMPARE(alone.exitCode, 0);
    QVERIFY2(!alone.lines.contains(kRefused), qPrintable(alone.lines.join(QLatin1Char('\n'))));
    QVERIFY2(filesBeside().filter(QStringLiteral("Orvanta1_0.db.damaged-")).size() == 1,
             qPrintable(filesBeside().join(QLatin1Char(' '))));
}

void TestInstance::laterCopiesAreRefusedAndTheFirstBringsUpItsWindow()
{
    QProcess first;
    startHolder(first, name());
    if (QTest::currentTestFailed())
        return;

    for (int copy = 2; copy <= 3; ++copy) {
        const Run later = runStart(name());
        QCOMPARE(later.lines, QStringList{kRefused});
        QCOMPARE(later.exitCode, 0);
        QCOMPARE(nextLines(first, 1), QList<QByteArray>{"show"});
    }
    // A refused copy leaves the first holding the name.
    InstanceGuard fourth(name());
    QCOMPARE(fourth.standing(), InstanceGuard::Standing::AnotherRunning);
    QVERIFY(!fourth.held());
    QCOMPARE(first.state(), QProcess::Running);
    endHolder(first);
}

void TestInstance::nameIsFreeOnceItsHolderHasGone_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("killed") << QStringLiteral("kill");
    QTest::newRow("ended") << QStringLiteral("end");
    QTest::newRow("released while its process runs on") << QStringLiteral("release");
}

void TestInstance::nameIsFreeOnceItsHolderHasGone()
{
    QFETCH(QString, how);
    InstanceGuard inProcess(name());
    QProcess holder;
    if (how == QLatin1String("release")) {
        QCOMPARE(inProcess.standing(), InstanceGuard::Standing::Only);
        QVERIFY(inProcess.held());
        inProcess.release();
        QVERIFY(!inProcess.held());
    } else {
        inProcess.release();
        startHolder(holder, name());
        if (QTest::currentTestFailed())
            return;
        if (how == QLatin1String("kill"))
            holder.kill();
        else
            holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished());
    }

    QProcess next;
    startHolder(next, name());
    if (QTest::currentTestFailed())
        return;
    endHolder(next);
}

void TestInstance::copyThatCannotTellWhetherItIsAloneDoesNotRun()
{
    const QByteArray garbage = putDamagedStore();
    QVERIFY(!garbage.isEmpty());
    // No socket can be made with an empty name: listening fails, and not because the name is in use.
    QLocalServer server;
    server.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    QVERIFY(!server.listen(QString()));
    QCOMPARE(server.serverError(), QAbstractSocket::HostNotFoundError);

    const Run copy = runStart(QString());
    QCOMPARE(copy.lines, QStringList{QStringLiteral("critical|Orvanta|Orvanta could not make sure that it is the only "
                                                    "copy running, so it will not start.\\r\\n\\r\\n") +
                                     server.errorString()});
    QCOMPARE(copy.exitCode, 1);
    QCOMPARE(filesBeside(), QStringList{QStringLiteral("Orvanta1_0.db")});
}

void TestInstance::nameThatCannotBeTakenIsNeverTakenForARunningCopy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("lastError");
    QTest::newRow("empty") << QString() << 0;
    // The server reports the last error of the process for a name too long for a socket address.
    QTest::newRow("too long, last error 'in use'") << QString(200, QLatin1Char('x')) << EADDRINUSE;
    QTest::newRow("too long") << QString(200, QLatin1Char('x')) << 0;
}

void TestInstance::nameThatCannotBeTakenIsNeverTakenForARunningCopy()
{
    QFETCH(QString, name);
    QFETCH(int, lastError);
    errno = lastError;
    InstanceGuard guard(name);
    QCOMPARE(guard.standing(), InstanceGuard::Standing::Unsure);
    QVERIFY(!guard.held());
    QVERIFY(!guard.failure().isEmpty());
    QVERIFY(!guard.askRunningCopyToShow());
}

void TestInstance::runningCopyBringsUpItsGateWhenAnotherStarts()
{
    {
        SettingsStore store(storePath());
        QVERIFY(AccessCode::storeHash(store, QStringLiteral("Secret12")));
    }
    ScriptedDialogs dialogs;
    Startup running(dialogs, {name(), storePath(), m_dir->filePath(QStringLiteral("Orvanta1_0.ini"))});
    QCOMPARE(running.showGate(), std::nullopt);
    QCOMPARE(dialogs.boxes, QList<ScriptedDialogs::Box>{});
    AccessGate* gate = running.gate();
    QVERIFY(gate && gate->isVisible());
    gate->showMinimized();
    QVERIFY(gate->isMinimized());

    InstanceGuard later(name());
    QCOMPARE(later.standing(), InstanceGuard::Standing::AnotherRunning);
    QVERIFY(later.askRunningCopyToShow());
    QTRY_VERIFY(!gate->isMinimized());
    QTRY_VERIFY(gate->isActiveWindow());
    delete gate;
}

void TestInstance::nameIsOnePerUserAndStore()
{
    const QString real = m_dir->filePath(QStringLiteral("real"));
    const QString link = m_dir->filePath(QStringLiteral("link"));
    QVERIFY(QDir().mkpath(real));
    QVERIFY(QFile::link(real, link));
    // Before and after the first start makes the store's folder, through a link or not.
    const QString store = QStringLiteral("/Orvanta1_0/Orvanta1_0.db");
    const QString name = InstanceGuard::nameFor(real + store);
    QVERIFY2(name.startsWith(QStringLiteral("Orvanta1_0-%1-").arg(::getuid())), qPrintable(name));
    QCOMPARE(InstanceGuard::nameFor(link + store), name);
    QVERIFY(QDir().mkpath(real + QStringLiteral("/Orvanta1_0")));
    QCOMPARE(InstanceGuard::nameFor(link + store), name);
    QCOMPARE(InstanceGuard::nameFor(real + QStringLiteral("/./Orvanta1_0/../Orvanta1_0/Orvanta1_0.db")), name);

    QVERIFY(InstanceGuard::nameFor(m_dir->filePath(QStringLiteral("other") + store)) != name);
}

void TestInstance::onlyThisUsersCopiesCount()
{
    if (::geteuid() != 0)
        QSKIP("Runs a copy as another user, which only root may do.");
    const QStringList asAnotherUser{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                    QStringLiteral("--clear-groups"), QStringLiteral(ORVANTA_INSTANCE)};
    // A name held by another user's program is no copy of ours: this copy cannot tell, and does not run.
    QProcess other;
    other.start(QStringLiteral("setpriv"), asAnotherUser + QStringList{QStringLiteral("hold"), name()});
    QCOMPARE(nextLines(other, 1), QList<QByteArray>{"only"});
    {
        InstanceGuard guard(name());
        QCOMPARE(guard.standing(), InstanceGuard::Standing::Unsure);
        QCOMPARE(guard.failure(), "The name " + name() + " is held by a program of another user.");
    }
    endHolder(other);

    // Another user's request for our window is not listened to; our own is.
    QProcess holder;
    startHolder(holder, name());
    for (const bool same : {false, true}) {
        QProcess asker;
        asker.start(same ? QStringLiteral(ORVANTA_INSTANCE) : QStringLiteral("setpriv"),
                    (same ? QStringList() : asAnotherUser) + QStringList{QStringLiteral("ask"), name()});
        QVERIFY(asker.waitForFinished());
        QCOMPARE(asker.readAllStandardOutput(), QByteArray("asked\n"));
    }
    QCOMPARE(nextLines(holder, 1), QList<QByteArray>{"show"});
    endHolder(holder);
    QCOMPARE(holder.readAllStandardOutput(), QByteArray());
}

ORVANTA_TEST_MAIN(TestInstance)
#include "tst_instance.moc"
