// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedDialogs.h"
#include "TestMain.h"

#include "app/InstanceGuard.h"
#include "app/Startup.h"
#include "store/AccessCode.h"
#include "store/SettingsStore.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <memory>
#include <optional>

// One copy of the program at a time, with real other copies in processes of their own, on the
// session bus the test runs on (its own, from dbus-run-session).
class TestInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void secondCopyIsRefusedWithoutOpeningTheStore();
    void laterCopiesAreRefusedAndTheFirstBringsUpItsWindow();
    void nameIsFreeOnceItsHolderHasGone_data();
    void nameIsFreeOnceItsHolderHasGone();
    void copyThatFindsNoSessionBusDoesNotRun_data();
    void copyThatFindsNoSessionBusDoesNotRun();
    void nameThatCannotBeTakenIsNeverTakenForARunningCopy_data();
    void nameThatCannotBeTakenIsNeverTakenForARunningCopy();
    void runningCopyBringsUpItsGateWhenAnotherStarts();
    void desktopReachesTheRunningCopyAsAnApplication();
    void nameIsOnePerStore();
    void anotherUserCanNeitherTakeTheNameNorAskForTheWindow();

private:
    struct Run {
        int exitCode = -1;
        QStringList lines;
    };
    // Starts the program's start in a process of its own over this test's store.
    std::unique_ptr<QProcess>
    startCopy(const QString& name, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) const;
    // Runs it to its end.
    Run runStart(const QString& name, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) const;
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
const QString kUnsure = QStringLiteral("critical|Orvanta|Orvanta could not make sure that it is the only copy running, "
                                       "so it will not start.\\r\\n\\r\\n");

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

// The process's output and exit code once it has ended.
void finish(QProcess& process, int& exitCode, QStringList& lines)
{
    if ((process.state() != QProcess::NotRunning && !process.waitForFinished()) ||
        process.exitStatus() != QProcess::NormalExit) {
        exitCode = -1;
        lines = {QStringLiteral("failed: ") + process.errorString()};
        return;
    }
    exitCode = process.exitCode();
    lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

struct Call {
    int exitCode = -1;
    QString out;
    QString err;
};

// A method of org.freedesktop.Application called through gdbus, as a desktop calls it.
Call callApplication(const QString& name, const QString& method, const QStringList& arguments)
{
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"),
                QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"), name,
                            QStringLiteral("--object-path"), InstanceGuard::objectPathFor(name),
                            QStringLiteral("--method"), QStringLiteral("org.freedesktop.Application.") + method} +
                    arguments);
    // The caller's event loop runs while gdbus waits for the answer.
    if (!QTest::qWaitFor([&gdbus] { return gdbus.state() == QProcess::NotRunning; }, 10000))
        return {-1, QString(), QStringLiteral("gdbus did not end")};
    return {gdbus.exitCode(), QString::fromUtf8(gdbus.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(gdbus.readAllStandardError()).trimmed()};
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
    return QStringLiteral("org.orvanta.Test.P%1.%2")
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

std::unique_ptr<QProcess> TestInstance::startCopy(const QString& name, const QProcessEnvironment& env) const
{
    auto copy = std::make_unique<QProcess>();
    copy->setProcessEnvironment(env);
    copy->start(QStringLiteral(ORVANTA_INSTANCE),
                {QStringLiteral("start"), name, storePath(), m_dir->filePath(QStringLiteral("Orvanta1_0.ini"))});
    copy->closeWriteChannel(); // a gate that comes up ends at once
    return copy;
}

TestInstance::Run TestInstance::runStart(const QString& name, const QProcessEnvironment& env) const
{
    Run run;
    const std::unique_ptr<QProcess> copy = startCopy(name, env);
    finish(*copy, run.exitCode, run.lines);
    return run;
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

void TestInstance::copyThatFindsNoSessionBusDoesNotRun_data()
{
    QTest::addColumn<QString>("address"); // empty: none given
    QTest::newRow("an address where no bus listens") << QStringLiteral("unix:path=%1/no-bus");
    // Without a display libdbus cannot start a bus of its own either.
    QTest::newRow("no address, no display") << QString();
}

void TestInstance::copyThatFindsNoSessionBusDoesNotRun()
{
    QFETCH(QString, address);
    if (!address.isEmpty())
        address = address.arg(m_dir->path());
    const QByteArray garbage = putDamagedStore();
    QVERIFY(!garbage.isEmpty());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir->path());
    if (address.isEmpty())
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    else
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);

    // What libdbus says of that address, heard here through a connection of the test's own: with no
    // address given, it tries to start a bus for the display.
    const QString probeName = QStringLiteral("probe");
    QString why;
    {
        const QDBusConnection probe =
            QDBusConnection::connectToBus(address.isEmpty() ? QStringLiteral("autolaunch:") : address, probeName);
        QVERIFY(!probe.isConnected());
        why = probe.lastError().message();
    }
    QDBusConnection::disconnectFromBus(probeName);
    QVERIFY(!why.isEmpty());

    const Run copy = runStart(name(), env);
    QCOMPARE(copy.lines, QStringList{kUnsure + QStringLiteral("No session bus could be reached: ") + why});
    QCOMPARE(copy.exitCode, 1);
    QCOMPARE(filesBeside(), QStringList{QStringLiteral("Orvanta1_0.db")});
}

