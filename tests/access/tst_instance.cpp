// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedDialogs.h"
#include "StoreRig.h"
#include "TestMain.h"

#include "app/InstanceGuard.h"
#include "app/LocationsAdaptor.h"
#include "app/Startup.h"
#include "store/AccessCode.h"
#include "store/Layout.h"
#include "store/SettingsStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <vector>

// One copy of the program over a store at a time, with real other copies in processes of their own,
// on the session bus the test runs on (its own, from dbus-run-session) or on none.
class TestInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each test function gets a fresh temporary folder, so stores, locks and marks of one test
    // never meet another.
    void init();
    void secondCopyIsRefusedWithoutOpeningTheStore();
    void laterCopiesAreRefusedAndTheFirstBringsUpItsWindow();
    void nameIsFreeOnceItsHolderHasGone_data();
    void nameIsFreeOnceItsHolderHasGone();
    void copiesOverOneStoreStayOne_data();
    void copiesOverOneStoreStayOne();
    void copiesOverTwoStoresRunSideBySide();
    void startedProgramsFindTheBusAsTheUserDoes_data();
    void startedProgramsFindTheBusAsTheUserDoes();
    void lockFileThatIsNotOursKeepsTheProgramOut_data();
    void lockFileThatIsNotOursKeepsTheProgramOut();
    void lockIsNotPassedOnToStartedPrograms();
    void nameThatCannotBeTakenIsNeverTakenForARunningCopy_data();
    void nameThatCannotBeTakenIsNeverTakenForARunningCopy();
    void runningCopyBringsUpItsGateWhenAnotherStarts();
    void desktopReachesTheRunningCopyAsAnApplication();
    void nameIsOnePerStore();
    void anotherUserCanNeitherTakeTheNameNorAskForTheWindow();
    void laterCopyAskingToReplaceTheNameDoesNotTakeIt();
    void shellRequestStartsNoServiceForTheName_data();
    void shellRequestStartsNoServiceForTheName();
    void shellRequestIsAnsweredWithAFolderOnly_data();
    void shellRequestIsAnsweredWithAFolderOnly();
    void shellRequestWithoutABusSaysWhy_data();
    void shellRequestWithoutABusSaysWhy();

private:
    // exitCode stays -1 when the process did not end normally; see finish().
    struct Run {
        int exitCode = -1;
        QStringList lines;
    };
    // Starts the program's start in a process of its own over this test's store; with its input
    // kept open, a gate that comes up stays until the input closes.
    std::unique_ptr<QProcess> startCopy(const QString& name,
                                        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                                        bool keepInput = false) const;
    // Lets a test place a store away from storePath(), as copiesOverTwoStoresRunSideBySide does.
    std::unique_ptr<QProcess> startCopyOver(const QString& name, const QString& store, const QProcessEnvironment& env,
                                            bool keepInput) const;
    // No session bus address, an empty runtime folder, a display, and a dbus-launch of the test's
    // own first on the path, which leaves autolaunchMark() when libdbus runs it to start a bus.
    QProcessEnvironment withoutBus() const;
    // The fake dbus-launch appends its arguments to this file, so its mere existence means
    // something tried to start a bus through the display.
    QString autolaunchMark() const { return m_dir->filePath(QStringLiteral("autolaunched")); }
    // The file system socket of the test's session bus; empty when it has none.
    static QString busSocket();
    // Runs it to its end.
    Run runStart(const QString& name, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) const;
    // Unique to this process and test: neither a real copy nor another test answers to it.
    static QString name();
    // The store file's place in the test's folder; it exists only once a copy or a helper creates
    // it.
    QString storePath() const { return m_dir->filePath(QStringLiteral("Orvanta1_0.db")); }
    // Hidden files are included and the list is sorted by name, so comparing with a fixed list is
    // stable.
    QStringList filesBeside() const { return QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // Garbage where the store is: a copy that opens it keeps it aside as damaged.
    QByteArray putDamagedStore() const;

    // Optional so init() can emplace a new folder for each test. Replacing it destroys the
    // previous QTemporaryDir, which removes its folder by default.
    std::optional<QTemporaryDir> m_dir;
};

