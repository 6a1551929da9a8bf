// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestMain.h"

#include "app/InstanceGuard.h"
#include "store/AccessCode.h"
#include "store/SettingsStore.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Outcome of one program run: exitCode stays -1 when the program did not finish in time or did not
// exit normally, and both outputs are decoded as UTF-8.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the program and blocks for up to two minutes; an empty environment leaves the process
// with the test's own.
Run run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env = {})
{
    QProcess process;
    if (!env.isEmpty())
        process.setProcessEnvironment(env);
    process.start(program, arguments);
    // A run that outlasts the wait gives a default Run: exit code -1 and no output.
    if (!process.waitForFinished(120000))
        return {};
    // A crash also reads as -1, but its output is still kept for the failure message.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Whether the process has the file open.
bool openIn(qint64 pid, const QString& path)
{
    // canonicalFilePath is empty while the file does not exist; the check below then rejects every
    // entry, so an fd link that reads empty cannot match a missing store.
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    // QDir::System keeps entries that are not plain files or folders, so no open descriptor is
    // left out of the search.
    const QStringList entries = fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& fd : entries) {
        if (!target.isEmpty() && QFile::symLinkTarget(fds.filePath(fd)) == target)
            return true;
    }
    return false;
}

// Every file below the folder, hidden ones too, as sorted relative paths; folders without files
// add nothing, so the empty config, data and run folders count as an empty list.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // Sorted so that comparisons and the listing in failure messages do not depend on the order
    // the walk takes.
    files.sort();
    return files;
}

} // namespace

// The build installed into a prefix of its own, as a packager or a user would install it.
class TestInstall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void installsWhereADesktopLooks();
    void desktopEntryAndMetainfoValidate();
    void commandLinePrintsAndTouchesNothing_data();
    void commandLinePrintsAndTouchesNothing();
    void installedProgramStartsToTheGate_data();
    void installedProgramStartsToTheGate();

private:
    QProcessEnvironment userEnvironment() const;

    // Both temporary folders go with the test object: the prefix holds the installed tree, the
    // home the user's XDG folders.
    QTemporaryDir m_prefix;
    QTemporaryDir m_home;
};

