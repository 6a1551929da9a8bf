// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "browser/HelpPages.h"
#include "browser/MainWindow.h"
#include "ui/Twips.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSessionManager>
#include <QTest>
#include <QTimer>

using Answer = Dialogs::Answer;
using Box = ScriptedDialogs::Box;
using Buttons = Dialogs::Buttons;
using Icon = Dialogs::Icon;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const Box kExitQuestion{QStringLiteral("Are you sure you want to exit Orvanta?"), QStringLiteral("Exit Orvanta 1.0"),
                        Buttons::YesNo, Icon::Question};
const Box kHelpFilesNotFound{
    QStringLiteral("The Orvanta Master Help File (QuelmHelp.htm) was not found in the folder where you installed "
                   "Orvanta.") +
        kCrLf + kCrLf +
        QStringLiteral("Please make sure that the following help files exist in the Orvanta installtion folder:") +
        kCrLf + kCrLf + QStringLiteral("QuelmHelp.htm") + kCrLf + QStringLiteral("HlpPrefs.htm") + kCrLf +
        QStringLiteral("HlpOverview.htm"),
    QStringLiteral(" Help files not found."), Buttons::Ok, Icon::Exclamation};

// The main window, shown at its full height at a known place.
struct Desk : MainWindowFixture {
    Desk()
    {
        // No backup is offered on the way out unless a test asks for it.
        rig.put("Startup", "PromptBackupOnExit", "0");
        open();
        // The window is placed at a fixed spot so exitRequest can compare its position before and
        // after, and can work out the twip values it expects to be stored from known pixels.
        form->move(300, 150);
    }
    // The timer is looked up by object name on each call, so every test reads the one timer the
    // window owns.
    QTimer* endTimer() const { return form->findChild<QTimer*>("Timer2"); }
};

} // namespace

class TestLeaving : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exitRequest_data();
    void exitRequest();
    void altF4AsksOnceWhateverHasTheFocus_data();
    void altF4AsksOnceWhateverHasTheFocus();
    void altF4HeldDownAsksOnce();
    void closeRequestIsTheExitRequest();
    void secondRequestDuringTheHalfSecond();
    void sessionLogoutEndsAtOnce();
    void sessionManagersRequestReachesTheWindow();
    void helpPage_data();
    void helpPage();
    void helpPageIsFoundWhereTheProgramIsInstalled();
    void failureMessages_data();
    void failureMessages();
};

void TestLeaving::exitRequest_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("saveWinPos"); // stored "SaveWinPosOnExit", "<missing>" for none
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("positionStored");
    // The "No" row has SaveWinPosOnExit set to "1" and still expects nothing stored, because
    // declining must write nothing. The "2" row shows that only the exact value "1" keeps the
    // position.
    QTest::newRow("No") << "cmdExit"
                        << "1" << false << false;
    QTest::newRow("Yes, position not kept") << "cmdExit"
                                            << "0" << true << false;
    QTest::newRow("Yes, preference missing") << "mnuExit"
                                             << "<missing>" << true << false;
    QTest::newRow("Yes, position kept") << "mnuExit"
                                        << "1" << true << true;
    QTest::newRow("Yes, preference 2 is not 1") << "cmdExit"
                                                << "2" << true << false;
}

