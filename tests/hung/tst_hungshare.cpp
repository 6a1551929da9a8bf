// SPDX-License-Identifier: GPL-3.0-or-later
// The program over a network share that hangs, as a user meets it: a FUSE mount (bindfs) whose
// daemon is stopped with SIGSTOP, so that every look at a folder on it waits for good. The mount is
// made in a mount namespace of the test's own (the test runs itself again under unshare -m), so
// nothing outside the test sees it. The program runs from the build in an Xvfb display with a
// window manager and is driven with xdotool: it logs in, shows its shelf with one folder-location on
// the share and a local one beside it, over and over, opens the folder picker, stores a pasted
// local folder, and ends; the test checks the store and what the main window shows.
#include "DesktopDriver.h"
#include "PrivateMounts.h"
#include "StoreRig.h"
#include "TestMain.h"
#include "store/AccessCode.h"
#include "store/SettingsStore.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <memory>

#include <unistd.h>

using namespace DesktopDriver;

namespace {

const QString kCode = QStringLiteral("Tr0ub4dor&3x");
const QString kExitQuestion = QStringLiteral("^Exit Orvanta 1\\.0$");
const QString kExportError = QStringLiteral("^Registry Export Error $");
// Where the program's runs go on, and its namespace: set when the test has run itself again.
const char* const kInNamespace = "ORVANTA_TEST_PRIVATE_MOUNTS";

const QRectF kShelf1(345, 2220, 1935, 455);
const QRectF kShelf2(345, 2704, 1935, 450);
const QRectF kLocation1(5055, 2190, 1935, 455);
const QRectF kLocation2(5055, 2674, 1935, 450);
const QRectF kLocation7(5055, 5069, 1935, 450);

int heightOf(const QString& window)
{
    for (const QString& line : xdo({"getwindowgeometry", "--shell", window}).split('\n')) {
        if (line.startsWith(QLatin1String("HEIGHT=")))
            return line.mid(7).toInt();
    }
    return 0;
}

// What a label of the main window shows, without its border and the corner where the active
// folder-location's marker sits.
QImage labelText(const QString& mainWindow, const QRectF& label)
{
    const QImage shot = settledShot(mainWindow);
    const int menu = shot.height() - pixels(kMainClientHeight);
    return shot.copy(pixelRect(label).translated(0, menu).adjusted(2, 6, -2, -2));
}

// The white under the dashes of the focus frame: a folder-location shows no white otherwise.
int focusFramePixels(const QString& mainWindow, const QRectF& cell)
{
    const QImage text = labelText(mainWindow, cell);
    int count = 0;
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x)
            count += text.pixelColor(x, y).rgb() == QColor(Qt::white).rgb() ? 1 : 0;
    return count;
}

void clickInMain(const QString& mainWindow, const QRectF& control, const QString& button)
{
    const int menu = heightOf(mainWindow) - pixels(kMainClientHeight);
    const QPoint centre = pixelRect(control).center();
    xdo({"mousemove", "--window", mainWindow, QString::number(centre.x()), QString::number(menu + centre.y()), "click",
         button});
}

} // namespace

class TestHungShare : public QObject {
    Q_OBJECT

public:
    // Before the home folder goes: removing it must not walk into a mount that hangs.
    ~TestHungShare() override { stopTheShare(); }

private Q_SLOTS:
    void initTestCase();
    void startsOverTheHungShare();
    void onlyTheShareIsNotReachable();
    void pickerOpens();
    void localPasteStores();
    void backupToTheShareIsGivenUpAndTheProgramEnds();
    void cleanupTestCase();

private:
    QString storePath() const { return m_home.filePath("data/Orvanta1_0/Orvanta1_0.db"); }
    QString shareFolder() const { return m_home.filePath("share/docs"); }
    QString localFolder() const { return m_home.filePath("work/Docs"); }
    QString lettersFolder() const { return m_home.filePath("work/Letters"); }
    QString stored(const QString& section, const QString& key) const
    {
        return storedText(SettingsStore(storePath()), section, key);
    }
    void stopTheShare();

    QTemporaryDir m_home;
    QProcess m_daemon;
    std::unique_ptr<QProcess> m_running;
    QString m_main;
};

