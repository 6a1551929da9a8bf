// SPDX-License-Identifier: GPL-3.0-or-later
// Installs the build into a prefix of its own and walks the installed orvanta through a day of use in
// an Xvfb display with a window manager, driven with xdotool as a user would: the first start, a
// login, naming a shelf, storing two folder-locations with the picker, opening one, removing the
// other, the settings window, a backup, the exit, and the next start. It checks the store, the backup
// file, what was handed to the file manager, window titles, and what the main window shows. After the
// next start a whole session runs on the keyboard alone, the folder picker included, and a backup is
// restored over a later change, and a folder's path pasted from the clipboard is undone.
#include "DesktopDriver.h"
#include "StoreRig.h"
#include "TestMain.h"
#include "store/SettingsStore.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <cmath>
#include <cstdio>
#include <memory>

using namespace DesktopDriver;

namespace {

const QString kCode = QStringLiteral("Tr0ub4dor&3x");
const QString kShelfName = QStringLiteral("Household");
const QString kFindWindow = QStringLiteral("^ Find Folder-Location$");
// The file dialog and every box of a restore share this title.
const QString kRestoreWindow = QStringLiteral("^ Restore Personal Information Backup\\.$");

const QRectF kShelf1(345, 2220, 1935, 455);
const QRectF kLocation1(5055, 2190, 1935, 455);
const QRectF kLocation2(5055, 2674, 1935, 450);
const QRectF kLocation3(5055, 3153, 1935, 450);
const QRectF kSettingsButton(5040, 720, 1425, 465);
const QRectF kPickerFolderList(240, 1320, 4215, 2565);

QString windowName(const QString& window)
{
    return xdo({"getwindowname", window});
}

// An open pop-up menu holds the keyboard: the key goes to it, wherever the focus is.
void pressInMenu(const QString& key)
{
    xdo({"key", "--clearmodifiers", key});
}

// Only the size: under a reparenting window manager xdotool reports the position shifted by the frame.
QSize sizeOf(const QString& window)
{
    const QString shell = xdo({"getwindowgeometry", "--shell", window});
    QSize size;
    for (const QString& line : shell.split('\n')) {
        const QStringList pair = line.split('=');
        if (pair.size() == 2 && pair[0] == "WIDTH")
            size.setWidth(pair[1].toInt());
        else if (pair.size() == 2 && pair[0] == "HEIGHT")
            size.setHeight(pair[1].toInt());
    }
    return size;
}

// The main window's area below the menu bar, where its controls are placed.
QImage clientArea(const QString& mainWindow)
{
    const QImage shot = settledShot(mainWindow);
    const int menu = shot.height() - pixels(kMainClientHeight);
    return shot.copy(0, menu, shot.width(), shot.height() - menu);
}

// What a label shows, without its border and the corner where the active folder-location's marker sits.
QImage labelText(const QImage& client, const QRectF& label)
{
    return client.copy(pixelRect(label).adjusted(2, 6, -2, -2));
}

void clickInMain(const QString& mainWindow, const QRectF& control, const QStringList& click)
{
    const int menu = sizeOf(mainWindow).height() - pixels(kMainClientHeight);
    const QPoint centre = pixelRect(control).center();
    xdo(QStringList{"mousemove", "--window", mainWindow, QString::number(centre.x()),
                    QString::number(menu + centre.y()), "click"} +
        click);
}

// The middle of the picker's selected folder row, -1 when there is none: the one band across the
// folder list drawn in a colour other than the list's own.
int selectedFolderRow(const QImage& picker)
{
    // Inside the frame, and clear of a scroll bar.
    const QRect list = pixelRect(kPickerFolderList).adjusted(3, 3, -24, -3);
    QHash<QRgb, int> counts;
    for (int y = list.top(); y <= list.bottom(); ++y)
        for (int x = list.left(); x <= list.right(); ++x)
            ++counts[picker.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    int first = -1;
    int last = -1;
    for (int y = list.top(); y <= list.bottom(); ++y) {
        int other = 0;
        for (int x = list.left(); x <= list.right(); ++x)
            other += picker.pixel(x, y) != background ? 1 : 0;
        if (other > list.width() / 2) {
            if (first < 0)
                first = y;
            last = y;
        } else if (first >= 0) {
            break;
        }
    }
    return first < 0 ? -1 : (first + last) / 2;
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
    void renamingShelf1NamesIt();
    void pickerStoresTwoFolderLocations();
    void doubleClickOpensTheFolder();
    void pathReachesATerminalAndTheClipboard();
    void shellReachesTheRunningCopy();
    void removeClearsAFolderLocation();
    void settingsWindowClosesWithEscape();
    void backupNowWritesTheDay();
    void secondCopyIsRefused();
    void closeByTheWindowManagerEndsWithTheStoreIntact();
    void nextStartShowsTheDay();
    void keyboardAloneRunsASession();
    void findOpensAndShowsAFolderLocation();
    void restoreBringsBackTheBackedUpCabinets();
    void pastedPathIsUndone();
    void storeHeldByAnotherProgramIsLeftAlone();
    void cleanupTestCase();

private:
    std::unique_ptr<QProcess> start();
    // `orvanta` with these arguments from a shell of the same user and session, to its end.
    struct Shell {
        int exitCode = -1;
        QString out;
        QString err;
    };
    Shell shell(const QStringList& arguments) const;
    QString storePath() const { return m_home.filePath("data/Orvanta1_0/Orvanta1_0.db"); }
    QString program() const { return m_home.filePath("prefix/bin/orvanta"); }
    // The backup picker starts in the installed program's folder, which becomes the backup folder.
    QString programFolder() const { return m_home.filePath("prefix/bin"); }
    QString backupFile() const { return m_home.filePath("prefix/bin/Quelms1_0Bkp.reg"); }
    // The program runs in this folder, which holds the folders the user stores.
    QString workFolder() const { return m_home.filePath("work"); }
    QString taxFolder() const { return workFolder() + QStringLiteral("/Tax 2026"); }
    QString photosFolder() const { return workFolder() + QStringLiteral("/Photos"); }
    // What the recording xdg-open was asked to open, one line each.
    QStringList opened() const;
    // Everything stored, one "section/key=value" line each, as another process reads it.
    QStringList storeLines() const;
    QStringList sortedStoreLines() const;
    QString storeText() const { return storeLines().join('\n'); }
    QString stored(const QString& section, const QString& key) const;
    // The whole store at the end of the day.
    QStringList dayStore() const;
    // Through the folder-location's pop-up menu and the picker: selects the folder by typing the
    // start of its name, enters it with a double-click, and accepts the proposed title.
    void storeLocation(const QRectF& label, const QString& typed, const QString& screenshot);

    QTemporaryDir m_home;
    std::unique_ptr<QProcess> m_running;
    QString m_codeHash;
    // What the main window showed during the day, to compare the next start with.
    QImage m_shelf1Named;
    QImage m_location1Titled;
    QImage m_location2Titled;
};

void TestEndToEnd::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Installed as a packager or a user would install it, and run from there.
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(ORVANTA_CMAKE),
                  {"--install", QStringLiteral(ORVANTA_BUILD_DIR), "--prefix", m_home.filePath("prefix")});
    QVERIFY(install.waitForFinished(60000));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0, install.readAll().constData());
    QVERIFY(QFileInfo(program()).isExecutable());

    QVERIFY(QDir(m_home.path()).mkpath("config"));
    QVERIFY(QDir(m_home.path()).mkpath("data"));
    QVERIFY(QDir(m_home.path()).mkpath("run"));
    QFile::setPermissions(m_home.filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(QDir().mkpath(taxFolder()));
    QVERIFY(QDir().mkpath(photosFolder()));
    QFile receipt(taxFolder() + QStringLiteral("/receipts.txt"));
    QVERIFY(receipt.open(QIODevice::WriteOnly));
    receipt.close();

    // An xdg-open of the test's own, first on the path: it notes what it was asked to open.
    QVERIFY(QDir(m_home.path()).mkpath("tools"));
    QFile opener(m_home.filePath("tools/xdg-open"));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + m_home.filePath("opened.log").toUtf8() + "\"\n");
    opener.close();
    opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A terminal of the test's own, found as the desktop's: it notes the folder it was started in.
    QFile terminal(m_home.filePath("tools/x-terminal-emulator"));
    QVERIFY(terminal.open(QIODevice::WriteOnly));
    terminal.write("#!/bin/sh\npwd -P >> \"" + m_home.filePath("terminals.log").toUtf8() + "\"\n");
    terminal.close();
    terminal.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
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
    QProcessEnvironment env = programEnvironment(m_home.path());
    env.remove("TERMINAL");
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(workFolder());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(program(), {});
    return process;
}

