// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the real orvanta binary in an Xvfb display with its own folders, walks the first start, a
// login and the main window with xdotool, and checks the store and a screenshot.
#include "store/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

const QString kCode = QStringLiteral("Tr0ub4dor&3x");

QString run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString xdo(const QStringList& args)
{
    return run(QStringLiteral("xdotool"), args);
}

// The id of the first window whose title matches, once it is there; empty after the timeout.
QString waitForWindow(const QString& titlePattern, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        const QString ids = xdo({"search", "--onlyvisible", "--name", titlePattern});
        if (!ids.isEmpty())
            return ids.split('\n').first();
        QTest::qWait(100);
    }
    return QString();
}

void focus(const QString& window)
{
    xdo({"windowfocus", "--sync", window});
}

void press(const QString& window, const QString& key)
{
    focus(window);
    xdo({"key", "--clearmodifiers", key});
}

void typeText(const QString& window, const QString& text)
{
    focus(window);
    xdo({"type", "--delay", "20", text});
}

QRect geometryOf(const QString& window)
{
    const QString shell = xdo({"getwindowgeometry", "--shell", window});
    QRect rect;
    for (const QString& line : shell.split('\n')) {
        const QStringList pair = line.split('=');
        if (pair.size() != 2)
            continue;
        const int value = pair[1].toInt();
        if (pair[0] == "X")
            rect.moveLeft(value);
        else if (pair[0] == "Y")
            rect.moveTop(value);
        else if (pair[0] == "WIDTH")
            rect.setWidth(value);
        else if (pair[0] == "HEIGHT")
            rect.setHeight(value);
    }
    return rect;
}

int countPixels(const QImage& image, const QColor& color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).rgb() == color.rgb() ? 1 : 0;
    return count;
}

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void firstStartRegistersTheCode();
    void loginShowsTheMainWindow();
    void backupNowWritesTheBackupFile();
    void secondCopyIsRefused();
    void closeByTheWindowManagerEndsWithTheStoreIntact();
    void cleanupTestCase();

private:
    std::unique_ptr<QProcess> start();
    QString storePath() const { return m_home.filePath("data/Orvanta1_0/Orvanta1_0.db"); }
    // The program runs from a folder of its own, which is where the backup picker starts.
    QString programFolder() const { return m_home.filePath("bin"); }
    QString backupFile() const { return m_home.filePath("bin/Quelms1_0Bkp.reg"); }
    // What the recording xdg-open was asked to open, one line each.
    QStringList opened() const;
    // Everything stored, one "section/key=value" line each, as another process reads it.
    QString storeText() const;

    QTemporaryDir m_home;
    std::unique_ptr<QProcess> m_running;
};