namespace {

// The line a refused copy prints: icon, title and text joined by bars. The copy still exits 0.
const QString kRefused = QStringLiteral("exclamation|Orvanta Application Already Running|Cannot load program again.");
// The backslashes are literal, so the expected line holds the characters \r\n twice. The guard's
// failure text is appended after them, as in lockFileThatIsNotOursKeepsTheProgramOut.
const QString kUnsure = QStringLiteral("critical|Orvanta|Orvanta could not make sure that it is the only copy running, "
                                       "so it will not start.\\r\\n\\r\\n");

// Starts a process that takes the store's lock and the name and keeps them until its input closes
// or it is killed.
void startHolder(QProcess& holder, const QString& name, const QString& store)
{
    // Runs the instance helper in its hold mode over this name and store.
    holder.start(QStringLiteral(ORVANTA_INSTANCE), {QStringLiteral("hold"), name, store});
    // QVERIFY inside a helper only returns from the helper. Callers check
    // QTest::currentTestFailed() and stop themselves.
    QVERIFY(holder.waitForStarted());
    QVERIFY(holder.waitForReadyRead());
    // The holder says "only" once it has the lock and the name. Waiting for it keeps a later copy
    // from starting before the first holds them.
    QCOMPARE(holder.readLine().trimmed(), QByteArray("only"));
}

// The next lines the process says.
QList<QByteArray> nextLines(QProcess& process, int count)
{
    QList<QByteArray> lines;
    // Waits for more output only while lines are missing. A silent process makes waitForReadyRead
    // give up after its default 30 seconds, and the caller gets fewer lines than asked, failing
    // the comparison rather than hanging.
    while (lines.size() < count && (process.canReadLine() || process.waitForReadyRead())) {
        while (lines.size() < count && process.canReadLine())
            lines.append(process.readLine().trimmed());
    }
    return lines;
}

// The process's output and exit code once it has ended.
void finish(QProcess& process, int& exitCode, QStringList& lines)
{
    // A process that does not end within waitForFinished's default 30 seconds, or that crashed, is
    // reported as exit code -1. Its only line then names the error.
    if ((process.state() != QProcess::NotRunning && !process.waitForFinished()) ||
        process.exitStatus() != QProcess::NormalExit) {
        exitCode = -1;
        lines = {QStringLiteral("failed: ") + process.errorString()};
        return;
    }
    exitCode = process.exitCode();
    // Empty lines are dropped, so a trailing newline adds no entry.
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

// `orvanta --path` or `--open` as a shell runs it, for the user whose data folder is given: its
// exit code and what it printed.
Call runShell(const QStringList& arguments, const QString& dataHome, const QStringList& wrapper = {},
              std::optional<QProcessEnvironment> given = std::nullopt)
{
    // XDG_DATA_HOME picks the store, and with it the instance name the shell command asks for.
    QProcessEnvironment env = given.value_or(QProcessEnvironment::systemEnvironment());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    // DISPLAY is removed only for the system environment; a given environment, such as
    // withoutBus() with its display, is kept whole.
    if (!given)
        env.remove(QStringLiteral("DISPLAY"));
    QProcess shell;
    shell.setProcessEnvironment(env);
    // A wrapper such as dbus-run-session goes in front, so the program runs on a bus of the
    // wrapper's own.
    const QStringList command = wrapper + QStringList{QStringLiteral(ORVANTA_PROGRAM)} + arguments;
    shell.start(command.constFirst(), command.mid(1));
    // The answer may come from this process's event loop.
    if (!QTest::qWaitFor([&shell] { return shell.state() == QProcess::NotRunning; }, 20000))
        return {-1, QString(), QStringLiteral("orvanta did not end")};
    // What a bus of the wrapper's own says of itself (as root, of its file limit) is not the program's.
    QStringList err = QString::fromUtf8(shell.readAllStandardError()).split(QLatin1Char('\n'));
    // Lines from a wrapper's own bus daemon are dropped, so err holds only what the program wrote.
    err.removeIf([](const QString& line) { return line.startsWith(QLatin1String("dbus-daemon[")); });
    // A crashed run reports -1 instead of its exit code.
    return {shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1,
            QString::fromUtf8(shell.readAllStandardOutput()), err.join(QLatin1Char('\n'))};
}

// The instance name of the program run with this data folder.
QString instanceNameFor(const QString& dataHome)
{
    // Appends the store's place under the data folder, so the test computes the same name the
    // program asks for with that XDG_DATA_HOME.
    return InstanceGuard::nameFor(dataHome + QStringLiteral("/Orvanta1_0/Orvanta1_0.db"));
}

bool storeAccessCode(const QString& store)
{
    SettingsStore settings(store);
    // Gives the store a code, so copies started over it get as far as the gate and say "gate".
    return AccessCode::storeHash(settings, QStringLiteral("Secret12"));
}

void endHolder(QProcess& holder)
{
    // Closing its input is the holder's sign to end; it must then exit 0.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished());
    QCOMPARE(holder.exitCode(), 0);
}

} // namespace

void TestInstance::init()
{
    // Replaces the previous test's folder; an invalid folder fails the test before it starts.
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
}

QString TestInstance::name()
{
    // Adds the process id and test function so the name is the test's own. For example, pid 4711
    // in nameIsOnePerStore gives org.orvanta.Test.P4711.nameIsOnePerStore.
    return QStringLiteral("org.orvanta.Test.P%1.%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QString::fromLatin1(QTest::currentTestFunction()));
}

QByteArray TestInstance::putDamagedStore() const
{
    // Bytes that are no database, so a copy that opens the store must set them aside as damaged.
    const QByteArray garbage("\x01\xff not a database at all\n\n\n");
    QFile file(storePath());
    // Returns nothing on a failed write; callers verify the result is not empty.
    if (!file.open(QIODevice::WriteOnly) || file.write(garbage) != garbage.size())
        return {};
    return garbage;
}

std::unique_ptr<QProcess> TestInstance::startCopy(const QString& name, const QProcessEnvironment& env,
                                                  bool keepInput) const
{
    return startCopyOver(name, storePath(), env, keepInput);
}

std::unique_ptr<QProcess> TestInstance::startCopyOver(const QString& name, const QString& store,
                                                      const QProcessEnvironment& env, bool keepInput) const
{
    auto copy = std::make_unique<QProcess>();
    copy->setProcessEnvironment(env);
    // The helper's start mode gets the name, the store and an ini file beside the store.
    copy->start(QStringLiteral(ORVANTA_INSTANCE), {QStringLiteral("start"), name, store,
                                                   QFileInfo(store).dir().filePath(QStringLiteral("Orvanta1_0.ini"))});
    // With input closed, a copy that reaches the gate ends straight away instead of waiting.
    if (!keepInput)
        copy->closeWriteChannel(); // a gate that comes up ends at once
    return copy;
}

QProcessEnvironment TestInstance::withoutBus() const
{
    const QString bin = m_dir->filePath(QStringLiteral("bin"));
    const QString runtime = m_dir->filePath(QStringLiteral("runtime"));
    // An empty environment is returned when the folders cannot be made.
    if (!QDir().mkpath(bin) || !QDir().mkpath(runtime))
        return {};
    QFile launch(bin + QStringLiteral("/dbus-launch"));
    if (!launch.open(QIODevice::WriteOnly) ||
        launch.write("#!/bin/sh\necho \"$@\" >> '" + QFile::encodeName(autolaunchMark()) + "'\nexit 1\n") < 0)
        return {};
    launch.close();
    // Executable by the owner, so a lookup along PATH finds and runs it before any real
    // dbus-launch.
    launch.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without the address, a program has only the runtime folder's bus socket or an autolaunch to
    // go on. The empty runtime folder gives it no socket, and the display :97 is what an
    // autolaunch would use.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
    // The bin folder goes first on PATH so the fake dbus-launch shadows any installed one.
    env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    return env;
}

QString TestInstance::busSocket()
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    // Only a plain unix:path address counts: "unix:path=/run/user/1000/bus,guid=ab" gives
    // /run/user/1000/bus. Any other form gives empty, and tests needing a socket skip.
    const QRegularExpressionMatch path = QRegularExpression(QStringLiteral("^unix:path=([^,;]+)")).match(address);
    return path.hasMatch() ? path.captured(1) : QString();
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
    // Damaged contents make any opening of the store visible, since an opening copy would move
    // them aside.
    const QByteArray garbage = putDamagedStore();
    QVERIFY(!garbage.isEmpty());
    QProcess first;
    startHolder(first, name(), storePath());
    // startHolder's own QVERIFY failures only return from startHolder, so the test stops here.
    if (QTest::currentTestFailed())
        return;

    const Run second = runStart(name());
    QCOMPARE(second.lines, QStringList{kRefused});
    QCOMPARE(second.exitCode, 0);
    // Neither kept aside, nor made anew, nor given a journal.
    QCOMPARE(filesBeside(), (QStringList{QStringLiteral("Orvanta1_0.db"), QStringLiteral("Orvanta1_0.db.lock")}));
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
    startHolder(first, name(), storePath());
    if (QTest::currentTestFailed())
        return;

    // Copies 2 and 3 are each refused, and each makes the holder print "show" once.
    for (int copy = 2; copy <= 3; ++copy) {
        const Run later = runStart(name());
        QCOMPARE(later.lines, QStringList{kRefused});
        QCOMPARE(later.exitCode, 0);
        QCOMPARE(nextLines(first, 1), QList<QByteArray>{"show"});
    }
    // A refused copy leaves the first holding the name.
    InstanceGuard fourth(name(), storePath());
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
    InstanceGuard inProcess(name(), storePath());
    QProcess holder;
    // The release row takes and then releases the name and lock in this process. The other rows
    // release at once so the helper can take them, then kill it or end it through its input.
    if (how == QLatin1String("release")) {
        QCOMPARE(inProcess.standing(), InstanceGuard::Standing::Only);
        QVERIFY(inProcess.held());
        inProcess.release();
        QVERIFY(!inProcess.held());
    } else {
        inProcess.release();
        startHolder(holder, name(), storePath());
        if (QTest::currentTestFailed())
            return;
        if (how == QLatin1String("kill"))
            holder.kill();
        else
            holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished());
    }

