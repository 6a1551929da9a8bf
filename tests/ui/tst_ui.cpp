// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestMain.h"
#include "TestRig.h"

#include "ui/QtDialogs.h"
#include "ui/StoreAlerts.h"
#include "ui/Twips.h"
#include "ui/XdgLauncher.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

// Runs once the next modal box is up, as a user looking at it would.
template <typename Box> void whenShown(std::function<void(Box*)> act)
{
    // A zero-delay single shot fires on the first pass of the modal box's own event loop, when
    // activeModalWidget is that box. It must be queued before the call that shows the box, since
    // that call blocks until the box closes. A failed QVERIFY returns from the lambda only.
    QTimer::singleShot(0, qApp, [act] {
        auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
        QVERIFY(box);
        act(box);
    });
}

QString writeScript(const QTemporaryDir& dir, const QString& name, const QByteArray& body)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // Nothing here is checked; a script that could not be written shows up as an opener that is
    // not found.
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// The xdg-open the launcher finds, for as long as it exists: a script in a folder put first on the
// search path or, with no script, a search path that holds no xdg-open at all.
// How long XdgLauncher gives xdg-open to report a failure.
constexpr int kVerdictMs = 1000;

class StandInOpener {
public:
    // PATH is saved here and put back by the destructor, so openers must end in the reverse order
    // they were made.
    explicit StandInOpener(const QByteArray& script) : m_searchPath(qgetenv("PATH"))
    {
        const QByteArray folder = QFile::encodeName(m_dir.path());
        if (script.isEmpty()) {
            // The temporary folder is empty, so no xdg-open is found anywhere on the search path.
            qputenv("PATH", folder);
        } else {
            writeScript(m_dir, "xdg-open", script);
            qputenv("PATH", folder + ':' + m_searchPath);
        }
    }
    ~StandInOpener() { qputenv("PATH", m_searchPath); }
    // A copy would put the saved PATH back a second time on its own destruction.
    StandInOpener(const StandInOpener&) = delete;
    StandInOpener& operator=(const StandInOpener&) = delete;

private:
    QTemporaryDir m_dir;
    QByteArray m_searchPath;
};

} // namespace

class TestUi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void twipsConvertAtFifteenPerPixel();
    void placedWidgetKeepsItsTwips();
    void colorsAreBgrNumbers();
    void messageBoxShowsWhatItIsGiven_data();
    void messageBoxShowsWhatItIsGiven();
    void yesIsTheDefaultButton();
    void inputBoxGivesTextOrEmptyOnCancel();
    void inputBoxShowsItsPromptAsWritten_data();
    void inputBoxShowsItsPromptAsWritten();
    void scriptedDialogsRecordAndAnswerInOrder();
    void launcherPassesThePathAsOneArgument();
    void launcherReportsFailures_data();
    void launcherReportsFailures();
    void launcherStaysQuietWhileTheViewerRuns();
    void storeAlertsTellTheUser();
    void damagedStoreIsToldWithItsCopy();
    void earlierSettingsThatCannotBeTakenOverAreTold();
    void earlierSettingsBehindALinkAreLeftAndTold();
};

void TestUi::twipsConvertAtFifteenPerPixel()
{
    // Fifteen twips to a pixel: 9435 / 15 = 629 and 6525 / 15 = 435 exactly.
    QCOMPARE(Twips::toPixels(9435), 629);
    QCOMPARE(Twips::toPixels(6525), 435);
    QCOMPARE(Twips::toPixels(2350), 157); // 156.67 rounds to the nearest pixel
    // The way back gives a double, the exact twips with no rounding.
    QCOMPARE(Twips::fromPixels(629), 9435.0);
}

void TestUi::placedWidgetKeepsItsTwips()
{
    QWidget parent;
    QLabel label(&parent);
    // In pixels 6913 / 15 = 460.87 rounds to 461, 4111 / 15 = 274.07 to 274, and 77 / 15 = 5.13 to
    // 5; Twips::geometry must still return the twips as placed, not those worked back from the
    // rounded pixels.
    Twips::place(&label, 6913, 4111, 77, 77);
    QCOMPARE(Twips::geometry(&label), QRectF(6913, 4111, 77, 77));
    QCOMPARE(label.geometry(), QRect(461, 274, 5, 5));
}

