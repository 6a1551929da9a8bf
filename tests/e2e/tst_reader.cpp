// SPDX-License-Identifier: GPL-3.0-or-later
// The built orvanta as a screen reader hears it: in an Xvfb display with a window manager, on a
// session bus and an accessibility bus of its own, with a listener of accessibility events as a
// screen reader has (atspi-listener.py). The code typed at the gate never reaches the bus; the
// backup folder opened at the start does not take the keyboard away; entering the shelf column
// and the folder-location panel ends on the current item; a cut folder-location is dimmed and
// described as cut; after a delete or an undo, Home or a cabinet picked with the arrows, the reader
// is told; in the find window the text keeps the focus and the best match is its active
// descendant. Skipped where the buses or the tools are missing, unless CI is set.
#include "DesktopDriver.h"
#include "TestMain.h"
#include "store/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <memory>

using namespace DesktopDriver;

namespace {

// No character of it appears in any caption or title the gate and its boxes show.
const QString kCode = QStringLiteral("97532468");
const QString kFileManager = QStringLiteral("^Files: ");

QString activeWindow()
{
    return xdo({"getactivewindow"});
}

// One event as the listener heard it.
struct Heard {
    QJsonObject event;
    QString type() const { return event.value("type").toString(); }
    QJsonObject source() const { return event.value("source").toObject(); }
    QString role() const { return source().value("role").toString(); }
    QString name() const { return source().value("name").toString(); }
    bool focused() const { return type() == "object:state-changed:focused" && event.value("detail1").toInt() == 1; }
    // Every text the event and its source carried.
    QStringList texts() const
    {
        QStringList all;
        for (const QJsonObject& part : {event, source(), event.value("data").toObject()})
            for (const char* key : {"data", "name", "description", "text"})
                if (part.value(key).isString())
                    all << part.value(key).toString();
        return all;
    }
};

// Folder-location 1's text as the screen shows it: its place in twips, 15 to a pixel, in the area
// below the main window's menu bar, inside the focus frame.
QImage cell1(const QString& mainWindow)
{
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(mainWindow.toULongLong()).toImage();
    const int menu = shot.height() - 6525 / 15;
    return shot.copy(5055 / 15 + 7, menu + 2190 / 15 + 7, 1935 / 15 - 14, 455 / 15 - 14);
}

// What a reader was told of, each event as "type role: name", for messages.
QString told(const QList<Heard>& heard)
{
    QStringList lines;
    for (const Heard& h : heard)
        lines << h.type() + QStringLiteral("(%1) ").arg(h.event.value("detail1").toInt()) + h.role() + ": " + h.name();
    return lines.join(QStringLiteral(" | "));
}

// Whether the reader was told of the item by that name: its name changed, or it took the focus.
bool toldOf(const QList<Heard>& heard, const QString& name)
{
    for (const Heard& h : heard) {
        if (h.role() == "list item" && h.name() == name &&
            (h.focused() || h.type() == "object:property-change:accessible-name"))
            return true;
    }
    return false;
}

int darkPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 64 ? 1 : 0;
    return count;
}

} // namespace

class TestReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void codeNeverReachesTheBus();
    void startKeepsTheKeyboard();
    void enteringTheShelfColumnEndsOnTheCurrentShelf();
    void cutFolderLocationIsDimmedAndToldCut();
    void deletedFolderLocationIsToldEmptied();
    void undoTellsTheFolderLocationBack();
    void homeOnTheCurrentItemTellsIt();
    void cabinetPickedWithTheArrowsIsTold();
    void findWindowKeepsTheFocusInItsText();
    void recheckHearsNothingOfTheCode();
    void cleanupTestCase();

private:
    std::unique_ptr<QProcess> start();
    QString storePath() const { return m_home.filePath("data/Orvanta1_0/Orvanta1_0.db"); }
    // The program's path, which the bus gives as the application's description, and the test's
    // folders, which paths of folder-locations hold, are no secret: what is left of the text.
    QString withoutPaths(QString text) const
    {
        return text.remove(QStringLiteral(ORVANTA_PROGRAM)).remove(m_home.path());
    }
    // What the listener heard since the last call, once it has been quiet for a moment.
    QList<Heard> heard();

    QTemporaryDir m_home;
    QProcess m_listener;
    std::unique_ptr<QProcess> m_running;
    QString m_main;
};