void TestHungShare::initTestCase()
{
    QVERIFY(m_home.isValid());
    for (const char* folder :
         {"config", "data/Orvanta1_0", "run", "tools", "backup", "work/Docs", "work/Letters", "served/docs", "share"})
        QVERIFY(QDir(m_home.path()).mkpath(QLatin1String(folder)));
    for (const char* folder : {"run", "data/Orvanta1_0"})
        QFile::setPermissions(m_home.filePath(QLatin1String(folder)),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // An xdg-open of the test's own, first on the path: the backup folder is shown at every start.
    QFile opener(m_home.filePath("tools/xdg-open"));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nexit 0\n");
    opener.close();
    opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Shelf 1: the share's folder and a local one under the same title, so that only the mark
    // tells them apart on screen.
    {
        SettingsStore store(storePath());
        const std::optional<QString> hash = AccessCode::hash(kCode);
        QVERIFY(hash);
        const QList<std::pair<QString, QString>> values = {
            {"Startup/AuthorizedUserID", *hash},
            {"Startup/Signature", "SettingsSaved"},
            // The backup goes to the share, and is offered on the way out.
            {"Startup/BackupPath", shareFolder()},
            {"Startup/PromptBackupOnExit", "1"},
            {"Cabinet0Shelves/Shelf1Name", "Household"},
            {"Cabinet0Shelf1Locations/Cabinet0Shelf1Location1Title", "Docs"},
            {"Cabinet0Shelf1Locations/Cabinet0Shelf1Location1Path", shareFolder()},
            {"Cabinet0Shelf1Locations/Cabinet0Shelf1Location2Title", "Docs"},
            {"Cabinet0Shelf1Locations/Cabinet0Shelf1Location2Path", localFolder()}};
        for (const auto& [name, value] : values)
            QVERIFY(store.saveSetting(name.section('/', 0, 0), name.section('/', 1), value));
    }

    // The share: the served folder mounted through a FUSE daemon, which then stops answering.
    m_daemon.setProcessChannelMode(QProcess::ForwardedChannels);
    m_daemon.start("bindfs", {"-f", m_home.filePath("served"), m_home.filePath("share")});
    QVERIFY(m_daemon.waitForStarted(5000));
    QElapsedTimer timer;
    timer.start();
    while (!run("grep", {"-c", " " + m_home.filePath("share") + " fuse", "/proc/self/mounts"}).startsWith('1') &&
           timer.elapsed() < 10000)
        QTest::qWait(100);
    if (timer.elapsed() >= 10000) {
        if (onCi())
            QFAIL("the FUSE mount could not be made");
        QSKIP("the FUSE mount could not be made here");
    }
    QCOMPARE(::kill(pid_t(m_daemon.processId()), SIGSTOP), 0);
}

void TestHungShare::startsOverTheHungShare()
{
    m_running = std::make_unique<QProcess>();
    QProcessEnvironment env = programEnvironment(m_home.path());
    m_running->setProcessEnvironment(env);
    m_running->setWorkingDirectory(m_home.filePath("work"));
    m_running->setProcessChannelMode(QProcess::ForwardedChannels);
    m_running->start(QStringLiteral(ORVANTA_PROGRAM), {});

    const QString gate = waitForWindow(kLoginWindow);
    QVERIFY2(!gate.isEmpty(), "the login did not appear");
    typeText(gate, kCode);
    press(gate, "Return");
    m_main = waitForWindow("^ Orvanta 1\\.0$");
    QVERIFY2(!m_main.isEmpty(), "the main window did not appear");
    const QString validity = waitForWindow(kValidityMessage);
    QVERIFY2(!validity.isEmpty(), "no word on the backup folder's validity");
    press(validity, "Return");
    QVERIFY(waitUntilGone(kValidityMessage));
}

void TestHungShare::onlyTheShareIsNotReachable()
{
    QVERIFY(!m_main.isEmpty());
    // Once the share's check is given up, its title is set apart from the local one's.
    QTRY_VERIFY_WITH_TIMEOUT(labelText(m_main, kLocation1) != labelText(m_main, kLocation2), 15000);
    const QImage local = labelText(m_main, kLocation2);
    const QImage share = labelText(m_main, kLocation1);
    QVERIFY(settledShot(m_main).save(QStringLiteral("hung-share-marked.png")));

    // The shelf shown again and again, as a user clicks about: each showing checks its folders anew,
    // and the hung share must not take the threads the local folder's checks need.
    for (int showing = 0; showing < 12; ++showing) {
        clickInMain(m_main, kShelf2, "1");
        clickInMain(m_main, kShelf1, "1");
    }
    // Then the local folder goes, and the shelf is shown once more: only a check made since can mark
    // it gone, struck out, neither plain nor set apart as the share's title is. (A second click on
    // the same shelf would be a double-click.) A press on an empty folder-location names it in the
    // title once every click before has been dealt with.
    QVERIFY(QDir(localFolder()).removeRecursively());
    clickInMain(m_main, kShelf2, "1");
    clickInMain(m_main, kShelf1, "1");
    clickInMain(m_main, kLocation7, "1");
    QTRY_COMPARE(xdo({"getwindowname", m_main}), kMainTitle + " []");
    QTRY_VERIFY_WITH_TIMEOUT(labelText(m_main, kLocation2) != local && labelText(m_main, kLocation2) != share, 15000);
    QCOMPARE(labelText(m_main, kLocation1), share);
    // Back, it is plain again once the shelf is shown anew; the share's title stays set apart.
    QVERIFY(QDir().mkpath(localFolder()));
    clickInMain(m_main, kShelf2, "1");
    clickInMain(m_main, kShelf1, "1");
    QTRY_COMPARE_WITH_TIMEOUT(labelText(m_main, kLocation2), local, 15000);
    QCOMPARE(labelText(m_main, kLocation1), share);
}

void TestHungShare::pickerOpens()
{
    QVERIFY(!m_main.isEmpty());
    // Its drive list would look at the share's mount, its folder list starts in the program's folder.
    clickInMain(m_main, kLocation7, "3");
    QTRY_COMPARE(xdo({"getwindowname", m_main}), kMainTitle + " []");
    QVERIFY2(!waitForMenu(m_main).isEmpty(), "the Folder-Location menu did not open");
    xdo({"key", "--clearmodifiers", "n"}); // &New Folder-Location (Shortcut)...
    const QString picker = waitForWindow(kPickerWindow);
    QVERIFY2(!picker.isEmpty(), "the folder picker did not appear");
    QVERIFY(settledShot(picker).save(QStringLiteral("hung-share-picker.png")));
    press(picker, "Escape");
    QVERIFY2(waitUntilGone(kPickerWindow), "the picker stayed open");
    QCOMPARE(stored("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location7Path"), QString());
}

void TestHungShare::localPasteStores()
{
    QVERIFY(!m_main.isEmpty());
    // A folder's path copied in another program; this test is that program, and serves it.
    QGuiApplication::clipboard()->setText(lettersFolder());
    // The keyboard to the folder-location panel, then down to folder-location 3, which is empty.
    for (int i = 0; i < 3 && focusFramePixels(m_main, kLocation1) == 0; ++i) {
        press(m_main, "F6");
        press(m_main, "Home");
        QTest::qWait(300);
    }
    QTRY_COMPARE(xdo({"getwindowname", m_main}), kMainTitle + " [" + shareFolder() + "]");
    press(m_main, "Down");
    press(m_main, "Down");
    QTRY_COMPARE(xdo({"getwindowname", m_main}), kMainTitle + " []");
    press(m_main, "ctrl+v");
    QTRY_COMPARE(stored("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location3Path"), lettersFolder());
    QCOMPARE(stored("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location3Title"), QStringLiteral("Letters"));
    QTRY_COMPARE(xdo({"getwindowname", m_main}), kMainTitle + " [" + lettersFolder() + "]");
}

void TestHungShare::backupToTheShareIsGivenUpAndTheProgramEnds()
{
    QVERIFY(m_running && !m_main.isEmpty());
    const int fullHeight = heightOf(m_main);
    // The window manager turns Alt+F4 into a close request.
    press(m_main, "alt+F4");
    const QString question = waitForWindow(kExitQuestion);
    QVERIFY2(!question.isEmpty(), "the exit was not asked about");
    press(question, "Return"); // Yes
    const QString backup = waitForWindow(kBackupQuestion);
    QVERIFY2(!backup.isEmpty(), "no backup was offered on the way out");
    press(backup, "Return"); // Yes

    // The backup's file on the share hangs; meanwhile the window answers the user.
    clickInMain(m_main, kLocation2, "1");
    QTRY_COMPARE(xdo({"getwindowname", m_main}), kMainTitle + " [" + localFolder() + "]");
    QCOMPARE(heightOf(m_main), fullHeight);
    const QString failed = waitForWindow(kExportError, 30000);
    QVERIFY2(!failed.isEmpty(), "the hung backup was not given up");
    press(failed, "Return");
    // Then the way out goes on, while threads still hang on the share.
    QVERIFY2(m_running->waitForFinished(15000), "the program did not end");
    QCOMPARE(m_running->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_running->exitCode(), 0);
    m_running.reset();
    QCOMPARE(stored("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location1Path"), shareFolder());
}

void TestHungShare::stopTheShare()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    // Killed, the daemon answers every waiting look with an error; the mount then goes.
    m_daemon.kill();
    m_daemon.waitForFinished(5000);
    run("umount", {"-l", m_home.filePath("share")});
}

void TestHungShare::cleanupTestCase()
{
    if (m_running) {
        m_running->kill();
        m_running->waitForFinished(5000);
    }
    stopTheShare();
}

int main(int argc, char* argv[])
{
    if (const QString tool = missingTool({"Xvfb", "xdotool", "xprop", "openbox", "bindfs", "unshare", "umount"});
        !tool.isEmpty())
        return missing(qPrintable(tool + " is not installed"));
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
        return missing("there is no /dev/fuse");
    // Once more in a mount namespace of its own, whose mounts end with it.
    if (const QString why = PrivateMounts::enter(argc, argv, kInNamespace); !why.isEmpty())
        return missing(qPrintable(why));

    return onOwnDisplay([&] {
        QApplication app(argc, argv);
        TestHungShare test;
        return TestMain::run(&test, argc, argv);
    });
}

#include "tst_hungshare.moc"