void TestUi::colorsAreBgrNumbers()
{
    // The low byte is red, the next green, the third blue: 33023 is 0x0080FF, so red 255, green
    // 128, blue 0, and 0xFF0000 is pure blue.
    QCOMPARE(Twips::colorFromBgr(192), QColor(192, 0, 0));
    QCOMPARE(Twips::colorFromBgr(33023), QColor(255, 128, 0));
    QCOMPARE(Twips::colorFromBgr(0xFF0000), QColor(0, 0, 255));
}

void TestUi::messageBoxShowsWhatItIsGiven_data()
{
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("expectedIcon");
    QTest::addColumn<int>("expectedButtons");
    using D = Dialogs;
    QTest::newRow("critical OK") << int(D::Icon::Critical) << int(D::Buttons::Ok) << int(QMessageBox::Critical)
                                 << int(QMessageBox::Ok);
    // Exclamation maps to Qt's Warning icon; the other three keep their names.
    QTest::newRow("exclamation OK") << int(D::Icon::Exclamation) << int(D::Buttons::Ok) << int(QMessageBox::Warning)
                                    << int(QMessageBox::Ok);
    QTest::newRow("question Yes/No") << int(D::Icon::Question) << int(D::Buttons::YesNo) << int(QMessageBox::Question)
                                     << int(QMessageBox::Yes | QMessageBox::No);
    QTest::newRow("information OK") << int(D::Icon::Information) << int(D::Buttons::Ok) << int(QMessageBox::Information)
                                    << int(QMessageBox::Ok);
}

void TestUi::messageBoxShowsWhatItIsGiven()
{
    QFETCH(int, icon);
    QFETCH(int, buttons);
    QFETCH(int, expectedIcon);
    QFETCH(int, expectedButtons);
    QtDialogs dialogs;
    // Carriage return and line feed pairs must reach the box unchanged, and the title below keeps
    // its leading blank.
    const QString text = QStringLiteral("First line\r\n\r\nThird line");
    std::optional<QString> shownText, shownTitle;
    int shownIcon = -1;
    int shownButtons = -1;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        shownText = box->text();
        shownTitle = box->windowTitle();
        shownIcon = box->icon();
        shownButtons = int(box->standardButtons());
        // Clicks No when the box has it and OK otherwise, so a Yes/No box answers No and an OK box
        // answers Ok, as checked below.
        box->button(box->standardButtons() & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok)->click();
    });
    const Dialogs::Answer answer =
        dialogs.message(text, QStringLiteral(" Leading blank"), Dialogs::Buttons(buttons), Dialogs::Icon(icon));
    QCOMPARE(shownText.value_or(QString()), text);
    QCOMPARE(shownTitle.value_or(QString()), QStringLiteral(" Leading blank"));
    QCOMPARE(shownIcon, expectedIcon);
    QCOMPARE(shownButtons, expectedButtons);
    QCOMPARE(answer, Dialogs::Buttons(buttons) == Dialogs::Buttons::Ok ? Dialogs::Answer::Ok : Dialogs::Answer::No);
}

void TestUi::yesIsTheDefaultButton()
{
    QtDialogs dialogs;
    // Return presses the default button, so an answer of Yes shows that Yes is the default.
    whenShown<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
    QCOMPARE(dialogs.message("Sure?", "Question", Dialogs::Buttons::YesNo, Dialogs::Icon::Question),
             Dialogs::Answer::Yes);
}

void TestUi::inputBoxGivesTextOrEmptyOnCancel()
{
    QtDialogs dialogs;
    std::optional<QString> shownDefault, shownPrompt, shownTitle;
    whenShown<QInputDialog>([&](QInputDialog* box) {
        shownDefault = box->textValue();
        shownPrompt = box->labelText();
        shownTitle = box->windowTitle();
        // Blanks around the typed text must come back untouched.
        box->setTextValue(QStringLiteral("  typed  "));
        box->accept();
    });
    QCOMPARE(dialogs.input("Enter new shelf name (up to 32 characters long):", "Rename Shelf 7", "Old"),
             QStringLiteral("  typed  "));
    QCOMPARE(shownDefault.value_or(QString()), QStringLiteral("Old"));
    QCOMPARE(shownPrompt.value_or(QString()), QStringLiteral("Enter new shelf name (up to 32 characters long):"));
    QCOMPARE(shownTitle.value_or(QString()), QStringLiteral("Rename Shelf 7"));

    whenShown<QInputDialog>([](QInputDialog* box) {
        box->setTextValue(QStringLiteral("typed, then cancelled"));
        // Text typed and then cancelled must not come back: the result is an empty string.
        box->reject();
    });
    QCOMPARE(dialogs.input("Prompt", "Title", "Default"), QString());
}