    // Whichever way the first holder went, a new holder must report "only".
    QProcess next;
    startHolder(next, name(), storePath());
    if (QTest::currentTestFailed())
        return;
    endHolder(next);
}

void TestInstance::copiesOverOneStoreStayOne_data()
{
    QTest::addColumn<QString>("bus");
    QTest::newRow("on the session bus given") << QStringLiteral("given");
    // Where libdbus would start a bus of its own through the display, and a copy would be alone on it.
    QTest::newRow("no bus address, a display") << QStringLiteral("none");
    QTest::newRow("no bus address, the bus in the runtime folder") << QStringLiteral("runtime");
}

void TestInstance::copiesOverOneStoreStayOne()
{
    QFETCH(QString, bus);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (bus != QLatin1String("given")) {
        // Without a given bus, the runtime row links the test's own bus socket where the program
        // looks for it; the none row leaves the runtime folder empty.
        env = withoutBus();
        if (bus == QLatin1String("runtime")) {
            const QString socket = busSocket();
            if (socket.isEmpty())
                QSKIP("The test's session bus has no socket in the file system.");
            QVERIFY(QFile::link(socket, m_dir->filePath(QStringLiteral("runtime/bus"))));
        }
    }
    // A stored code makes the copies reach the gate, where they stay while their input is open.
    QVERIFY(storeAccessCode(storePath()));

    const std::unique_ptr<QProcess> first = startCopy(name(), env, true);
    // The first copy reaches its gate and keeps running, holding the store's lock.
    QCOMPARE(nextLines(*first, 1), QList<QByteArray>{"gate"});
    const Run second = runStart(name(), env);
    QCOMPARE(second.lines, QStringList{kRefused});
    QCOMPARE(second.exitCode, 0);
    // The lock file is readable and writable by its owner alone. Qt also reports the User flags
    // because the test owns the file.
    QCOMPARE(QFileInfo(InstanceGuard::lockPathFor(storePath())).permissions(),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

    // However the first ends, the kernel lets go of its lock: the next copy runs.
    first->kill();
    QVERIFY(first->waitForFinished());
    // After the kill, a new copy reaches the gate, so the dead copy's lock did not keep it out.
    const std::unique_ptr<QProcess> third = startCopy(name(), env, true);
    QCOMPARE(nextLines(*third, 1), QList<QByteArray>{"gate"});
    third->closeWriteChannel();
    QVERIFY(third->waitForFinished());
    QCOMPARE(third->exitCode(), 0);
    // No row may leave the mark: neither copy tried to start a bus through the display.
    QVERIFY2(!QFileInfo::exists(autolaunchMark()), "a session bus was started through the display");
}

void TestInstance::copiesOverTwoStoresRunSideBySide()
{
    const QProcessEnvironment env = withoutBus();
    std::vector<std::unique_ptr<QProcess>> copies;
    // Each store gets its own folder and its own instance name from nameFor, and both copies reach
    // their gates at the same time.
    for (const QString& folder : {QStringLiteral("one"), QStringLiteral("two")}) {
        const QString store = m_dir->filePath(folder + QStringLiteral("/Orvanta1_0.db"));
        QVERIFY(QDir().mkpath(QFileInfo(store).path()));
        QVERIFY(storeAccessCode(store));
        copies.push_back(startCopyOver(InstanceGuard::nameFor(store), store, env, true));
        QCOMPARE(nextLines(*copies.back(), 1), QList<QByteArray>{"gate"});
    }
    for (const std::unique_ptr<QProcess>& copy : copies) {
        copy->closeWriteChannel();
        QVERIFY(copy->waitForFinished());
        QCOMPARE(copy->exitCode(), 0);
    }
}

void TestInstance::startedProgramsFindTheBusAsTheUserDoes_data()
{
    QTest::addColumn<QString>("bus");
    QTest::newRow("given") << QStringLiteral("given");
    QTest::newRow("none") << QStringLiteral("none");
    QTest::newRow("in the runtime folder") << QStringLiteral("runtime");
}

void TestInstance::startedProgramsFindTheBusAsTheUserDoes()
{
    QFETCH(QString, bus);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString expected = env.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (bus != QLatin1String("given")) {
        env = withoutBus();
        // The helper's bus mode prints the address it would use, and prints "unset" when it finds
        // no bus.
        expected = QStringLiteral("unset");
        if (bus == QLatin1String("runtime")) {
            const QString socket = busSocket();
            if (socket.isEmpty())
                QSKIP("The test's session bus has no socket in the file system.");
            QVERIFY(QFile::link(socket, m_dir->filePath(QStringLiteral("runtime/bus"))));
            // With only the runtime socket, the address is built from the runtime folder's bus
            // entry.
            expected = QStringLiteral("unix:path=") + m_dir->filePath(QStringLiteral("runtime/bus"));
        }
    }
    QProcess copy;
    copy.setProcessEnvironment(env);
    copy.start(QStringLiteral(ORVANTA_INSTANCE), {QStringLiteral("bus")});
    Run run;
    finish(copy, run.exitCode, run.lines);
    QCOMPARE(run.lines, QStringList{expected});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(!QFileInfo::exists(autolaunchMark()), "a session bus was started through the display");
}

void TestInstance::lockFileThatIsNotOursKeepsTheProgramOut_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why"); // empty: the copy runs
    // The why column holds the error text the guard reports. An empty why means the copy runs, and
    // the lock file is made owner-only.
    QTest::newRow("a link to a file") << QStringLiteral("link") << QStringLiteral("Too many levels of symbolic links");
    QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("Is a directory");
    QTest::newRow("a pipe") << QStringLiteral("pipe") << QStringLiteral("Operation not permitted");
    QTest::newRow("a file open to all, tightened") << QStringLiteral("open") << QString();
}