void TestReader::initTestCase()
{
    QVERIFY(m_home.isValid());
    for (const char* folder : {"config", "data", "run", "tools", "work", "backup"})
        QVERIFY(QDir(m_home.path()).mkpath(folder));
    QFile::setPermissions(m_home.filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A file manager of the test's own, first on the path: it opens a window of its own, which the
    // window manager gives the keyboard to, as it does any new window.
    QFile opener(m_home.filePath("tools/xdg-open"));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nexec xmessage -buttons '' -title \"Files: $1\" \"$1\"\n");
    opener.close();
    opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    m_listener.setProgram(QFileInfo::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3")
                                                                : QStringLiteral("python3"));
    m_listener.setArguments({QStringLiteral(ORVANTA_LISTENER)});
    m_listener.start();
    QByteArray first;
    while (!first.contains('\n') && m_listener.waitForReadyRead(20000))
        first += m_listener.readLine();
    if (!first.startsWith("ready")) {
        const QByteArray why = "the accessibility bus cannot be listened on: " + first.trimmed() + ' ' +
                               m_listener.readAllStandardError().trimmed();
        if (onCi())
            QFAIL(why.constData());
        QSKIP(why.constData());
    }
}

std::unique_ptr<QProcess> TestReader::start()
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = programEnvironment(m_home.path());
    // As when a screen reader runs: the program speaks on the accessibility bus.
    env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(m_home.filePath("work"));
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QStringLiteral(ORVANTA_PROGRAM), {});
    return process;
}

QList<Heard> TestReader::heard()
{
    // Events cross two buses: they are all in once a second passes without one.
    QByteArray lines;
    do {
        lines += m_listener.readAllStandardOutput();
    } while (m_listener.waitForReadyRead(1000));
    QList<Heard> all;
    for (const QByteArray& line : lines.split('\n')) {
        const QJsonDocument json = QJsonDocument::fromJson(line);
        if (json.isObject())
            all.append({json.object()});
    }
    return all;
}

void TestReader::codeNeverReachesTheBus()
{
    // The first start registers the code, with a mistake mended on the way.
    auto first = start();
    const QString question = waitForWindow("^Orvanta New Install / Re-install Process\\.$");
    QVERIFY2(!question.isEmpty(), "the first-start question did not appear");
    press(question, "Return");
    const QString newCode = waitForWindow("^ Orvanta: Enter New Access-Code$");
    QVERIFY(!newCode.isEmpty());
    typeText(newCode, kCode + "0");
    press(newCode, "BackSpace");
    press(newCode, "Tab");
    typeText(newCode, kCode);
    press(newCode, "Return");
    const QString registered = waitForWindow("^Orvanta: New Access-Code Registered$");
    QVERIFY2(!registered.isEmpty(), "the code was not registered");
    press(registered, "Return");
    QVERIFY(first->waitForFinished(10000));
    // The next start finds a backup folder, and shows it as it checks it; the folder is stored in
    // a folder-location too.
    SettingsStore store(storePath());
    QVERIFY(store.saveSetting("Startup", "BackupPath", m_home.filePath("backup")));
    QVERIFY(store.saveSetting("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location1Title", "Backups"));
    QVERIFY(store.saveSetting("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location1Path", m_home.filePath("backup")));

    m_running = start();
    const QString gate = waitForWindow("^ Orvanta 1\\.0: User Verification$");
    QVERIFY2(!gate.isEmpty(), "the login did not appear");
    typeText(gate, kCode);
    QList<Heard> atTheGate = heard();
    press(gate, "Return");
    m_main = waitForWindow(kMainWindow);
    QVERIFY2(!m_main.isEmpty(), "the main window did not appear");

    int typed = 0;
    for (const Heard& h : std::as_const(atTheGate)) {
        for (const QString& text : h.texts()) {
            for (QChar c : withoutPaths(text))
                QVERIFY2(!kCode.contains(c), QJsonDocument(h.event).toJson().constData());
        }
        if (h.type() == "object:text-changed:insert" && h.role() == "password text") {
            QCOMPARE(h.event.value("data").toString(), QStringLiteral("*"));
            ++typed;
        }
    }
    // Each character typed was heard, as an echo character: 9 and 8 at the first start, 8 now.
    QCOMPARE(typed, 9 + 8 + 8);
}