void TestUi::inputBoxShowsItsPromptAsWritten_data()
{
    QTest::addColumn<QString>("prompt");
    // Each prompt must be drawn as written: no & may become an access-key marker, whether it
    // stands alone at either end or is doubled.
    QTest::newRow("deleting all information") << QStringLiteral(
        "DELETING ALL CABINETS, SHELVES & FOLDER LOCATIONS!\r\n\r\nPlease enter 123 in the cell below "
        "to confirm this deletion:");
    QTest::newRow("first and last") << QStringLiteral("&Rename to R&");
    QTest::newRow("doubled") << QStringLiteral("Tom && Jerry");
    QTest::newRow("none") << QStringLiteral("Enter new shelf name (up to 32 characters long):");
}

void TestUi::inputBoxShowsItsPromptAsWritten()
{
    QFETCH(QString, prompt);
    QtDialogs dialogs;
    std::optional<QString> shown;
    whenShown<QInputDialog>([&](QInputDialog* box) {
        // What the label draws, as the accessibility tree reads it: an access-key marker is not drawn.
        if (auto* label = box->findChild<QLabel*>())
            shown = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
        box->reject();
    });
    dialogs.input(prompt, QStringLiteral("Title"));
    QCOMPARE(shown.value_or(QStringLiteral("(no label)")), prompt);
}

void TestUi::scriptedDialogsRecordAndAnswerInOrder()
{
    ScriptedDialogs dialogs;
    // The script is used up in order: the answer goes to the next message box, the typed text to
    // the next input box, and the handler to the next window run, whose 7 is what exec returns.
    dialogs.answer(Dialogs::Answer::Yes).type("typed").onWindow([](QDialog&) { return 7; });
    QCOMPARE(dialogs.message("t", "T", Dialogs::Buttons::YesNo, Dialogs::Icon::Question), Dialogs::Answer::Yes);
    QCOMPARE(dialogs.input("p", "P", "d"), QStringLiteral("typed"));
    QDialog window;
    window.setObjectName("someWindow");
    QCOMPARE(dialogs.exec(window), 7);
    QVERIFY(dialogs.scriptDone());
    QCOMPARE(dialogs.boxes,
             (QList<ScriptedDialogs::Box>{{"t", "T", Dialogs::Buttons::YesNo, Dialogs::Icon::Question}}));
    QCOMPARE(dialogs.prompts, (QList<ScriptedDialogs::Prompt>{{"p", "P", "d"}}));
    QCOMPARE(dialogs.windows, QStringList{"someWindow"});
}

void TestUi::launcherPassesThePathAsOneArgument()
{
    QTemporaryDir dir;
    const QString record = dir.filePath("args.txt");
    const StandInOpener opener("printf '%s\\n' \"$#\" \"$1\" > '" + record.toUtf8() + "'\n");
    XdgLauncher launcher;
    // Quotes, a semicolon, an ampersand, $HOME and backquotes would split the path or run commands
    // if it went through a shell.
    const QString path = QStringLiteral("/tmp/My \"Quoted\" Folder; rm -rf $HOME & echo `id`");
    launcher.openFolder(path, Launcher::WindowState::NormalWithFocus, &launcher, {});
    QTRY_VERIFY(QFile::exists(record) && QFile(record).size() > 0);
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("1\n") + path + QStringLiteral("\n"));
    // The opener ends and is let go, rather than killed with the launcher.
    QTRY_VERIFY(launcher.findChildren<QProcess*>().isEmpty());
}