void TestLeaving::exitRequest()
{
    QFETCH(QString, trigger);
    QFETCH(QString, saveWinPos);
    QFETCH(bool, yes);
    QFETCH(bool, positionStored);
    Desk desk;
    // The preference is written after the window has opened, so these rows expect it to be read
    // when the exit is requested, not at startup.
    if (saveWinPos != "<missing>")
        desk.rig.put("Startup", "SaveWinPosOnExit", saveWinPos);
    // These stale values must be replaced by the live position when it is kept, and left alone
    // otherwise.
    desk.rig.put("Startup", "WinPosX", "111");
    desk.rig.put("Startup", "WinPosY", "222");
    // This snapshot of the stored preferences proves that declining, or a preference other than
    // "1", writes nothing at all.
    const QString before = desk.rig.contents();
    const QPoint at = desk.form->pos();

    // The scripted answer is queued before the trigger because the question is asked and answered
    // during the click itself.
    desk.rig.dialogs.answer(yes ? Answer::Yes : Answer::No);
    if (trigger == "cmdExit")
        QTest::mouseClick(desk.form->findChild<QPushButton*>(trigger), Qt::LeftButton);
    else
        desk.form->findChild<QAction*>(trigger)->trigger();

    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{kExitQuestion});
    // The position stays the same whether the answer is yes or no, since collapsing changes only
    // the height.
    QCOMPARE(desk.form->pos(), at);
    if (!yes) {
        QCOMPARE(desk.form->outerHeightTwips(), MainWindow::kFullHeight);
        QVERIFY(!desk.endTimer()->isActive());
        QCOMPARE(desk.rig.contents(), before);
        return;
    }
    // Collapsed to the top strip, ending half a second later.
    QCOMPARE(desk.form->outerHeightTwips(), MainWindow::kCollapsedHeight);
    QVERIFY(desk.endTimer()->isActive());
    QCOMPARE(desk.endTimer()->interval(), 500);
    // The end is deferred to the timer, so nothing has ended yet at this point.
    QCOMPARE(desk.rig.ender.calls, 0);
    if (positionStored) {
        // The position is stored in twips converted from pixels. For example, x = 300 pixels is
        // stored as Twips::fromPixels(300), not as 300.
        QCOMPARE(desk.rig.onDisk("Startup", "WinPosX"), QString::number(Twips::fromPixels(at.x())));
        QCOMPARE(desk.rig.onDisk("Startup", "WinPosY"), QString::number(Twips::fromPixels(at.y())));
    } else {
        QCOMPARE(desk.rig.contents(), before);
    }
    // QTRY_COMPARE keeps processing events until the count matches or it times out, which lets the
    // 500 ms timer fire. The timer is stopped once it has done its work.
    QTRY_COMPARE(desk.rig.ender.calls, 1);
    QVERIFY(!desk.endTimer()->isActive());
}

void TestLeaving::altF4AsksOnceWhateverHasTheFocus_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("the cabinet selector") << "cmbCabinets";
    QTest::newRow("the Help button") << "cmdHelp";
}

void TestLeaving::altF4AsksOnceWhateverHasTheFocus()
{
    QFETCH(QString, focus);
    Desk desk;
    QWidget* target = desk.form->findChild<QWidget*>(focus);
    // For an editable combo box, keyboard focus sits in its line edit, so the key must be sent
    // there to reach the widget that really has the focus.
    if (auto* combo = qobject_cast<QComboBox*>(target))
        target = combo->lineEdit();
    target->setFocus();
    desk.rig.dialogs.answer(Answer::No);
    QTest::keyClick(target, Qt::Key_F4, Qt::AltModifier);
    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{kExitQuestion});
    // The close request the window system makes of the same key press is passed over silently.
    QVERIFY(!desk.form->close());
    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{kExitQuestion});
    // F4 alone, or with another modifier, is no exit request.
    QTest::keyClick(target, Qt::Key_F4);
    QTest::keyClick(target, Qt::Key_F4, Qt::ControlModifier);
    // Only the one question from the Alt+F4 press is still recorded.
    QCOMPARE(desk.rig.dialogs.boxes.size(), 1);
    QVERIFY(desk.form->isVisible());
}

void TestLeaving::altF4HeldDownAsksOnce()
{
    Desk desk;
    QWidget* target = desk.form->findChild<QWidget*>("cmdHelp");
    target->setFocus();
    // The event is built by hand so the autoRepeat flag can be set. sendEvent delivers it at once,
    // so the checks that follow see its effect.
    const auto press = [target](bool autoRepeat) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier, QString(), autoRepeat);
        QApplication::sendEvent(target, &key);
    };
    // The repeats of a held key are no requests of their own, before the first press or after it.
    press(true);
    // Nothing is queued to answer yet, so this check also shows that no question was even
    // attempted.
    QVERIFY(desk.rig.dialogs.boxes.isEmpty());
    desk.rig.dialogs.answer(Answer::No);
    press(false);
    press(true);
    press(true);
    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{kExitQuestion});
    QVERIFY(desk.form->isVisible());
}