void TestInstance::lockFileThatIsNotOursKeepsTheProgramOut()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    const QString lock = InstanceGuard::lockPathFor(storePath());
    const QString target = m_dir->filePath(QStringLiteral("target"));
    // For the link row the file written is the link's target; in the other rows it is the lock
    // itself.
    QFile file(kind == QLatin1String("link") ? target : lock);
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(lock));
    } else if (kind == QLatin1String("pipe")) {
        // A pipe in the lock's place, readable and writable by the owner only.
        QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
    } else {
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("kept"), 4);
        file.close();
        // Writable by others, so the open row can show the guard tightening it and the link row
        // can show the target left untouched.
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                                    QFileDevice::WriteOther));
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(target, lock));
    }

    InstanceGuard guard(name(), storePath());
    if (why.isEmpty()) {
        QCOMPARE(guard.standing(), InstanceGuard::Standing::Only);
        QCOMPARE(QFileInfo(lock).permissions(),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    } else {
        QCOMPARE(guard.standing(), InstanceGuard::Standing::Unsure);
        // The guard's failure names the lock path and the error, such as "Is a directory" for a
        // folder.
        QCOMPARE(guard.failure(), QStringLiteral("The lock file %1 could not be taken: %2").arg(lock, why));
        // A start that cannot take it does not run, and leaves the store's place as it was.
        const Run start = runStart(name());
        // The start prints the unsure line plus the same failure, exits 1 and never creates the
        // store.
        QCOMPARE(start.lines, QStringList{kUnsure + guard.failure()});
        QCOMPARE(start.exitCode, 1);
        QVERIFY(!QFileInfo::exists(storePath()));
    }
    // The link's target keeps its contents and its write permission for others; the guard did not
    // follow the link to change it.
    if (kind == QLatin1String("link")) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept"));
        QCOMPARE(QFileInfo(target).permissions() & QFileDevice::WriteOther, QFileDevice::WriteOther);
    }
}