void TestUi::launcherReportsFailures_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("document");
    QTest::addColumn<int>("expected");
    // One exit code means different things for a folder and a document: 2 is a missing folder, 3
    // and 4 no viewer for a document, 1 unknown. With no xdg-open at all, a folder cannot start
    // but a document has no association.
    QTest::newRow("folder not there") << QByteArray("exit 2\n") << false << int(Launcher::kPathNotFound);
    QTest::newRow("document: no viewer") << QByteArray("exit 3\n") << true << int(Launcher::kNoAssociation);
    QTest::newRow("document: viewer failed") << QByteArray("exit 4\n") << true << int(Launcher::kNoAssociation);
    QTest::newRow("document: other") << QByteArray("exit 1\n") << true << int(Launcher::kUnknown);
    QTest::newRow("opener missing, folder") << QByteArray() << false << int(Launcher::kCannotStart);
    QTest::newRow("opener missing, document") << QByteArray() << true << int(Launcher::kNoAssociation);
}

void TestUi::launcherReportsFailures()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, document);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const StandInOpener opener(script);
    XdgLauncher launcher;
    const QString target = dir.filePath("page.htm");
    QFile(target).open(QIODevice::WriteOnly);
    // -1 until the launcher reports, which no error code here equals.
    int reported = -1;
    const auto onFailure = [&reported](int error) { reported = error; };
    if (document)
        launcher.openDocument(target, &launcher, onFailure);
    else
        launcher.openFolder(dir.path(), Launcher::WindowState::MinimizedWithoutFocus, &launcher, onFailure);
    QTRY_COMPARE(reported, expected);
}

void TestUi::launcherStaysQuietWhileTheViewerRuns()
{
    QTemporaryDir dir;
    // Still running after a second is a viewer that opened; failing later is not the launch failing.
    // The stand-in fails only once told to, after the launcher's second has passed.
    const QString told = dir.filePath("fail now");
    const StandInOpener opener("while [ ! -e '" + QFile::encodeName(told) + "' ]; do sleep 0.05; done; exit 4\n");
    XdgLauncher launcher;
    int reported = -1;
    launcher.openFolder(dir.path(), Launcher::WindowState::NormalWithFocus, &launcher,
                        [&reported](int error) { reported = error; });
    // Timers of one thread fire in the order they end: this one, as long as the launcher's wait and
    // started after it, fires once the launcher has given its verdict.
    QTimer verdictGiven;
    verdictGiven.setSingleShot(true);
    verdictGiven.setTimerType(Qt::PreciseTimer);
    QSignalSpy passed(&verdictGiven, &QTimer::timeout);
    // kVerdictMs equals the launcher's wait, so once this timer has fired the launcher has given
    // its verdict.
    verdictGiven.start(kVerdictMs);
    QTRY_COMPARE(passed.count(), 1);
    QCOMPARE(launcher.findChildren<QProcess*>().size(), 1);
    QVERIFY(QFile(told).open(QIODevice::WriteOnly));
    QTRY_VERIFY(launcher.findChildren<QProcess*>().isEmpty());
    QCOMPARE(reported, -1);

    // A document that is not there is reported without starting anything.
    launcher.openDocument(dir.filePath("QuelmHelp.htm"), &launcher, [&reported](int error) { reported = error; });
    QTRY_COMPARE(reported, int(Launcher::kFileNotFound));
}

void TestUi::storeAlertsTellTheUser()
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath("data");
    // A plain file named data stands where the store's folder must go, so that folder can never be
    // made.
    QFile(blocker).open(QIODevice::WriteOnly);
    const QString path = blocker + "/Orvanta1_0.db";
    SettingsStore store(path);
    ScriptedDialogs dialogs;
    // No answer is scripted yet and reportOpening shows no box here: the one box counted below
    // comes from reportNotStored.
    QVERIFY(StoreAlerts::reportOpening(store, dialogs));
    QVERIFY(!store.saveSetting("CabinetNames", "Cabinet1Name", "Home"));
    dialogs.answer(Dialogs::Answer::Ok);
    StoreAlerts::reportNotStored(store, dialogs);
    QCOMPARE(dialogs.boxes.size(), 1);
    QCOMPARE(dialogs.boxes[0].title, QStringLiteral("Orvanta"));
    QCOMPARE(dialogs.boxes[0].icon, Dialogs::Icon::Critical);
    // The message names the store's full path, then the reason; the text after the colon comes
    // from the system and is not compared.
    QVERIFY2(dialogs.boxes[0].text.startsWith("Orvanta could not store this change in its data file\n" + path +
                                              "\n\nThe folder could not be made: "),
             qPrintable(dialogs.boxes[0].text));
    QVERIFY(dialogs.boxes[0].text.endsWith("\n\nNothing of the change was stored."));
}