void TestLeaving::closeRequestIsTheExitRequest()
{
    Desk desk;
    // Answers are used in order: the first close request gets No, the second gets Yes.
    desk.rig.dialogs.answer(Answer::No).answer(Answer::Yes);
    // close() reports false even when the answer will be Yes, because the window never closes
    // directly and ends through its timer instead.
    QVERIFY(!desk.form->close());
    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{kExitQuestion});
    QVERIFY(desk.form->isVisible());
    QCOMPARE(desk.form->outerHeightTwips(), MainWindow::kFullHeight);

    QVERIFY(!desk.form->close());
    QCOMPARE(desk.rig.dialogs.boxes.size(), 2);
    QCOMPARE(desk.form->outerHeightTwips(), MainWindow::kCollapsedHeight);
    QVERIFY(desk.endTimer()->isActive());
    // While it ends, a close request is passed over silently.
    QVERIFY(!desk.form->close());
    QCOMPARE(desk.rig.dialogs.boxes.size(), 2);
    // The test does not wait for the timer, so the end has not been reached yet.
    QCOMPARE(desk.rig.ender.calls, 0);
}

void TestLeaving::secondRequestDuringTheHalfSecond()
{
    Desk desk;
    // The first click is answered Yes and the second No. The No must not cancel the end that is
    // already pending.
    desk.rig.dialogs.answer(Answer::Yes).answer(Answer::No);
    auto* exit = desk.form->findChild<QPushButton*>("cmdExit");
    QTest::mouseClick(exit, Qt::LeftButton);
    QVERIFY(desk.endTimer()->isActive());
    // The button still asks; whatever the answer, the program ends at the tick.
    QTest::mouseClick(exit, Qt::LeftButton);
    // The second click asks again, so two identical questions are recorded.
    QCOMPARE(desk.rig.dialogs.boxes, (QList<Box>{kExitQuestion, kExitQuestion}));
    QVERIFY(desk.endTimer()->isActive());
    // The timeout is longer than the 500 ms interval. The single call shows that the second click
    // neither restarted nor added an end.
    QTRY_COMPARE_WITH_TIMEOUT(desk.rig.ender.calls, 1, 2000);
}

void TestLeaving::sessionLogoutEndsAtOnce()
{
    Desk desk;
    // A session ending ends the program at once, with no question and without waiting for the
    // timer.
    desk.form->sessionEnding();
    QCOMPARE(desk.rig.ender.calls, 1);
    QVERIFY(desk.rig.dialogs.boxes.isEmpty());
}

void TestLeaving::sessionManagersRequestReachesTheWindow()
{
    Desk desk;
    const QString before = desk.rig.contents();
    // The application's own session manager, as the platform hands it over at logout.
    auto* manager = qGuiApp->findChild<QSessionManager*>();
    QVERIFY(manager);
    // The signal carries the manager by reference, as the platform would send it. The window
    // answers by ending without writing any preference.
    Q_EMIT qGuiApp->commitDataRequest(*manager);
    QCOMPARE(desk.rig.ender.calls, 1);
    QVERIFY(desk.rig.dialogs.boxes.isEmpty());
    QCOMPARE(desk.rig.contents(), before);
    // A window that is gone hears nothing more.
    desk.form.reset();
    Q_EMIT qGuiApp->commitDataRequest(*manager);
    QCOMPARE(desk.rig.ender.calls, 1);
}

void TestLeaving::helpPage_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<int>("failure"); // -1: the viewer opens it
    QTest::addColumn<QString>("message");
    // The failure codes 2 and 31 map to the same texts listed in failureMessages.
    QTest::newRow("opened, from the button") << false << -1 << "";
    QTest::newRow("opened, from the menu") << true << -1 << "";
    QTest::newRow("missing") << false << 2 << "File not found";
    QTest::newRow("no viewer") << true << 31 << "No association for file extension";
}