// Installs the configured build with cmake into the temporary prefix; a failed install stops the
// whole test and shows cmake's output.
void TestInstall::initTestCase()
{
    const Run install = run(QStringLiteral(ORVANTA_CMAKE),
                            {"--install", QStringLiteral(ORVANTA_BUILD_DIR), "--prefix", m_prefix.path()});
    QVERIFY2(install.exitCode == 0, qPrintable(install.out + install.err));
    for (const char* folder : {"config", "data", "run"})
        QVERIFY(QDir(m_home.path()).mkpath(QLatin1String(folder)));
    // A runtime folder that others may enter is not taken for one.
    QFile::setPermissions(m_home.filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The system environment with the XDG folders moved into the temporary home and Qt set to the
// offscreen platform, so the program writes nothing outside the test's folders and needs no
// display.
QProcessEnvironment TestInstall::userEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
    env.insert("XDG_DATA_HOME", m_home.filePath("data"));
    env.insert("XDG_RUNTIME_DIR", m_home.filePath("run"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

// Each expected file is looked up among all installed ones; a missing one fails with the whole
// installed list.
void TestInstall::installsWhereADesktopLooks()
{
    const QStringList installed = filesBelow(m_prefix.path());
    for (const char* file :
         {"bin/orvanta", "share/orvanta/QuelmHelp.htm", "share/orvanta/HlpPrefs.htm", "share/orvanta/HlpOverview.htm",
          "share/orvanta/orvanta-help.css", "share/applications/orvanta.desktop",
          "share/metainfo/org.orvanta.Orvanta.metainfo.xml", "share/icons/hicolor/scalable/apps/orvanta.svg",
          "share/icons/hicolor/16x16/apps/orvanta.png", "share/icons/hicolor/48x48/apps/orvanta.png",
          "share/icons/hicolor/256x256/apps/orvanta.png", "share/doc/orvanta/LICENSE"})
        QVERIFY2(installed.contains(QLatin1String(file)),
                 qPrintable(QLatin1String(file) + " missing from:\n" + installed.join('\n')));
    QVERIFY(QFileInfo(m_prefix.filePath("bin/orvanta")).isExecutable());
}

// Skipped rather than failed when either validator is absent.
void TestInstall::desktopEntryAndMetainfoValidate()
{
    if (QStandardPaths::findExecutable("desktop-file-validate").isEmpty() ||
        QStandardPaths::findExecutable("appstreamcli").isEmpty())
        QSKIP("desktop-file-validate or appstreamcli is not installed");
    const Run desktop = run("desktop-file-validate", {m_prefix.filePath("share/applications/orvanta.desktop")});
    // Any printed line fails the test, not only a non-zero exit.
    QVERIFY2(desktop.exitCode == 0 && desktop.out.isEmpty(), qPrintable(desktop.out + desktop.err));
    // --no-net keeps the validation from using the network.
    const Run metainfo = run("appstreamcli", {"validate", "--no-net", "--explain",
                                              m_prefix.filePath("share/metainfo/org.orvanta.Orvanta.metainfo.xml")});
    QVERIFY2(metainfo.exitCode == 0, qPrintable(metainfo.out + metainfo.err));
}

// Rows with display false also lose the offscreen platform, so their options must be handled
// before any window system is needed; refusals run with offscreen kept.
void TestInstall::commandLinePrintsAndTouchesNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display"); // false: no window system at all
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("printed"); // what stdout holds, or begins with; of a refusal, stderr
    QTest::newRow("--version") << QStringList{"--version"} << false << 0 << "Orvanta 1.0\n";
    QTest::newRow("--help") << QStringList{"--help"} << false << 0 << "Usage: ";
    QTest::newRow("-h") << QStringList{"-h"} << false << 0 << "Usage: ";
    QTest::newRow("a platform, then --version")
        << QStringList{"-platform", "offscreen", "--version"} << false << 0 << "Orvanta 1.0\n";
    QTest::newRow("a style, then --help") << QStringList{"--style", "Fusion", "--help"} << false << 0 << "Usage: ";
    QTest::newRow("an unknown option") << QStringList{"--frobnicate"} << true << 1
                                       << "Orvanta: Unknown option 'frobnicate'.\n";
    QTest::newRow("a style, then an unknown option")
        << QStringList{"-style", "Fusion", "--frobnicate"} << true << 1 << "Orvanta: Unknown option 'frobnicate'.\n";
    QTest::newRow("an argument") << QStringList{"file.txt"} << true << 1 << "orvanta: unexpected argument: file.txt\n";
    QTest::newRow("--version as an argument")
        << QStringList{"--", "--version"} << true << 1 << "orvanta: unexpected argument: --version\n";
}

// For "--version" with display false, all three display variables are removed and stdout must
// begin "Orvanta 1.0\n"; for "--frobnicate" with offscreen kept, the exit must be 1 and stderr
// must equal the refusal exactly.
void TestInstall::commandLinePrintsAndTouchesNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    QFETCH(int, exitCode);
    QFETCH(QString, printed);
    QProcessEnvironment env = userEnvironment();
    // The offscreen platform stands for a display.
    if (!display)
        env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    const Run result = run(m_prefix.filePath("bin/orvanta"), arguments, env);
    QCOMPARE(result.exitCode, exitCode);
    if (exitCode == 0)
        QVERIFY2(result.out.startsWith(printed), qPrintable(result.out + result.err));
    else
        QCOMPARE(result.err, printed);
    // A usage text must also list --version.
    if (printed.startsWith("Usage"))
        QVERIFY(result.out.contains("--version"));
    // Whatever the row, no file may appear under the home: the program made no store, setting or
    // runtime file.
    QCOMPARE(filesBelow(m_home.path()), QStringList());
}

void TestInstall::installedProgramStartsToTheGate_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display");
    // The first row keeps the offscreen platform from the environment; the second gets it only
    // from its own arguments.
    QTest::newRow("as a desktop starts it") << QStringList{} << true;
    // Qt's own options reach the application: the platform named here is the only display.
    QTest::newRow("with Qt's own options") << QStringList{"-platform", "offscreen", "--style", "Fusion"} << false;
}

void TestInstall::installedProgramStartsToTheGate()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    // Under XDG_DATA_HOME as userEnvironment sets it.
    const QString store = m_home.filePath("data/Orvanta1_0/Orvanta1_0.db");
    // Created with a stored code by the first row only; the second row reuses it.
    if (!QFileInfo::exists(store)) {
        SettingsStore setUp(store);
        QVERIFY(AccessCode::storeHash(setUp, QStringLiteral("Secret12")));
    }
    QProcessEnvironment env = userEnvironment();
    // Without the environment's platform and displays, only the -platform argument can give the
    // program a window system.
    if (!display) {
        env.remove("QT_QPA_PLATFORM");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
    }
    QProcess orvanta;
    orvanta.setProcessEnvironment(env);
    orvanta.start(m_prefix.filePath("bin/orvanta"), arguments);
    QVERIFY(orvanta.waitForStarted());
    // It finds itself the only copy, opens the store and waits at the gate for the code.
    QTRY_VERIFY_WITH_TIMEOUT(openIn(orvanta.processId(), store), 10000);
    // Its event loop runs past the opening: it answers a desktop's Activate, as only a copy
    // waiting at its gate (or showing a box) does.
    const QString name = InstanceGuard::nameFor(store);
    // The bus name comes from the store's path, so the call reaches the copy that holds this
    // store.
    QDBusMessage activate = QDBusMessage::createMethodCall(name, InstanceGuard::objectPathFor(name),
                                                           "org.freedesktop.Application", "Activate");
    activate << QVariantMap();
    // With auto-start off, a name not yet taken fails the call instead of starting a service.
    activate.setAutoStartService(false);
    // Each try blocks up to two seconds and is repeated for up to twenty.
    QTRY_VERIFY_WITH_TIMEOUT(
        QDBusConnection::sessionBus().call(activate, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage, 20000);
    // Answering Activate must not have ended the program.
    QCOMPARE(orvanta.state(), QProcess::Running);
    orvanta.kill();
    QVERIFY(orvanta.waitForFinished());
    // Killed at the gate, the program leaves a store that still opens as Ok.
    QCOMPARE(SettingsStore(store).openState(), SettingsStore::OpenState::Ok);
}

ORVANTA_TEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