void TestInstance::nameThatCannotBeTakenIsNeverTakenForARunningCopy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("failure"); // how it begins
    QTest::newRow("empty") << QString() << QStringLiteral("The name  could not be asked for: ");
    QTest::newRow("a part beginning with a digit")
        << QStringLiteral("org.orvanta.1") << QStringLiteral("The name org.orvanta.1 could not be asked for: ");
    QTest::newRow("longer than the bus allows")
        << QStringLiteral("org.orvanta.") + QString(250, QLatin1Char('x')) << QStringLiteral("The name org.orvanta.x");
    QTest::newRow("the bus's own") << QStringLiteral("org.freedesktop.DBus")
                                   << QStringLiteral("The name org.freedesktop.DBus could not be asked for: ");
    QTest::newRow("blanks, not for an object path either")
        << QStringLiteral("not a name") << QStringLiteral("The bus object /not a name could not be made.");
}

void TestInstance::nameThatCannotBeTakenIsNeverTakenForARunningCopy()
{
    QFETCH(QString, name);
    QFETCH(QString, failure);
    InstanceGuard guard(name);
    QCOMPARE(guard.standing(), InstanceGuard::Standing::Unsure);
    QVERIFY(!guard.held());
    QVERIFY2(guard.failure().startsWith(failure), qPrintable(guard.failure()));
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

    // A second start, and the desktop asking as it does when its launcher is clicked again.
    for (const bool desktop : {false, true}) {
        gate->showMinimized();
        QVERIFY(gate->isMinimized());
        if (desktop) {
            const Call call = callApplication(name(), QStringLiteral("Activate"), {QStringLiteral("{}")});
            QCOMPARE(call.err, QString());
            QCOMPARE(call.out, QStringLiteral("()"));
        } else {
            const std::unique_ptr<QProcess> later = startCopy(name());
            QTRY_VERIFY(later->state() == QProcess::NotRunning);
            Run run;
            finish(*later, run.exitCode, run.lines);
            QCOMPARE(run.lines, QStringList{kRefused});
            QCOMPARE(run.exitCode, 0);
        }
        QTRY_VERIFY(!gate->isMinimized());
        QTRY_VERIFY(gate->isActiveWindow());
    }
    delete gate;
}

void TestInstance::desktopReachesTheRunningCopyAsAnApplication()
{
    if (QStandardPaths::findExecutable(QStringLiteral("gdbus")).isEmpty())
        QSKIP("gdbus is not installed");
    QProcess holder;
    startHolder(holder, name());
    if (QTest::currentTestFailed())
        return;
    // The interface is there for any program to find.
    QProcess introspect;
    introspect.start(QStringLiteral("gdbus"),
                     {QStringLiteral("introspect"), QStringLiteral("--session"), QStringLiteral("--dest"), name(),
                      QStringLiteral("--object-path"), InstanceGuard::objectPathFor(name())});
    QVERIFY(introspect.waitForFinished());
    QVERIFY(introspect.readAllStandardOutput().contains("interface org.freedesktop.Application {"));

    // No files to open and no actions: refused, and the window is not asked for.
    const Call open =
        callApplication(name(), QStringLiteral("Open"), {QStringLiteral("['file:///tmp']"), QStringLiteral("{}")});
    QCOMPARE(open.exitCode, 1);
    QCOMPARE(open.err,
             QStringLiteral("Error: GDBus.Error:org.freedesktop.DBus.Error.NotSupported: Orvanta opens no files."));
    const Call action = callApplication(name(), QStringLiteral("ActivateAction"),
                                        {QStringLiteral("quit"), QStringLiteral("[]"), QStringLiteral("{}")});
    QCOMPARE(action.exitCode, 1);
    QCOMPARE(
        action.err,
        QStringLiteral("Error: GDBus.Error:org.freedesktop.DBus.Error.NotSupported: Orvanta has no action \"quit\"."));
    const Call activate =
        callApplication(name(), QStringLiteral("Activate"), {QStringLiteral("{'desktop-startup-id': <'x'>}")});
    QCOMPARE(activate.exitCode, 0);
    QCOMPARE(nextLines(holder, 1), QList<QByteArray>{"show"});
    endHolder(holder);
    QCOMPARE(holder.readAllStandardOutput(), QByteArray());
}