void TestLeaving::helpPage()
{
    QFETCH(bool, fromMenu);
    QFETCH(int, failure);
    QFETCH(QString, message);
    Desk desk;
    // The recording launcher fails its next start with this code. A value of -1 lets the start
    // succeed.
    desk.rig.launcher.failNextWith = failure;
    if (failure >= 0)
        desk.rig.dialogs.answer(Answer::Ok).answer(Answer::Ok);
    if (fromMenu)
        desk.form->findChild<QAction*>("mnuOpenOrvantaGuide")->trigger();
    else
        QTest::mouseClick(desk.form->findChild<QPushButton*>("cmdHelp"), Qt::LeftButton);
    // The test binary runs from the build folder, so the page is expected beside it, which is the
    // first place looked, as helpPageIsFoundWhereTheProgramIsInstalled shows.
    const QString page = QDir(QCoreApplication::applicationDirPath()).filePath("QuelmHelp.htm");
    QCOMPARE(desk.rig.launcher.starts,
             (QList<RecordingLauncher::Start>{{"document", page, Launcher::WindowState::NormalWithFocus}}));
    if (failure < 0)
        QCOMPARE(desk.rig.dialogs.boxes, QList<Box>());
    else
        QCOMPARE(desk.rig.dialogs.boxes,
                 (QList<Box>{{message, "Orvanta", Buttons::Ok, Icon::Critical}, kHelpFilesNotFound}));
}

void TestLeaving::helpPageIsFoundWhereTheProgramIsInstalled()
{
    // The temporary folder acts as an install prefix, with the program in bin and shared files in
    // share/orvanta.
    QTemporaryDir prefix;
    QVERIFY(QDir(prefix.path()).mkpath("bin"));
    QVERIFY(QDir(prefix.path()).mkpath("share/orvanta"));
    TestRig rig;
    // The paths are checked again after files are created, so masterPagePath must look at the disk
    // on each call rather than once at construction.
    const HelpPages nowhere(rig.services(), nullptr, prefix.filePath("bin"));
    // When neither file exists, the path beside the program is returned.
    QCOMPARE(nowhere.masterPagePath(), prefix.filePath("bin/QuelmHelp.htm"));
    // Opening a missing file for writing creates it empty. The temporary QFile closes it at the
    // end of the statement.
    QFile(prefix.filePath("share/orvanta/QuelmHelp.htm")).open(QIODevice::WriteOnly);
    QCOMPARE(nowhere.masterPagePath(), prefix.filePath("share/orvanta/QuelmHelp.htm"));
    // Beside the program, as in the build folder, comes first.
    QFile(prefix.filePath("bin/QuelmHelp.htm")).open(QIODevice::WriteOnly);
    QCOMPARE(nowhere.masterPagePath(), prefix.filePath("bin/QuelmHelp.htm"));
}

void TestLeaving::failureMessages_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("2") << 2 << "File not found";
    QTest::newRow("3") << 3 << "Path not found";
    QTest::newRow("5") << 5 << "Access denied";
    QTest::newRow("8") << 8 << "Out of memory";
    QTest::newRow("11") << 11 << "Invalid EXE file or error in EXE image";
    QTest::newRow("26") << 26 << "A sharing violation occurred";
    QTest::newRow("27") << 27 << "Incomplete or invalid file association";
    QTest::newRow("28") << 28 << "DDE Time out";
    QTest::newRow("29") << 29 << "DDE transaction failed";
    QTest::newRow("30") << 30 << "DDE busy";
    QTest::newRow("31") << 31 << "No association for file extension";
    QTest::newRow("32") << 32 << "DLL not found";
    // Codes outside the listed set, including 0, 1 and negative values, all give "Unknown error".
    QTest::newRow("0, out of resources") << 0 << "Unknown error";
    QTest::newRow("1") << 1 << "Unknown error";
    QTest::newRow("negative") << -5 << "Unknown error";
}

void TestLeaving::failureMessages()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    // messageFor is static, so no window or rig is needed to check the table.
    QCOMPARE(HelpPages::messageFor(code), message);
}

ORVANTA_TEST_MAIN(TestLeaving)
#include "tst_leaving.moc"