void TestUi::damagedStoreIsToldWithItsCopy()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Orvanta1_0.db");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Plain text under the database's name, which the store takes as a damaged database.
    file.write("[Startup]\nSignature=SettingsSaved\n");
    file.close();
    SettingsStore store(path);
    ScriptedDialogs dialogs;
    dialogs.answer(Dialogs::Answer::Ok);
    QVERIFY(StoreAlerts::reportOpening(store, dialogs));
    // The copy's path is read from the store after opening, so the message must name the very file
    // that was kept.
    QCOMPARE(dialogs.boxes, (QList<ScriptedDialogs::Box>{
                                {"Orvanta's data file\n" + path +
                                     "\nis damaged. It is not a database.\n\nA copy of it "
                                     "as it was has been kept as\n" +
                                     store.damagedCopyPath() +
                                     "\n\nOrvanta starts again with nothing stored.\n\nTo bring back what was lost "
                                     "from a backup, register an access code, then choose Settings \u25b8 Restore "
                                     "from Backup....",
                                 "Orvanta", Dialogs::Buttons::Ok, Dialogs::Icon::Exclamation}}));
}

void TestUi::earlierSettingsThatCannotBeTakenOverAreTold()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Orvanta1_0.ini");
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[CabinetNames]\nCabinet1Name=Home\n");
    file.close();
    const QString blocker = dir.filePath("data");
    // The ini can be read, but the store behind the blocker cannot be made, so importing must fail
    // and report it.
    QFile(blocker).open(QIODevice::WriteOnly);
    SettingsStore store(blocker + "/Orvanta1_0.db");
    ScriptedDialogs dialogs;
    dialogs.answer(Dialogs::Answer::Ok);
    QVERIFY(!StoreAlerts::importEarlierSettings(store, ini, dialogs));
    QCOMPARE(dialogs.boxes.size(), 1);
    QVERIFY2(dialogs.boxes[0].text.startsWith("Orvanta could not take over its settings from\n" + ini + "\n\n"),
             qPrintable(dialogs.boxes[0].text));
    QVERIFY(dialogs.boxes[0].text.endsWith("The file is left as it was; Orvanta tries again at its next start."));
    // A failed import must leave the earlier file in place for the next start.
    QVERIFY(QFile::exists(ini));
}

void TestUi::earlierSettingsBehindALinkAreLeftAndTold()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Orvanta1_0.ini");
    const QString target = dir.filePath("dotfiles.ini");
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[CabinetNames]\nCabinet1Name=Home\n");
    file.close();
    // The earlier settings are reached only through a link to another file.
    QVERIFY(QFile::link(target, ini));
    SettingsStore store(dir.filePath("data/Orvanta1_0.db"));
    ScriptedDialogs dialogs;
    dialogs.answer(Dialogs::Answer::Ok);
    // Importing still succeeds through the link, and the message tells which file the link pointed
    // to.
    QVERIFY(StoreAlerts::importEarlierSettings(store, ini, dialogs));
    QCOMPARE(dialogs.boxes,
             (QList<ScriptedDialogs::Box>{
                 {"Orvanta has taken over its settings from\n" + ini + "\n\nThat name was a link to\n" + target +
                      "\n\nOrvanta removed the link only. The file it points to is left as it was, and still holds "
                      "the access code in an older form that gives it away: remove it yourself if you no longer need "
                      "it.",
                  "Orvanta", Dialogs::Buttons::Ok, Dialogs::Icon::Information}}));
    // Only the link is removed; the file it pointed to stays.
    QVERIFY(QFile::exists(target));
}

// The widget variant, with a QApplication, which the message and input boxes need.
ORVANTA_TEST_MAIN(TestUi)
#include "tst_ui.moc"