void TestInstance::nameIsOnePerStore()
{
    const QString real = m_dir->filePath(QStringLiteral("real"));
    const QString link = m_dir->filePath(QStringLiteral("link"));
    QVERIFY(QDir().mkpath(real));
    QVERIFY(QFile::link(real, link));
    // Before and after the first start makes the store's folder, through a link or not.
    const QString store = QStringLiteral("/Orvanta1_0/Orvanta1_0.db");
    const QString name = InstanceGuard::nameFor(real + store);
    QVERIFY2(
        QRegularExpression(QStringLiteral("^org\\.orvanta\\.Orvanta\\.Store_[0-9a-f]{16}$")).match(name).hasMatch(),
        qPrintable(name));
    QCOMPARE(InstanceGuard::objectPathFor(name), QStringLiteral("/org/orvanta/Orvanta/") + name.mid(20));
    QCOMPARE(InstanceGuard::nameFor(link + store), name);
    QVERIFY(QDir().mkpath(real + QStringLiteral("/Orvanta1_0")));
    QCOMPARE(InstanceGuard::nameFor(link + store), name);
    QCOMPARE(InstanceGuard::nameFor(real + QStringLiteral("/./Orvanta1_0/../Orvanta1_0/Orvanta1_0.db")), name);

    QVERIFY(InstanceGuard::nameFor(m_dir->filePath(QStringLiteral("other") + store)) != name);
    // The name is one the bus gives.
    InstanceGuard guard(name);
    QCOMPARE(guard.standing(), InstanceGuard::Standing::Only);
}

void TestInstance::anotherUserCanNeitherTakeTheNameNorAskForTheWindow()
{
    if (::geteuid() != 0)
        QSKIP("Runs a copy as another user, which only root may do.");
    if (QStandardPaths::findExecutable(QStringLiteral("gdbus")).isEmpty())
        QSKIP("gdbus is not installed");
    const QStringList asAnotherUser{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                    QStringLiteral("--clear-groups")};
    // The bus admits no other user: a copy of theirs cannot tell, and does not run; ours is not kept out.
    QProcess other;
    other.start(QStringLiteral("setpriv"),
                asAnotherUser + QStringList{QStringLiteral(ORVANTA_INSTANCE), QStringLiteral("hold"), name()});
    QCOMPARE(nextLines(other, 1), QList<QByteArray>{"unsure"});
    QProcess holder;
    startHolder(holder, name());
    if (QTest::currentTestFailed())
        return;
    endHolder(other);

    // Their call for our window does not reach it.
    QProcess asker;
    asker.start(QStringLiteral("setpriv"),
                asAnotherUser +
                    QStringList{QStringLiteral("gdbus"), QStringLiteral("call"), QStringLiteral("--session"),
                                QStringLiteral("--dest"), name(), QStringLiteral("--object-path"),
                                InstanceGuard::objectPathFor(name()), QStringLiteral("--method"),
                                QStringLiteral("org.freedesktop.Application.Activate"), QStringLiteral("{}")});
    QVERIFY(asker.waitForFinished());
    QVERIFY(asker.exitCode() != 0);
    endHolder(holder);
    QCOMPARE(holder.readAllStandardOutput(), QByteArray());
}

ORVANTA_TEST_MAIN(TestInstance)
#include "tst_instance.moc"