void TestEndToEnd::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(QDir(m_home.path()).mkpath("config"));
    QVERIFY(QDir(m_home.path()).mkpath("data"));
    QVERIFY(QDir(m_home.path()).mkpath("run"));
    QFile::setPermissions(m_home.filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(QDir(m_home.path()).mkpath("bin"));
    QVERIFY(QFile::copy(QStringLiteral(ORVANTA_BINARY), m_home.filePath("bin/orvanta")));
    QFile::setPermissions(m_home.filePath("bin/orvanta"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // An xdg-open of the test's own, first on the path: it notes what it was asked to open.
    QVERIFY(QDir(m_home.path()).mkpath("tools"));
    QFile opener(m_home.filePath("tools/xdg-open"));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + m_home.filePath("opened.log").toUtf8() + "\"\n");
    opener.close();
    opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QStringList TestEndToEnd::opened() const
{
    QFile log(m_home.filePath("opened.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
}

std::unique_ptr<QProcess> TestEndToEnd::start()
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
    env.insert("XDG_DATA_HOME", m_home.filePath("data"));
    env.insert("XDG_RUNTIME_DIR", m_home.filePath("run"));
    env.insert("PATH", m_home.filePath("tools") + ':' + env.value("PATH"));
    env.insert("QT_QPA_PLATFORM", "xcb");
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(m_home.filePath("bin/orvanta"), {});
    return process;
}

QString TestEndToEnd::storeText() const
{
    QStringList lines;
    const QList<StoredValue> values = SettingsStore(storePath()).readAll();
    for (const StoredValue& value : values)
        lines.append(value.section + '/' + value.key + '=' + value.value);
    return lines.join('\n');
}

void TestEndToEnd::firstStartRegistersTheCode()
{
    auto orvanta = start();
    const QString question = waitForWindow("^Orvanta New Install / Re-install Process\\.$");
    QVERIFY2(!question.isEmpty(), "the first-start question did not appear");
    press(question, "Return"); // Yes is the default

    const QString gate = waitForWindow("^ Orvanta: Enter New Access-Code$");
    QVERIFY2(!gate.isEmpty(), "the new-code layout did not appear");
    typeText(gate, kCode);
    press(gate, "Tab");
    typeText(gate, kCode);
    press(gate, "Return");

    const QString registered = waitForWindow("^Orvanta: New Access-Code Registered$");
    QVERIFY2(!registered.isEmpty(), "no confirmation of the new code");
    press(registered, "Return");
    QVERIFY(orvanta->waitForFinished(10000));
    QCOMPARE(orvanta->exitCode(), 0);

    const QString text = storeText();
    QVERIFY2(text.contains("Startup/AuthorizedUserID=$argon2id$"), qPrintable(text));
    QVERIFY(!text.contains(kCode));
    QVERIFY(text.contains("Startup/Signature=SettingsSaved"));
    for (const char* temp : {"Cabinet0/Temp=", "Cabinet1/Temp=", "Cabinet2/Temp="})
        QVERIFY(text.contains(temp));
    QCOMPARE(QFile::permissions(storePath()),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    QCOMPARE(QFile::permissions(m_home.filePath("data/Orvanta1_0")),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
                 QFileDevice::WriteUser | QFileDevice::ExeUser);
}

void TestEndToEnd::loginShowsTheMainWindow()
{
    m_running = start();
    const QString gate = waitForWindow("^ Orvanta 1\\.0: User Verification$");
    QVERIFY2(!gate.isEmpty(), "the login did not appear");

    typeText(gate, "wrong-code");
    press(gate, "Return");
    const QString refused = waitForWindow("^Orvanta: User Verification$");
    QVERIFY2(!refused.isEmpty(), "a wrong code was not refused");
    press(refused, "Return");

    typeText(gate, kCode); // the wrong text is selected, so typing replaces it
    press(gate, "Return");
    const QString main = waitForWindow("^ Orvanta 1\\.0$");
    QVERIFY2(!main.isEmpty(), "the main window did not appear");
    QVERIFY(waitForWindow("^ Orvanta 1\\.0: User Verification$", 2000).isEmpty());

    // A second after it appears, no backup folder being registered, the program asks for one.
    const QString question = waitForWindow("^Backup Folder Information Not Found\\.$");
    QVERIFY2(!question.isEmpty(), "the backup folder was not asked for");
    press(question, "Return"); // Yes
    const QString picker = waitForWindow("^ Set Default Backup Location$");
    QVERIFY2(!picker.isEmpty(), "the folder picker did not appear");
    press(picker, "Return"); // stores the folder it starts in: the program's own
    const QString validity = waitForWindow("^Orvanta 1\\.0 - Backup Folder Validity Check$");
    QVERIFY2(!validity.isEmpty(), "no word on the backup folder's validity");
    press(validity, "Return");
    QCOMPARE(SettingsStore(storePath()).getSetting("Startup", "BackupPath"), programFolder());
    QTRY_COMPARE(opened(), QStringList{programFolder()}); // shown in the file manager

    // The window shows everything now: shelves and folder-locations.
    const QRect area = geometryOf(main);
    QVERIFY2(area.height() > 400, qPrintable(QString::number(area.height())));
    const QImage shot =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    shot.save(QStringLiteral("e2e-main-window.png"));
    QVERIFY(countPixels(shot, QColor(192, 0, 0)) > 15 * 2000);     // 15 shelves in dark red
    QVERIFY(countPixels(shot, QColor(255, 128, 0)) > 4000);        // the active shelf and the panel
    QVERIFY(countPixels(shot, QColor(255, 255, 128)) > 16 * 2000); // 16 folder-locations
}

void TestEndToEnd::backupNowWritesTheBackupFile()
{
    QVERIFY(m_running && m_running->state() == QProcess::Running);
    const QString main = waitForWindow("^ Orvanta 1\\.0$");
    QVERIFY(!main.isEmpty());
    press(main, "alt+e"); // the Settings menu
    xdo({"key", "--clearmodifiers", "n"}); // Backup Now...
    const QString question = waitForWindow("^ Save Personal Information Backup\\.$");
    QVERIFY2(!question.isEmpty(), "the backup question did not appear");
    press(question, "Return"); // Yes
    QTRY_VERIFY(QFile::exists(backupFile()));
    QFile file(backupFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xff\xfe"));
    const QString header = QStringLiteral("Windows Registry Editor Version 5.00\r\n");
    QCOMPARE(bytes.mid(2, header.size() * 2),
             QByteArray(reinterpret_cast<const char*>(header.utf16()), header.size() * 2));
}

void TestEndToEnd::secondCopyIsRefused()
{
    QVERIFY(m_running && m_running->state() == QProcess::Running);
    auto second = start();
    const QString refused = waitForWindow("^Orvanta Application Already Running$");
    QVERIFY2(!refused.isEmpty(), "a second copy was not refused");
    press(refused, "Return");
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(m_running->state(), QProcess::Running);
}

void TestEndToEnd::closeByTheWindowManagerEndsWithTheStoreIntact()
{
    QVERIFY(m_running && m_running->state() == QProcess::Running);
    const QString before = storeText();
    const QString main = waitForWindow("^ Orvanta 1\\.0$");
    QVERIFY(!main.isEmpty());
    const int fullHeight = geometryOf(main).height();
    // The window manager turns Alt+F4 into a close request; the program never sees the keys.
    press(main, "alt+F4");
    const QString question = waitForWindow("^Exit Orvanta 1\\.0$");
    QVERIFY2(!question.isEmpty(), "the exit question did not appear");
    QFile::remove(backupFile());
    press(question, "Return"); // Yes is the default
    // "Confirm Backup on Exit" is on unless the user turns it off.
    const QString backup = waitForWindow("^ Save Personal Information Backup\\.$");
    QVERIFY2(!backup.isEmpty(), "no backup was offered on the way out");
    press(backup, "Return");
    QTRY_VERIFY(QFile::exists(backupFile()));
    QTRY_VERIFY_WITH_TIMEOUT(geometryOf(main).height() < fullHeight / 2, 2000); // only the top strip
    QVERIFY(m_running->waitForFinished(5000));
    QCOMPARE(m_running->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_running->exitCode(), 0);
    QVERIFY(!QFile::exists(storePath() + "-wal")); // let go of cleanly
    QVERIFY(waitForWindow("^Exit Orvanta 1\\.0$", 500).isEmpty()); // asked once
    SettingsStore store(storePath());
    QCOMPARE(store.openState(), SettingsStore::OpenState::Ok);
    QCOMPARE(storeText(), before);
}

void TestEndToEnd::cleanupTestCase()
{
    if (m_running) {
        m_running->kill();
        m_running->waitForFinished(5000);
    }
}

int main(int argc, char* argv[])
{
    for (const char* tool : {"Xvfb", "xdotool", "xprop", "openbox"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            std::printf("SKIP: %s is not installed\n", tool);
            return 77;
        }
    }
    int display = 90;
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)) ||
           QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
        ++display;
    const QString name = QStringLiteral(":%1").arg(display);
    QProcess xserver;
    xserver.start("Xvfb", {name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    for (int i = 0; i < 100 && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)); ++i)
        QThread::msleep(100);
    qputenv("DISPLAY", name.toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // A window manager, as on a desktop: it owns Alt+F4 and the close requests.
    QProcess windowManager;
    windowManager.start("openbox", {"--sm-disable"});
    for (int i = 0; i < 100; ++i) {
        QProcess probe;
        probe.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
        probe.waitForFinished();
        if (probe.readAllStandardOutput().contains("window id"))
            break;
        QThread::msleep(100);
    }

    int result = 1;
    {
        QApplication app(argc, argv);
        TestEndToEnd test;
        result = QTest::qExec(&test, argc, argv);
    }
    windowManager.terminate();
    windowManager.waitForFinished(5000);
    xserver.terminate();
    xserver.waitForFinished(5000);
    return result;
}

#include "tst_e2e.moc"