TestEndToEnd::Shell TestEndToEnd::shell(const QStringList& arguments) const
{
    QProcess process;
    QProcessEnvironment env = programEnvironment(m_home.path());
    // Nothing to show: no display is needed.
    env.remove("DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(env);
    process.start(program(), arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QStringList TestEndToEnd::storeLines() const
{
    QStringList lines;
    const QList<StoredValue> values = SettingsStore(storePath()).readAll();
    for (const StoredValue& value : values)
        lines.append(value.section + '/' + value.key + '=' + value.value);
    return lines;
}

QStringList TestEndToEnd::sortedStoreLines() const
{
    QStringList lines = storeLines();
    lines.sort();
    return lines;
}

QString TestEndToEnd::stored(const QString& section, const QString& key) const
{
    return storedText(SettingsStore(storePath()), section, key);
}

QStringList TestEndToEnd::dayStore() const
{
    return {"Cabinet0/Temp=",
            "Cabinet0Shelf1Locations/Cabinet0Shelf1Location1Path=" + taxFolder(),
            "Cabinet0Shelf1Locations/Cabinet0Shelf1Location1Title=Tax 2026",
            "Cabinet0Shelf1Locations/Cabinet0Shelf1Location2Path=",
            "Cabinet0Shelf1Locations/Cabinet0Shelf1Location2Title=...",
            "Cabinet0Shelves/Shelf1Name=" + kShelfName,
            "Cabinet1/Temp=",
            "Cabinet2/Temp=",
            "Startup/AuthorizedUserID=" + m_codeHash,
            "Startup/BackupPath=" + programFolder(),
            "Startup/Signature=SettingsSaved"};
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
    QCOMPARE(QFile::permissions(m_home.filePath("data/Orvanta1_0")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                         QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                                                         QFileDevice::WriteUser | QFileDevice::ExeUser);
    m_codeHash = stored("Startup", "AuthorizedUserID");
}

void TestEndToEnd::loginShowsTheMainWindow()
{
    m_running = start();
    const QString gate = waitForWindow(kLoginWindow);
    QVERIFY2(!gate.isEmpty(), "the login did not appear");
    QVERIFY(settledShot(gate).save(QStringLiteral("e2e-access-gate.png")));

    // A copy at its gate gives the shell nothing, and reads nothing for it.
    const QStringList storedAtGate = sortedStoreLines();
    const Shell atGate = shell({"--path", "tax"});
    QCOMPARE(atGate.exitCode, 1);
    QCOMPARE(atGate.out, QString());
    QCOMPARE(atGate.err, "orvanta: Orvanta is waiting for its access code: type it first.\n");
    QCOMPARE(sortedStoreLines(), storedAtGate);

    typeText(gate, "wrong-code");
    press(gate, "Return");
    const QString refused = waitForWindow("^Orvanta: User Verification$");
    QVERIFY2(!refused.isEmpty(), "a wrong code was not refused");
    press(refused, "Return");

    typeText(gate, kCode); // the wrong text is selected, so typing replaces it
    press(gate, "Return");
    const QString main = waitForWindow("^ Orvanta 1\\.0$");
    QVERIFY2(!main.isEmpty(), "the main window did not appear");
    QVERIFY(waitUntilGone(kLoginWindow, 2000));

    // A second after it appears, no backup folder being registered, the program asks for one.
    const QString question = waitForWindow("^Backup Folder Information Not Found\\.$");
    QVERIFY2(!question.isEmpty(), "the backup folder was not asked for");
    press(question, "Return"); // Yes
    const QString picker = waitForWindow("^ Set Default Backup Location$");
    QVERIFY2(!picker.isEmpty(), "the folder picker did not appear");
    press(picker, "Return"); // stores the folder it starts in: the program's own
    const QString validity = waitForWindow(kValidityMessage);
    QVERIFY2(!validity.isEmpty(), "no word on the backup folder's validity");
    press(validity, "Return");
    QCOMPARE(stored("Startup", "BackupPath"), programFolder());
    QTRY_COMPARE(opened(), QStringList{programFolder()}); // shown in the file manager
    QVERIFY(waitUntilGone(kValidityMessage));

    // The window shows everything now: shelves and folder-locations.
    QVERIFY2(sizeOf(main).height() > pixels(kMainClientHeight), qPrintable(QString::number(sizeOf(main).height())));
    const QImage client = clientArea(main);
    QVERIFY(countPixels(client, QColor(192, 0, 0)) > 15 * 2000);     // 15 shelves in dark red
    QVERIFY(countPixels(client, QColor(255, 128, 0)) > 4000);        // the active shelf and the panel
    QVERIFY(countPixels(client, QColor(255, 255, 128)) > 16 * 2000); // 16 folder-locations
    QCOMPARE(windowName(main), kMainTitle);
}

void TestEndToEnd::renamingShelf1NamesIt()
{
    QVERIFY(m_running && m_running->state() == QProcess::Running);
    const QString main = waitForWindow(kMainWindow);
    QVERIFY(!main.isEmpty());
    const QImage unnamed = labelText(clientArea(main), kShelf1);

    clickInMain(main, kShelf1, {"3"});
    QVERIFY2(!waitForMenu(main).isEmpty(), "the Shelf menu did not open");
    pressInMenu("r"); // &Rename...
    const QString box = waitForWindow("^Rename Shelf 1$");
    QVERIFY2(!box.isEmpty(), "the shelf's name was not asked for");
    typeText(box, kShelfName); // the box is empty for a shelf without a name
    press(box, "Return");
    QVERIFY(waitUntilGone("^Rename Shelf 1$"));
    QTRY_COMPARE(stored("Cabinet0Shelves", "Shelf1Name"), kShelfName);

    QTRY_VERIFY(labelText(clientArea(main), kShelf1) != unnamed);
    m_shelf1Named = labelText(clientArea(main), kShelf1);
}

void TestEndToEnd::storeLocation(const QRectF& label, const QString& typed, const QString& screenshot)
{
    const QString main = waitForWindow(kMainWindow);
    QVERIFY(!main.isEmpty());
    clickInMain(main, label, {"3"});
    QTRY_COMPARE(windowName(main), kMainTitle + " []"); // active, and holding no folder
    QVERIFY2(!waitForMenu(main).isEmpty(), "the Folder-Location menu did not open");
    pressInMenu("n"); // &New Folder-Location (Shortcut)...
    const QString picker = waitForWindow(kPickerWindow);
    QVERIFY2(!picker.isEmpty(), "the folder picker did not appear");

    // It starts on the program's current folder, whose subfolders follow its row.
    const int startRow = selectedFolderRow(settledShot(picker));
    QVERIFY(startRow >= 0);
    press(picker, "Tab"); // from the drive list to the folder list
    typeText(picker, typed);
    int row = -1;
    QTRY_VERIFY((row = selectedFolderRow(settledShot(picker))) > startRow);
    const QImage selected = settledShot(picker);
    xdo({"mousemove", "--window", picker, QString::number(pixelRect(kPickerFolderList).left() + 60),
         QString::number(row), "click", "--repeat", "2", "--delay", "80", "1"});
    QTRY_VERIFY(settledShot(picker) != selected); // entered: the list, the path and the title change
    if (!screenshot.isEmpty())
        QVERIFY(settledShot(picker).save(screenshot));
    press(picker, "Return"); // stores the folder with the title proposed from its name
    QVERIFY2(waitUntilGone(kPickerWindow), "the picker stayed open");
}

void TestEndToEnd::pickerStoresTwoFolderLocations()
{
    QVERIFY(m_running && m_running->state() == QProcess::Running);
    const QString section = QStringLiteral("Cabinet0Shelf1Locations");
    storeLocation(kLocation1, "Tax", QStringLiteral("e2e-folder-picker.png"));
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE(stored(section, "Cabinet0Shelf1Location1Title"), QStringLiteral("Tax 2026"));
    QCOMPARE(stored(section, "Cabinet0Shelf1Location1Path"), taxFolder());

    storeLocation(kLocation2, "Pho", QString());
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE(stored(section, "Cabinet0Shelf1Location2Title"), QStringLiteral("Photos"));
    QCOMPARE(stored(section, "Cabinet0Shelf1Location2Path"), photosFolder());

    // Both titles are shown; folder-location 3 still shows the placeholder.
    const QString main = waitForWindow(kMainWindow);
    QTRY_VERIFY(labelText(clientArea(main), kLocation2) != labelText(clientArea(main), kLocation3));
    const QImage client = clientArea(main);
    m_location1Titled = labelText(client, kLocation1);
    m_location2Titled = labelText(client, kLocation2);
    QVERIFY(m_location1Titled != labelText(client, kLocation3));
    QVERIFY(m_location1Titled != m_location2Titled);
}

void TestEndToEnd::doubleClickOpensTheFolder()
{
    QVERIFY(m_running && m_running->state() == QProcess::Running);
    const QString main = waitForWindow(kMainWindow);
    QVERIFY(!main.isEmpty());
    clickInMain(main, kLocation1, {"--repeat", "2", "--delay", "80", "1"});
    QTRY_COMPARE(opened(), (QStringList{programFolder(), taxFolder()}));
    QCOMPARE(windowName(main), kMainTitle + " [" + taxFolder() + "]");
}

void TestEndToEnd::pathReachesATerminalAndTheClipboard()
{
    QVERIFY(m_running && m_running->state() == QProcess::Running);
    const QString main = waitForWindow(kMainWindow);
    QVERIFY(!main.isEmpty());
    clickInMain(main, kLocation1, {"3"});
    QVERIFY2(!waitForMenu(main).isEmpty(), "the Folder-Location menu did not open");
    pressInMenu("t"); // Open in &Terminal
    QFile terminals(m_home.filePath("terminals.log"));
    QTRY_VERIFY(terminals.exists() && terminals.size() > 0);
    QVERIFY(terminals.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(terminals.readAll()), taxFolder() + "\n");

    // The pointer leaves and comes back as a hand moves it: under this display a second press at the
    // very spot where the menu closed opens none.
    QTRY_COMPARE(programWindows(), QStringList{main});
    xdo({"mousemove", "--window", main, "5", "5"});
    clickInMain(main, kLocation1, {"3"});
    QVERIFY2(!waitForMenu(main).isEmpty(), "the Folder-Location menu did not open");
    pressInMenu("c"); // &Copy Path
    // As another program reads the clipboard: the path as text, and the folder as a file.
    const auto clipboard = [](const QString& target) {
        return run("xclip", {"-selection", "clipboard", "-t", target, "-o"});
    };
    QTRY_COMPARE(clipboard("UTF8_STRING"), taxFolder());
    // A URI list's lines end in CR LF; the reading drops the LF.
    QCOMPARE(clipboard("text/uri-list"), QUrl::fromLocalFile(taxFolder()).toString(QUrl::FullyEncoded) + "\r");
    QCOMPARE(opened(), (QStringList{programFolder(), taxFolder()}));
}

void TestEndToEnd::shellReachesTheRunningCopy()
{
    QVERIFY(m_running && m_running->state() == QProcess::Running);
    const QStringList stored = sortedStoreLines();
    const QStringList openedBefore = opened();

    // Words of the title, in another case: the path, ready for cd "$(orvanta --path ...)".
    const Shell path = shell({"--path", "TAX", "20"});
    QCOMPARE(path.err, QString());
    QCOMPARE(path.exitCode, 0);
    QCOMPARE(path.out, taxFolder() + "\n");

    const Shell open = shell({"--open", "tax"});
    QCOMPARE(open.err, QString());
    QCOMPARE(open.exitCode, 0);
    QCOMPARE(open.out, QString());
    QTRY_COMPARE(opened(), openedBefore + QStringList{taxFolder()});

    const Shell none = shell({"--path", "nothing", "like", "it"});
    QCOMPARE(none.exitCode, 1);
    QCOMPARE(none.out, QString());
    QCOMPARE(none.err, "orvanta: No folder-location matches \"nothing like it\".\n");
    const Shell noWords = shell({"--open"});
    QCOMPARE(noWords.exitCode, 2);
    QCOMPARE(noWords.err, "orvanta: --open needs words of the folder-location's title or path.\n");

    QCOMPARE(opened(), openedBefore + QStringList{taxFolder()});
    QCOMPARE(sortedStoreLines(), stored);
    QCOMPARE(m_running->state(), QProcess::Running);
    // The day's later checks count the folders opened in the window alone.
    QFile log(m_home.filePath("opened.log"));
    QVERIFY(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
    log.write(openedBefore.join('\n').toUtf8() + '\n');
}

void TestEndToEnd::removeClearsAFolderLocation()
{
    QVERIFY(m_running && m_running->state() == QProcess::Running);
    const QString main = waitForWindow(kMainWindow);
    QVERIFY(!main.isEmpty());
    clickInMain(main, kLocation2, {"3"});
    QTRY_COMPARE(windowName(main), kMainTitle + " [" + photosFolder() + "]");
    QVERIFY2(!waitForMenu(main).isEmpty(), "the Folder-Location menu did not open");
    // From the top round to the last items: Copy Path, Open in Terminal, then Remove..., which has no
    // access key.
    for (int i = 0; i < 3; ++i)
        pressInMenu("Up");
    pressInMenu("Return");
    const QString confirm = waitForWindow("^Confirm Location Delete:$");
    QVERIFY2(!confirm.isEmpty(), "the removal was not confirmed");
    press(confirm, "Return"); // Yes is the default
    QVERIFY(waitUntilGone("^Confirm Location Delete:$"));

    QTRY_COMPARE(stored("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location2Title"), QStringLiteral("..."));
    QStringList lines = storeLines();
    lines.sort();
    QStringList expected = dayStore();
    expected.sort();
    QCOMPARE(lines, expected);
    // The placeholder again, drawn as folder-location 3's.
    QTRY_VERIFY(labelText(clientArea(main), kLocation2) == labelText(clientArea(main), kLocation3));
    QCOMPARE(opened().size(), 2); // a right-click opens nothing
}

void TestEndToEnd::settingsWindowClosesWithEscape()
{
    QVERIFY(m_running && m_running->state() == QProcess::Running);
    const QString before = storeText();
    const QString main = waitForWindow(kMainWindow);
    QVERIFY(!main.isEmpty());
    clickInMain(main, kSettingsButton, {"1"});
    const QString settings = waitForWindow("^ Settings$");
    QVERIFY2(!settings.isEmpty(), "the settings window did not appear");
    QVERIFY(settledShot(settings).save(QStringLiteral("e2e-settings-window.png")));
    press(settings, "Escape");
    QVERIFY2(waitUntilGone("^ Settings$"), "Escape did not close the settings window");
    QCOMPARE(storeText(), before);
}

void TestEndToEnd::backupNowWritesTheDay()
{
    QVERIFY(m_running && m_running->state() == QProcess::Running);
    const QString main = waitForWindow(kMainWindow);
    QVERIFY(!main.isEmpty());
    press(main, "alt+e"); // the Settings menu
    QVERIFY2(!waitForMenu(main).isEmpty(), "the Settings menu did not open");
    pressInMenu("n"); // Backup &Now...
    const QString question = waitForWindow(kBackupQuestion);
    QVERIFY2(!question.isEmpty(), "the backup question did not appear");
    press(question, "Return"); // Yes
    QTRY_VERIFY(QFile::exists(backupFile()));
    QFile file(backupFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xff\xfe"));
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    QVERIFY(text.startsWith("Windows Registry Editor Version 5.00\r\n"));
    for (const QString& line : {"\"Shelf1Name\"=\"" + kShelfName + "\"\r\n",
                                QStringLiteral("\"Cabinet0Shelf1Location1Title\"=\"Tax 2026\"\r\n"),
                                "\"Cabinet0Shelf1Location1Path\"=\"" + taxFolder() + "\"\r\n",
                                QStringLiteral("\"Cabinet0Shelf1Location2Title\"=\"...\"\r\n"),
                                QStringLiteral("\"Cabinet0Shelf1Location2Path\"=\"\"\r\n")})
        QVERIFY2(text.contains(line), qPrintable(line + " is not in:\n" + text));
}

void TestEndToEnd::secondCopyIsRefused()
{
    QVERIFY(m_running && m_running->state() == QProcess::Running);
    auto second = start();
    const QString refused = waitForWindow("^Orvanta Application Already Running$");
    QVERIFY2(!refused.isEmpty(), "a second copy was not refused");
    // The running copy brings its window up as the box comes: the key is for the box, once the
    // window manager has given it the focus.
    QElapsedTimer settling;
    settling.start();
    do {
        focus(refused);
        QTest::qWait(100);
    } while (xdo({"getwindowfocus"}) != refused && settling.elapsed() < 5000);
    press(refused, "Return");
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(m_running->state(), QProcess::Running);
}

void TestEndToEnd::closeByTheWindowManagerEndsWithTheStoreIntact()
{
    QVERIFY(m_running && m_running->state() == QProcess::Running);
    const QString before = storeText();
    const QString main = waitForWindow(kMainWindow);
    QVERIFY(!main.isEmpty());
    const int fullHeight = sizeOf(main).height();
    // The window manager turns Alt+F4 into a close request; the program never sees the keys.
    press(main, "alt+F4");
    const QString question = waitForWindow("^Exit Orvanta 1\\.0$");
    QVERIFY2(!question.isEmpty(), "the exit question did not appear");
    QVERIFY(settledShot(question).save(QStringLiteral("e2e-exit-question.png")));
    QFile::remove(backupFile());
    press(question, "Return"); // Yes is the default
    // "Confirm Backup on Exit" is on unless the user turns it off.
    const QString backup = waitForWindow(kBackupQuestion);
    QVERIFY2(!backup.isEmpty(), "no backup was offered on the way out");
    press(backup, "Return");
    QTRY_VERIFY(QFile::exists(backupFile()));
    QTRY_VERIFY_WITH_TIMEOUT(sizeOf(main).height() < fullHeight / 2, 2000); // only the top strip
    QVERIFY(m_running->waitForFinished(5000));
    QCOMPARE(m_running->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_running->exitCode(), 0);
    QVERIFY(!QFile::exists(storePath() + "-wal"));                 // let go of cleanly
    QVERIFY(waitForWindow("^Exit Orvanta 1\\.0$", 500).isEmpty()); // asked once
    SettingsStore store(storePath());
    QCOMPARE(store.openState(), SettingsStore::OpenState::Ok);
    QCOMPARE(storeText(), before);

    // With no copy running, the shell is told so, and nothing is started or opened.
    const Shell alone = shell({"--path", "tax"});
    QCOMPARE(alone.exitCode, 1);
    QCOMPARE(alone.out, QString());
    QCOMPARE(alone.err, "orvanta: Orvanta is not running. Start it and type its access code first.\n");
    QVERIFY(waitForWindow(kLoginWindow, 1000).isEmpty());
    QCOMPARE(storeText(), before);
}

void TestEndToEnd::nextStartShowsTheDay()
{
    m_running = start();
    const QString gate = waitForWindow(kLoginWindow);
    QVERIFY2(!gate.isEmpty(), "the login did not appear");
    typeText(gate, kCode);
    press(gate, "Return");
    const QString main = waitForWindow("^ Orvanta 1\\.0$");
    QVERIFY2(!main.isEmpty(), "the main window did not appear");
    // A backup folder is registered: it is shown again, and no question comes.
    const QString validity = waitForWindow(kValidityMessage);
    QVERIFY2(!validity.isEmpty(), "no word on the backup folder's validity");
    press(validity, "Return");
    QVERIFY(waitUntilGone(kValidityMessage));
    QTRY_COMPARE(opened(), (QStringList{programFolder(), taxFolder(), programFolder()}));

    // Shelf 1 by its name, folder-location 1 by its title, folder-location 2 empty again.
    QTRY_COMPARE(labelText(clientArea(main), kShelf1), m_shelf1Named);
    QVERIFY(settledShot(main).save(QStringLiteral("e2e-main-window.png")));
    const QImage client = clientArea(main);
    QCOMPARE(labelText(client, kLocation1), m_location1Titled);
    QVERIFY(labelText(client, kLocation2) != m_location2Titled);
    QCOMPARE(labelText(client, kLocation2), labelText(client, kLocation3));
    QCOMPARE(windowName(main), kMainTitle);
    clickInMain(main, kLocation1, {"1"});
    QTRY_COMPARE(windowName(main), kMainTitle + " [" + taxFolder() + "]");

    QStringList lines = storeLines();
    lines.sort();
    QStringList expected = dayStore();
    expected.sort();
    QCOMPARE(lines, expected);
    QCOMPARE(opened().size(), 3); // a single click opens nothing
}

namespace {

// The lines with the key set to the value, sorted as sortedStoreLines() gives them.
QStringList withLine(QStringList lines, const QString& key, const QString& value)
{
    const QString prefix = key + '=';
    lines.removeIf([&prefix](const QString& line) { return line.startsWith(prefix); });
    lines.append(prefix + value);
    lines.sort();
    return lines;
}

// The white under the dashes of the focus frame: a folder-location shows no white otherwise.
int focusFramePixels(const QString& mainWindow, const QRectF& cell)
{
    return countPixels(labelText(clientArea(mainWindow), cell), Qt::white);
}

} // namespace

void TestEndToEnd::keyboardAloneRunsASession()
{
    QVERIFY(m_running && m_running->state() == QProcess::Running);
    const QString main = waitForWindow(kMainWindow);
    QVERIFY(!main.isEmpty());
    const QString shelf1 = QStringLiteral("Cabinet0Shelf1Locations/Cabinet0Shelf1Location");
    QStringList expected = dayStore();
    expected.sort();
    QCOMPARE(sortedStoreLines(), expected);
    const QStringList openedBefore = opened();

    // The click on folder-location 1 gave the folder-location panel the keyboard: back to the
    // shelves, down to shelf 2, which is named.
    press(main, "shift+F6");
    press(main, "Down");
    press(main, "F2");
    const QString shelfBox = waitForWindow("^Rename Shelf 2$");
    QVERIFY2(!shelfBox.isEmpty(), "F2 did not rename shelf 2");
    typeText(shelfBox, "Garden");
    press(shelfBox, "Return");
    QVERIFY(waitUntilGone("^Rename Shelf 2$"));
    expected = withLine(expected, "Cabinet0Shelves/Shelf2Name", "Garden");
    QTRY_COMPARE(sortedStoreLines(), expected);

    // Back up to shelf 1, then into its folder-locations: 2 holds no folder, 1 the tax folder.
    press(main, "Up");
    press(main, "F6");
    press(main, "Down");
    QTRY_COMPARE(windowName(main), kMainTitle + " []");
    press(main, "Up");
    QTRY_COMPARE(windowName(main), kMainTitle + " [" + taxFolder() + "]");
    QTRY_VERIFY(focusFramePixels(main, kLocation1) > 0);
    QCOMPARE(focusFramePixels(main, kLocation2), 0);
    QVERIFY(settledShot(main).save(QStringLiteral("e2e-keyboard-focus.png")));

    press(main, "Return");
    QTRY_COMPARE(opened(), openedBefore + QStringList{taxFolder()});

    press(main, "F2");
    const QString titleBox = waitForWindow("^Rename Folder-Location Title$");
    QVERIFY2(!titleBox.isEmpty(), "F2 did not rename the folder-location's title");
    press(titleBox, "ctrl+a"); // the box holds the title as it is
    typeText(titleBox, "Tax Papers");
    press(titleBox, "Return");
    QVERIFY(waitUntilGone("^Rename Folder-Location Title$"));
    expected = withLine(expected, shelf1 + "1Title", "Tax Papers");
    QTRY_COMPARE(sortedStoreLines(), expected);

    // Into the empty folder-location 2, through the picker by its keys alone: the folder list
    // enters "Tax 2026", goes back to its parent and enters "Photos"; the title is typed over.
    press(main, "Down");
    QTRY_COMPARE(windowName(main), kMainTitle + " []");
    press(main, "Insert");
    const QString picker = waitForWindow(kPickerWindow);
    QVERIFY2(!picker.isEmpty(), "Insert did not open the folder picker");
    for (const char* key : {"Tab", "Down", "Down", "Right", "BackSpace", "Down", "space", "Tab", "ctrl+a"})
        press(picker, QLatin1String(key));
    typeText(picker, "Holiday Photos");
    press(picker, "Return");
    QVERIFY2(waitUntilGone(kPickerWindow), "Enter did not store the folder");
    expected = withLine(expected, shelf1 + "2Title", "Holiday Photos");
    expected = withLine(expected, shelf1 + "2Path", photosFolder());
    QTRY_COMPARE(sortedStoreLines(), expected);
    press(main, "Up");
    QTRY_COMPARE(windowName(main), kMainTitle + " [" + taxFolder() + "]");
    press(main, "Down");
    QTRY_COMPARE(windowName(main), kMainTitle + " [" + photosFolder() + "]");

    press(main, "Up");
    QTRY_COMPARE(windowName(main), kMainTitle + " [" + taxFolder() + "]");
    press(main, "Delete");
    const QString confirm = waitForWindow("^Confirm Location Delete:$");
    QVERIFY2(!confirm.isEmpty(), "Delete did not ask to remove the folder-location");
    press(confirm, "Return"); // Yes is the default
    QVERIFY(waitUntilGone("^Confirm Location Delete:$"));
    expected = withLine(expected, shelf1 + "1Title", "...");
    expected = withLine(expected, shelf1 + "1Path", QString());
    QTRY_COMPARE(sortedStoreLines(), expected);

    // The menu opens on the current folder-location, which holds no folder now, and Escape
    // closes it having done nothing.
    for (const char* key : {"shift+F10", "Menu"}) {
        press(main, QLatin1String(key));
        const QString menu = waitForMenu(main);
        QVERIFY2(!menu.isEmpty(), key);
        QCOMPARE(windowName(main), kMainTitle + " []");
        pressInMenu("Escape");
        QTRY_VERIFY2(!programWindows().contains(menu), key);
    }
    QCOMPARE(sortedStoreLines(), expected);
    QCOMPARE(opened(), openedBefore + QStringList{taxFolder()});

    // The frame shows only while the panel has the focus.
    press(main, "F6");
    QTRY_COMPARE(focusFramePixels(main, kLocation1), 0);
    press(main, "shift+F6");
    QTRY_VERIFY(focusFramePixels(main, kLocation1) > 0);
}

void TestEndToEnd::findOpensAndShowsAFolderLocation()
{
    QVERIFY(m_running && m_running->state() == QProcess::Running);
    const QString main = waitForWindow(kMainWindow);
    QVERIFY(!main.isEmpty());
    // The empty folder-location 1 is the active one; 2 holds the photos folder.
    QCOMPARE(windowName(main), kMainTitle + " []");
    const QStringList openedBefore = opened();
    const QStringList stored = sortedStoreLines();

    // Part of a title and Enter: the folder opens, and the main window stays as it was.
    press(main, "ctrl+f");
    QString find = waitForWindow(kFindWindow);
    QVERIFY2(!find.isEmpty(), "Ctrl+F did not open the find window");
    typeText(find, "holi");
    QVERIFY(settledShot(find).save(QStringLiteral("e2e-find.png")));
    press(find, "Return");
    QVERIFY2(waitUntilGone(kFindWindow), "Enter did not close the find window");
    QTRY_COMPARE(opened(), openedBefore + QStringList{photosFolder()});
    QCOMPARE(windowName(main), kMainTitle + " []");

    // A piece of the path and Ctrl+Enter: the folder-location is shown in the main window.
    press(main, "ctrl+f");
    find = waitForWindow(kFindWindow);
    QVERIFY2(!find.isEmpty(), "Ctrl+F did not open the find window again");
    typeText(find, "work/pho");
    press(find, "ctrl+Return");
    QVERIFY2(waitUntilGone(kFindWindow), "Ctrl+Enter did not close the find window");
    QTRY_COMPARE(windowName(main), kMainTitle + " [" + photosFolder() + "]");
    QCOMPARE(opened(), openedBefore + QStringList{photosFolder()});
    QCOMPARE(sortedStoreLines(), stored);
}

void TestEndToEnd::restoreBringsBackTheBackedUpCabinets()
{
    QVERIFY(m_running && m_running->state() == QProcess::Running);
    const QString main = waitForWindow(kMainWindow);
    QVERIFY(!main.isEmpty());

    // A backup of the store as it is now; the one written on the way out goes first.
    QFile::remove(backupFile());
    QVERIFY(!QFile::exists(backupFile()));
    press(main, "alt+e");
    QVERIFY2(!waitForMenu(main).isEmpty(), "the Settings menu did not open");
    pressInMenu("n"); // Backup &Now...
    const QString question = waitForWindow(kBackupQuestion);
    QVERIFY2(!question.isEmpty(), "the backup question did not appear");
    press(question, "Return"); // Yes
    QTRY_VERIFY(QFile::exists(backupFile()));
    QVERIFY(waitUntilGone(kBackupQuestion));
    const QStringList backedUp = sortedStoreLines();
    QVERIFY2(backedUp.contains("Cabinet0Shelves/Shelf1Name=" + kShelfName), qPrintable(backedUp.join('\n')));
    const QImage named = labelText(clientArea(main), kShelf1);

    // A change after the backup: shelf 1 gets another name.
    clickInMain(main, kShelf1, {"3"});
    QVERIFY2(!waitForMenu(main).isEmpty(), "the Shelf menu did not open");
    pressInMenu("r"); // &Rename...
    const QString box = waitForWindow("^Rename Shelf 1$");
    QVERIFY2(!box.isEmpty(), "the shelf's name was not asked for");
    press(box, "ctrl+a"); // the box holds the name as it is
    typeText(box, "Attic");
    press(box, "Return");
    QVERIFY(waitUntilGone("^Rename Shelf 1$"));
    const QStringList changed = withLine(backedUp, "Cabinet0Shelves/Shelf1Name", "Attic");
    QTRY_COMPARE(sortedStoreLines(), changed);
    QTRY_VERIFY(labelText(clientArea(main), kShelf1) != named);

    // The restore on the keyboard: the code again, the backup file as offered, Yes, OK.
    press(main, "alt+e");
    QVERIFY2(!waitForMenu(main).isEmpty(), "the Settings menu did not open");
    pressInMenu("r"); // &Restore from Backup...
    const QString gate = waitForWindow(kLoginWindow);
    QVERIFY2(!gate.isEmpty(), "the access code was not asked for again");
    typeText(gate, kCode);
    press(gate, "Return");
    const QString fileDialog = waitForWindow(kRestoreWindow);
    QVERIFY2(!fileDialog.isEmpty(), "the backup file was not asked for");
    press(fileDialog, "Return"); // the backup file is selected
    const QString preview = waitForNextWindow(kRestoreWindow, {fileDialog});
    QVERIFY2(!preview.isEmpty(), "no preview of the backup");
    QVERIFY(settledShot(preview).save(QStringLiteral("e2e-restore-preview.png")));
    QCOMPARE(sortedStoreLines(), changed); // nothing is replaced before the answer
    press(preview, "Return");              // Yes is the default
    const QString restored = waitForNextWindow(kRestoreWindow, {fileDialog, preview});
    QVERIFY2(!restored.isEmpty(), "no word that the backup was restored");
    press(restored, "Return");
    QVERIFY2(waitUntilGone(kRestoreWindow), "the restore's last box stayed open");

    // The cabinets as backed up, the access code as registered, and the window showing the old name.
    QCOMPARE(sortedStoreLines(), backedUp);
    QCOMPARE(stored("Startup", "AuthorizedUserID"), m_codeHash);
    QTRY_COMPARE(labelText(clientArea(main), kShelf1), named);

    // The store as it was before the restore, kept beside it.
    const QDir data(QFileInfo(storePath()).path());
    const QStringList copies = data.entryList({"Orvanta1_0.db.before-restore-*"}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    const QList<StoredValue> values = SettingsStore(data.filePath(copies.first())).readAll();
    QStringList kept;
    for (const StoredValue& value : values)
        kept.append(value.section + '/' + value.key + '=' + value.value);
    kept.sort();
    QCOMPARE(kept, changed);
}

void TestEndToEnd::pastedPathIsUndone()
{
    QVERIFY(m_running && m_running->state() == QProcess::Running);
    const QString main = waitForWindow(kMainWindow);
    QVERIFY(!main.isEmpty());
    const QStringList before = sortedStoreLines();
    // Shelf 1 as restored: folder-location 1 holds no folder, 2 the photos folder.
    QVERIFY(before.contains("Cabinet0Shelf1Locations/Cabinet0Shelf1Location1Path="));

    // A folder's path copied in another program; this test is that program, and serves it.
    QGuiApplication::clipboard()->setText(taxFolder());
    // The keyboard to the folder-location panel, on its first folder-location.
    for (int i = 0; i < 3 && focusFramePixels(main, kLocation1) == 0; ++i) {
        press(main, "F6");
        press(main, "Home");
        QTest::qWait(300);
    }
    QTRY_VERIFY(focusFramePixels(main, kLocation1) > 0);
    QTRY_COMPARE(windowName(main), kMainTitle + " []");

    const QString shelf1 = QStringLiteral("Cabinet0Shelf1Locations/Cabinet0Shelf1Location");
    press(main, "ctrl+v");
    const QStringList pasted = withLine(withLine(before, shelf1 + "1Title", "Tax 2026"), shelf1 + "1Path", taxFolder());
    QTRY_COMPARE(sortedStoreLines(), pasted);
    QTRY_COMPARE(windowName(main), kMainTitle + " [" + taxFolder() + "]");
    QVERIFY(settledShot(main).save(QStringLiteral("e2e-pasted.png")));

    press(main, "ctrl+z");
    QTRY_COMPARE(sortedStoreLines(), before);
    press(main, "ctrl+shift+z");
    QTRY_COMPARE(sortedStoreLines(), pasted);
    press(main, "ctrl+z");
    QTRY_COMPARE(sortedStoreLines(), before);
}

void TestEndToEnd::storeHeldByAnotherProgramIsLeftAlone()
{
    QVERIFY(m_running);
    // Ended as a crash ends it, with changes still in the log beside the database.
    m_running->kill();
    QVERIFY(m_running->waitForFinished(5000));
    m_running.reset();
    const QString before = storeText();
    {
        const StoreRig::Writer other(storePath(), true);
        QVERIFY(other.holds());
        const auto copy = start();
        const QString box = waitForWindow("^Orvanta$");
        QVERIFY2(!box.isEmpty(), "no word that the store cannot be checked now");
        QVERIFY(settledShot(box).save(QStringLiteral("e2e-store-in-use.png")));
        press(box, "Return");
        QVERIFY(copy->waitForFinished(10000));
        QCOMPARE(copy->exitCode(), 1);
        QVERIFY(waitForWindow(kLoginWindow, 500).isEmpty());
    }
    // Nothing was set aside, and everything is there.
    QCOMPARE(QDir(QFileInfo(storePath()).path()).entryList({"*.damaged-*"}, QDir::Files), QStringList());
    QCOMPARE(SettingsStore(storePath()).openState(), SettingsStore::OpenState::Ok);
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
    if (const QString tool = missingTool({"Xvfb", "xdotool", "xprop", "openbox", "xclip"}); !tool.isEmpty())
        return missing(qPrintable(tool + " is not installed"));
    return onOwnDisplay([&] {
        QApplication app(argc, argv);
        TestEndToEnd test;
        return TestMain::run(&test, argc, argv);
    });
}

#include "tst_e2e.moc"