void TestReader::startKeepsTheKeyboard()
{
    QVERIFY(!m_main.isEmpty());
    const QString validity = waitForWindow(kValidityMessage);
    QVERIFY2(!validity.isEmpty(), "no word on the backup folder's validity");
    const QString files = waitForWindow(kFileManager);
    QVERIFY2(!files.isEmpty(), "the file manager did not open the backup folder");
    // The file manager's window came up after the message: the message keeps the keyboard.
    QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), validity, 3000);
    // And keeps it: looked at again and again for a second, never another window's.
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < 1000) {
        QCOMPARE(activeWindow(), validity);
        QTest::qWait(50);
    }
    // So a key with no window named goes to the message, and then the main window has the keyboard.
    xdo({"key", "--clearmodifiers", "Return"});
    QVERIFY(waitUntilGone(kValidityMessage));
    QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), m_main, 3000);
    QVERIFY(!waitForWindow(kFileManager, 100).isEmpty()); // behind, not closed
}

void TestReader::enteringTheShelfColumnEndsOnTheCurrentShelf()
{
    QVERIFY(!m_main.isEmpty());
    heard();
    press(m_main, "F6"); // from the top strip to the shelf column
    QStringList focused;
    for (const Heard& h : heard()) {
        if (h.focused())
            focused << h.role() + ": " + h.name();
    }
    QVERIFY2(focused.size() >= 2, qPrintable(focused.join(" | ")));
    QCOMPARE(focused.mid(focused.size() - 2),
             (QStringList{"list: Shelves of Cabinet1: ", "list item: Shelf 1, empty"}));
}

void TestReader::cutFolderLocationIsDimmedAndToldCut()
{
    QVERIFY(!m_main.isEmpty());
    heard();
    press(m_main, "F6"); // on to the folder-location panel
    QStringList focused;
    for (const Heard& h : heard()) {
        if (h.focused())
            focused << h.role() + ": " + h.name();
    }
    QVERIFY2(focused.size() >= 2, qPrintable(focused.join(" | ")));
    QCOMPARE(focused.mid(focused.size() - 2), (QStringList{"list: Locations of Shelf 1: ", "list item: Backups"}));

    // The text drawn in full before the cut, and dimmed once the cut is drawn.
    QImage before;
    QTRY_VERIFY((before = cell1(m_main), darkPixels(before) > 0));
    press(m_main, "ctrl+x");
    QImage after;
    QTRY_VERIFY((after = cell1(m_main), darkPixels(after) * 4 < darkPixels(before)));
    QList<Heard> told = heard();
    QVERIFY(after.save(QStringLiteral("e2e-cut-folder-location.png")));
    // Drawn dimmed: the text's dark pixels go, the lighter ones of the dimmed text come.
    QVERIFY(before != after);
    QVERIFY2(
        darkPixels(after) * 4 < darkPixels(before),
        qPrintable(QStringLiteral("%1 dark pixels before, %2 after").arg(darkPixels(before)).arg(darkPixels(after))));
    QStringList descriptions;
    for (const Heard& h : std::as_const(told)) {
        if (h.type() == "object:property-change:accessible-description")
            descriptions << h.name() + ": " + h.source().value("description").toString();
    }
    QCOMPARE(descriptions, QStringList{"Backups: " + m_home.filePath("backup") + "\nCut, to be moved with Ctrl+V."});
}

// Delete on the current folder-location (the cut one), confirmed: the reader hears the emptied item.
void TestReader::deletedFolderLocationIsToldEmptied()
{
    QVERIFY(!m_main.isEmpty());
    heard();
    press(m_main, "Delete");
    const QString question = waitForWindow("^Confirm Location Delete:$");
    QVERIFY2(!question.isEmpty(), "no question before the folder-location is removed");
    press(question, "Return"); // Yes
    QVERIFY(waitUntilGone("^Confirm Location Delete:$"));
    const QList<Heard> after = heard();
    QVERIFY2(toldOf(after, "Folder-location 1, empty"), qPrintable(told(after)));
}

void TestReader::undoTellsTheFolderLocationBack()
{
    QVERIFY(!m_main.isEmpty());
    heard();
    press(m_main, "ctrl+z");
    const QList<Heard> after = heard();
    QVERIFY2(toldOf(after, "Backups"), qPrintable(told(after)));
}

void TestReader::homeOnTheCurrentItemTellsIt()
{
    QVERIFY(!m_main.isEmpty());
    heard();
    press(m_main, "Home");
    const QList<Heard> after = heard();
    QVERIFY2(toldOf(after, "Backups"), qPrintable(told(after)));
}