void TestInstance::lockIsNotPassedOnToStartedPrograms()
{
    InstanceGuard guard(name(), storePath());
    QCOMPARE(guard.standing(), InstanceGuard::Standing::Only);
    // What the started program has open, as it sees it.
    QProcess child;
    // The shell lists the targets of its own open descriptors. The guard's lock file must not be
    // among them while this process holds it.
    child.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("for f in /proc/$$/fd/*; do readlink \"$f\"; done")});
    QVERIFY(child.waitForFinished());
    const QString open = QString::fromLocal8Bit(child.readAllStandardOutput());
    // An empty listing would prove nothing, so the listing itself must have worked.
    QVERIFY2(!open.isEmpty(), "the started program's open files were not listed");
    QVERIFY2(!open.contains(QStringLiteral("Orvanta1_0.db.lock")), qPrintable(open));
}

void TestInstance::nameThatCannotBeTakenIsNeverTakenForARunningCopy_data()
{
    QTest::addColumn<QString>("name");
    // Only the start of the failure text is compared, since the bus's own error message follows
    // it.
    QTest::addColumn<QString>("failure"); // how it begins
    QTest::newRow("empty") << QString() << QStringLiteral("The name  could not be asked for: ");
    QTest::newRow("a part beginning with a digit")
        << QStringLiteral("org.orvanta.1") << QStringLiteral("The name org.orvanta.1 could not be asked for: ");
    // 12 characters of prefix plus 250 make 262, over the 255 characters D-Bus allows in a name.
    QTest::newRow("longer than the bus allows")
        << QStringLiteral("org.orvanta.") + QString(250, QLatin1Char('x')) << QStringLiteral("The name org.orvanta.x");
    QTest::newRow("the bus's own") << QStringLiteral("org.freedesktop.DBus")
                                   << QStringLiteral("The name org.freedesktop.DBus could not be asked for: ");
    // The blanks make the derived object path unusable too, so the failure comes from making the
    // bus object.
    QTest::newRow("blanks, not for an object path either")
        << QStringLiteral("not a name") << QStringLiteral("The bus object /not a name could not be made.");
}

void TestInstance::nameThatCannotBeTakenIsNeverTakenForARunningCopy()
{
    QFETCH(QString, name);
    QFETCH(QString, failure);
    // The lock keeps this copy alone: it runs, out of reach of later copies and the shell.
    InstanceGuard guard(name, storePath());
    // The lock alone makes the copy the only one: it runs without the name, so no later copy can
    // ask it to show.
    QCOMPARE(guard.standing(), InstanceGuard::Standing::Only);
    QVERIFY(!guard.held());
    QVERIFY2(guard.failure().startsWith(failure), qPrintable(guard.failure()));
    QVERIFY(!guard.askRunningCopyToShow());
}