// From the folder-location panel on to the top strip, where Down picks the next cabinet.
void TestReader::cabinetPickedWithTheArrowsIsTold()
{
    QVERIFY(!m_main.isEmpty());
    press(m_main, "F6");
    heard();
    press(m_main, "Down");
    const QList<Heard> after = heard();
    press(m_main, "Up");
    heard();
    // The selector's text field takes the reader's focus, holding the cabinet picked.
    QStringList focused;
    for (const Heard& h : after) {
        if (h.focused())
            focused << h.role() + ": " + h.name() + ": " + h.source().value("text").toString();
    }
    QVERIFY2(!focused.isEmpty(), qPrintable(told(after)));
    QCOMPARE(focused.constLast(), QStringLiteral("text: Cabinet: Cabinet2: "));
    // Back to the folder-locations, for what follows.
    press(m_main, "F6");
    press(m_main, "F6");
    heard();
}

// Ctrl+F, words typed: the reader hears the best match as the text box's active descendant, and
// nothing of the list takes the focus from the text.
void TestReader::findWindowKeepsTheFocusInItsText()
{
    QVERIFY(!m_main.isEmpty());
    heard();
    press(m_main, "ctrl+f");
    const QString find = waitForWindow("^ Find Folder-Location$");
    QVERIFY2(!find.isEmpty(), "the find window did not open");
    heard();
    typeText(find, "back");
    press(find, "Down");
    const QList<Heard> typing = heard();
    press(find, "Escape");
    QVERIFY(waitUntilGone("^ Find Folder-Location$"));
    QStringList focused;
    QStringList descendants;
    for (const Heard& h : typing) {
        if (h.focused() || h.type() == "focus:")
            focused << h.role() + ": " + h.name();
        if (h.type() == "object:active-descendant-changed")
            descendants << h.role() + ": " + h.name() + " > " +
                               h.event.value("data").toObject().value("name").toString();
    }
    QVERIFY2(focused.isEmpty(), qPrintable(told(typing)));
    QVERIFY2(!descendants.isEmpty(), qPrintable(told(typing)));
    QCOMPARE(descendants.constLast(), QStringLiteral("text: Words to find > Backups"));
}

// File > Change Access-Code asks for the code again; typed, then the re-check closed with Escape.
void TestReader::recheckHearsNothingOfTheCode()
{
    QVERIFY(!m_main.isEmpty());
    heard();
    press(m_main, "alt+f");
    xdo({"key", "--clearmodifiers", "Return"});
    const QString question = waitForWindow("^Orvanta 1\\.0$");
    QVERIFY2(!question.isEmpty(), "no question before the code is changed");
    press(question, "Return"); // Yes
    const QString recheck = waitForWindow("^ Orvanta 1\\.0: User Verification$");
    QVERIFY2(!recheck.isEmpty(), "the code was not asked for again");
    typeText(recheck, kCode);
    const QList<Heard> atTheRecheck = heard();
    press(recheck, "Escape");
    const QString denied = waitForWindow("^Orvanta$");
    QVERIFY2(!denied.isEmpty(), "closing the re-check was not refused");
    press(denied, "Return");

    int typed = 0;
    for (const Heard& h : atTheRecheck) {
        for (const QString& text : h.texts()) {
            for (QChar c : withoutPaths(text))
                QVERIFY2(!kCode.contains(c), QJsonDocument(h.event).toJson().constData());
        }
        if (h.type() == "object:text-changed:insert" && h.role() == "password text")
            ++typed;
    }
    QCOMPARE(typed, 8);
}

void TestReader::cleanupTestCase()
{
    if (m_running) {
        m_running->kill();
        m_running->waitForFinished(5000);
    }
    m_listener.kill();
    m_listener.waitForFinished(5000);
}

int main(int argc, char* argv[])
{
    // A session bus of its own, on which the accessibility bus starts when it is first asked for.
    if (qEnvironmentVariableIsEmpty("ORVANTA_READER_SESSION")) {
        if (QStandardPaths::findExecutable("dbus-run-session").isEmpty())
            return missing("dbus-run-session is not installed");
        QProcess session;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVANTA_READER_SESSION", "1");
        session.setProcessEnvironment(env);
        session.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList args{"--", QString::fromLocal8Bit(argv[0])};
        for (int i = 1; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        session.start("dbus-run-session", args);
        if (!session.waitForFinished(-1) || session.exitStatus() != QProcess::NormalExit)
            return 1;
        return session.exitCode();
    }
    if (const QString tool = missingTool({"Xvfb", "xdotool", "xprop", "openbox", "xmessage"}); !tool.isEmpty())
        return missing(qPrintable(tool + " is not installed"));
    return onOwnDisplay([&] {
        QApplication app(argc, argv);
        TestReader test;
        return TestMain::run(&test, argc, argv);
    });
}

#include "tst_reader.moc"