void TestInstance::runningCopyBringsUpItsGateWhenAnotherStarts()
{
    {
        // The store is closed again at the end of the block, before Startup opens it.
        SettingsStore store(storePath());
        QVERIFY(AccessCode::storeHash(store, QStringLiteral("Secret12")));
    }
    ScriptedDialogs dialogs;
    Startup running(dialogs, {name(), storePath(), m_dir->filePath(QStringLiteral("Orvanta1_0.ini"))});
    // No box and a visible gate: the copy runs in this process, so later requests can reach its
    // gate.
    QCOMPARE(running.showGate(), std::nullopt);
    QCOMPARE(dialogs.boxes, QList<ScriptedDialogs::Box>{});
    AccessGate* gate = running.gate();
    QVERIFY(gate && gate->isVisible());

    // A second start, and the desktop asking as it does when its launcher is clicked again.
    for (const bool desktop : {false, true}) {
        // Minimizing first makes the raise observable: the gate must come back unminimized and
        // active.
        gate->showMinimized();
        QVERIFY(gate->isMinimized());
        if (desktop) {
            const Call call = callApplication(name(), QStringLiteral("Activate"), {QStringLiteral("{}")});
            QCOMPARE(call.err, QString());
            QCOMPARE(call.out, QStringLiteral("()"));
        } else {
            const std::unique_ptr<QProcess> later = startCopy(name());
            // QTRY_VERIFY turns the event loop, so this process's guard can answer the later
            // copy's request while it waits.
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
    // The holder owns the name and answers on the application interface at the name's object path.
    startHolder(holder, name(), storePath());
    if (QTest::currentTestFailed())
        return;
    // The interface is there for any program to find.
    QProcess introspect;
    introspect.start(QStringLiteral("gdbus"),
                     {QStringLiteral("introspect"), QStringLiteral("--session"), QStringLiteral("--dest"), name(),
                      QStringLiteral("--object-path"), InstanceGuard::objectPathFor(name())});
    QVERIFY(introspect.waitForFinished());
    // Introspection from another program must list org.freedesktop.Application at that path.
    QVERIFY(introspect.readAllStandardOutput().contains("interface org.freedesktop.Application {"));

    // No files to open and no actions: refused, and the window is not asked for.
    const Call open =
        callApplication(name(), QStringLiteral("Open"), {QStringLiteral("['file:///tmp']"), QStringLiteral("{}")});
    QCOMPARE(open.exitCode, 1);
    QCOMPARE(open.err,
             QStringLiteral("Error: GDBus.Error:org.freedesktop.DBus.Error.NotSupported: Orvanta opens no files."));
    // Any action name is refused the same way, naming the action in the error.
    const Call action = callApplication(name(), QStringLiteral("ActivateAction"),
                                        {QStringLiteral("quit"), QStringLiteral("[]"), QStringLiteral("{}")});
    QCOMPARE(action.exitCode, 1);
    QCOMPARE(
        action.err,
        QStringLiteral("Error: GDBus.Error:org.freedesktop.DBus.Error.NotSupported: Orvanta has no action \"quit\"."));
    // Activate with platform data succeeds and makes the holder print "show".
    const Call activate =
        callApplication(name(), QStringLiteral("Activate"), {QStringLiteral("{'desktop-startup-id': <'x'>}")});
    QCOMPARE(activate.exitCode, 0);
    QCOMPARE(nextLines(holder, 1), QList<QByteArray>{"show"});
    endHolder(holder);
    // No further output: only Activate made the holder show its window.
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
    // The name is a fixed prefix plus Store_ and 16 hex digits.
    const QString name = InstanceGuard::nameFor(real + store);
    QVERIFY2(
        QRegularExpression(QStringLiteral("^org\\.orvanta\\.Orvanta\\.Store_[0-9a-f]{16}$")).match(name).hasMatch(),
        qPrintable(name));
    // "org.orvanta.Orvanta." is 20 characters, so mid(20) leaves Store_ and the digits, appended
    // to the object path's prefix.
    QCOMPARE(InstanceGuard::objectPathFor(name), QStringLiteral("/org/orvanta/Orvanta/") + name.mid(20));
    // A link to the folder gives the same name both before and after the store's folder exists,
    // and so does a path with . and .. in it.
    QCOMPARE(InstanceGuard::nameFor(link + store), name);
    QVERIFY(QDir().mkpath(real + QStringLiteral("/Orvanta1_0")));
    QCOMPARE(InstanceGuard::nameFor(link + store), name);
    QCOMPARE(InstanceGuard::nameFor(real + QStringLiteral("/./Orvanta1_0/../Orvanta1_0/Orvanta1_0.db")), name);

    QVERIFY(InstanceGuard::nameFor(m_dir->filePath(QStringLiteral("other") + store)) != name);
    // The name is one the bus gives.
    InstanceGuard guard(name, storePath());
    QCOMPARE(guard.standing(), InstanceGuard::Standing::Only);
}

void TestInstance::anotherUserCanNeitherTakeTheNameNorAskForTheWindow()
{
    if (::geteuid() != 0)
        QSKIP("Runs a copy as another user, which only root may do.");
    if (QStandardPaths::findExecutable(QStringLiteral("gdbus")).isEmpty())
        QSKIP("gdbus is not installed");
    // Runs the helper with a different user and group id and no extra groups.
    const QStringList asAnotherUser{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                    QStringLiteral("--clear-groups")};
    // The bus admits no other user: a copy of theirs cannot tell, and does not run; ours is not kept out.
    QProcess other;
    other.start(QStringLiteral("setpriv"), asAnotherUser + QStringList{QStringLiteral(ORVANTA_INSTANCE),
                                                                       QStringLiteral("hold"), name(), storePath()});
    // The other user's holder reports "unsure" and does not run. It must not take the lock, since
    // our holder still gets "only" next.
    QCOMPARE(nextLines(other, 1), QList<QByteArray>{"unsure"});
    QProcess holder;
    startHolder(holder, name(), storePath());
    if (QTest::currentTestFailed())
        return;
    // The other user's holder then ends normally through its input.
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
    // The other user's Activate call fails, and our holder prints nothing afterwards.
    QVERIFY(asker.exitCode() != 0);
    endHolder(holder);
    QCOMPARE(holder.readAllStandardOutput(), QByteArray());
}

void TestInstance::laterCopyAskingToReplaceTheNameDoesNotTakeIt()
{
    QProcess holder;
    startHolder(holder, name(), storePath());
    if (QTest::currentTestFailed())
        return;
    // A later process that asks the bus to hand the name over is refused it.
    const QString later = QStringLiteral("later");
    {
        // A separate named connection gives the request a unique name of its own, distinct from
        // any other connection this process has.
        const QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, later);
        QVERIFY(bus.isConnected());
        // The holder did not allow replacement, so the request to replace it is not granted.
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
            name(), QDBusConnectionInterface::ReplaceExistingService, QDBusConnectionInterface::DontAllowReplacement);
        QVERIFY2(reply.isValid(), qPrintable(reply.error().message()));
        QCOMPARE(reply.value(), QDBusConnectionInterface::ServiceNotRegistered);
        const QDBusReply<QString> owner = bus.interface()->serviceOwner(name());
        QVERIFY(owner.isValid());
        // The name's owner is still someone other than the asking connection.
        QVERIFY(owner.value() != bus.baseService());
    }
    // The connection is dropped after the block, once no object from it is in use.
    QDBusConnection::disconnectFromBus(later);
    // The first still holds it: the next copy is refused and brings its window up.
    const Run next = runStart(name());
    QCOMPARE(next.lines, QStringList{kRefused});
    QCOMPARE(nextLines(holder, 1), QList<QByteArray>{"show"});
    endHolder(holder);
}

void TestInstance::shellRequestStartsNoServiceForTheName_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("--path") << QStringLiteral("--path");
    QTest::newRow("--open") << QStringLiteral("--open");
}

void TestInstance::shellRequestStartsNoServiceForTheName()
{
    QFETCH(QString, option);
    // A bus of its own, which knows a program to start for the instance name: one that leaves a
    // mark and ends.
    const QString dataHome = m_dir->filePath(QStringLiteral("data"));
    // A private bus is set up whose service folder knows a program for the instance name. That
    // program only leaves a mark, so any start the shell request triggers would show.
    const QString services = m_dir->filePath(QStringLiteral("services"));
    const QString mark = m_dir->filePath(QStringLiteral("started"));
    QVERIFY(QDir().mkpath(services));
    const QString starter = m_dir->filePath(QStringLiteral("starter.sh"));
    {
        QFile script(starter);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho started >> '" + QFile::encodeName(mark) + "'\n");
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QFile service(services + QLatin1Char('/') + instanceNameFor(dataHome) + QStringLiteral(".service"));
        QVERIFY(service.open(QIODevice::WriteOnly));
        service.write("[D-BUS Service]\nName=" + instanceNameFor(dataHome).toUtf8() +
                      "\nExec=" + QFile::encodeName(starter) + "\n");
        QFile config(m_dir->filePath(QStringLiteral("session.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                     "<servicedir>" +
                     QFile::encodeName(services) +
                     "</servicedir><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    }
    // The program runs inside dbus-run-session with that bus's configuration, and with no copy
    // holding the name.
    const Call shell = runShell({option, QStringLiteral("tax")}, dataHome,
                                {QStringLiteral("dbus-run-session"),
                                 QStringLiteral("--config-file=") + m_dir->filePath(QStringLiteral("session.conf")),
                                 QStringLiteral("--")});
    // The shell request reports that no copy is running and exits 1.
    QCOMPARE(shell.err, QStringLiteral("orvanta: Orvanta is not running. Start it and type its access code first.\n"));
    QCOMPARE(shell.out, QString());
    QCOMPARE(shell.exitCode, 1);
    // No mark, so asking for the name did not make the bus start the service.
    QVERIFY(!QFileInfo::exists(mark));
}

void TestInstance::shellRequestIsAnsweredWithAFolderOnly_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QList<int>>("opened"); // folder-locations of shelf 1, cabinet 0
    // "Tax papers" has no folder: it is passed over for the next best, or nothing matches.
    QTest::newRow("path: the best match with a folder")
        << QStringList{QStringLiteral("--path"), QStringLiteral("tax")} << 0 << QStringLiteral("/srv/old tax\n")
        << QString() << QList<int>();
    QTest::newRow("open: the best match with a folder")
        << QStringList{QStringLiteral("--open"), QStringLiteral("tax")} << 0 << QString() << QString() << QList<int>{2};
    QTest::newRow("path: only a title without a folder")
        << QStringList{QStringLiteral("--path"), QStringLiteral("papers")} << 1 << QString()
        << QStringLiteral("orvanta: No folder-location matches \"papers\".\n") << QList<int>();
    QTest::newRow("open: only a title without a folder")
        << QStringList{QStringLiteral("--open"), QStringLiteral("papers")} << 1 << QString()
        << QStringLiteral("orvanta: No folder-location matches \"papers\".\n") << QList<int>();
}

void TestInstance::shellRequestIsAnsweredWithAFolderOnly()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QList<int>, opened);
    StoreRig rig;
    // Location 1 of shelf 1 in cabinet 0 has a title only; location 2 has both a title and a path.
    const Setting titleOnly = Layout::locationTitle(0, 1, 1);
    rig.put(titleOnly.section, titleOnly.key, QStringLiteral("Tax papers"));
    const Setting title = Layout::locationTitle(0, 1, 2);
    const Setting path = Layout::locationPath(0, 1, 2);
    rig.put(title.section, title.key, QStringLiteral("Old tax"));
    rig.put(path.section, path.key, QStringLiteral("/srv/old tax"));

    // This process answers as an unlocked running copy does, on the name the program asks.
    const QString dataHome = m_dir->filePath(QStringLiteral("data"));
    const QString name = instanceNameFor(dataHome);
    const QString connection = QStringLiteral("running copy");
    QList<int> openedHere;
    {
        // A named connection on the session bus plays the running copy that the shell command
        // asks.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection);
        QObject object;
        // The adaptor reads from the rig's store. Its opener records each opened location of shelf
        // 1 in cabinet 0 and -1 for any other slot.
        new LocationsAdaptor(bus,
                             {[&rig]() -> SettingsStore* { return rig.store.get(); },
                              [&openedHere](const LocationSlot& slot) {
                                  openedHere.append(slot.cabinet == 0 && slot.shelf == 1 ? slot.location : -1);
                              }},
                             &object);
        // The object and name are registered as a running copy registers them, at the path and
        // name derived from the data folder.
        QVERIFY(bus.registerObject(InstanceGuard::objectPathFor(name), &object, QDBusConnection::ExportAdaptors));
        QVERIFY(bus.registerService(name));

        // The shell run uses the same data folder, so it asks exactly this name.
        const Call shell = runShell(arguments, dataHome);
        QCOMPARE(shell.err, err);
        QCOMPARE(shell.out, out);
        QCOMPARE(shell.exitCode, exitCode);
        QCOMPARE(openedHere, opened);
        // Unregistered before the connection is dropped.
        bus.unregisterObject(InstanceGuard::objectPathFor(name));
        bus.unregisterService(name);
    }
    QDBusConnection::disconnectFromBus(connection);
}

void TestInstance::shellRequestWithoutABusSaysWhy_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("--path") << QStringLiteral("--path");
    QTest::newRow("--open") << QStringLiteral("--open");
}

void TestInstance::shellRequestWithoutABusSaysWhy()
{
    QFETCH(QString, option);
    const Call shell =
        runShell({option, QStringLiteral("tax")}, m_dir->filePath(QStringLiteral("data")), {}, withoutBus());
    // The message names both places the program looked for a bus.
    QCOMPARE(shell.err, QStringLiteral("orvanta: No session bus was found, so no running Orvanta can be asked "
                                       "(DBUS_SESSION_BUS_ADDRESS is not set and there is no bus socket in "
                                       "XDG_RUNTIME_DIR).\n"));
    QCOMPARE(shell.out, QString());
    QCOMPARE(shell.exitCode, 1);
    // The request did not try to start a bus through the display.
    QVERIFY2(!QFileInfo::exists(autolaunchMark()), "a session bus was started through the display");
}

ORVANTA_TEST_MAIN(TestInstance)
#include "tst_instance.moc"
