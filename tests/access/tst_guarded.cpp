// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessTestTexts.h"
#include "ConfirmationReplies.h"
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "access/AccessGate.h"
#include "access/GuardedActions.h"
#include "browser/MainWindow.h"
#include "store/AccessCode.h"
#include "ui/ConfirmByCode.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <array>

using Prompt = ScriptedDialogs::Prompt;

namespace {

// Used both as the title of the delete-all warning box and as the title of its number prompt; the
// leading blank is part of what is compared.
const QString kWarningTitle = QStringLiteral(" Orvanta: Critical Action Warning");

// First box of a code change. Its Yes or No decides whether the re-check gate comes at all: the
// "No" row expects this box alone and no gate.
const Box kChangeQuestion{QStringLiteral("Are you sure you wish to change the existing Access-Code?") + kCrLf + kCrLf +
                              QStringLiteral("Once you successfully change the Access-Code, Orvanta will automatically "
                                             "exit and you will require to start it again."),
                          QStringLiteral("Orvanta 1.0"), Buttons::YesNo, Icon::Question};
// Follows the change question whenever the gate is left without the right code. That covers
// Escape, the close box, and a wrong code followed by Escape. It comes even after an earlier
// re-check passed. The program goes on afterwards.
const Box kAccessDenied{QStringLiteral("Access Denied"), QStringLiteral("Orvanta"), Buttons::Ok, Icon::Critical};
// Last box of a successful change; after it the code is removed and the program is ended once.
const Box kCodeReset{QStringLiteral("The current Access-Code has been successfully reset. Please launch Orvanta again "
                                    "and register a new Access-Code."),
                     QStringLiteral("Orvanta"), Buttons::Ok, Icon::Information};
// First of the two boxes after a refused delete-all re-check; unlike a refused change, the program
// is then ended.
const Box kInvalidDetected{QStringLiteral("Invalid Access-Code detected. You must enter your valid Access-ID before "
                                          "you can take this action."),
                           QStringLiteral("Orvanta: Invalid Access-Code"), Buttons::Ok, Icon::Critical};
// Second box after a refused delete-all re-check, shown just before the program ends.
const Box kUnauthorized{QStringLiteral("Invalid Access-Code.") + kCrLf + kCrLf +
                            QStringLiteral("(Ending session for security reasons)."),
                        QStringLiteral("Orvanta: Unauthorized Access"), Buttons::Ok, Icon::Critical};
// Yes/No box before the typed confirmation of a delete-all. It is shown both after the re-check
// and from the reset button at the login.
const Box kDeleteWarning{QStringLiteral("WARNING!") + kCrLf + kCrLf +
                             QStringLiteral("YOU ARE ABOUT TO DELETE ALL THE CABINETS, SHELVES & FOLDER-LOCATIONS "
                                            "CURRENTLY STORED IN ORVANTA!") +
                             kCrLf + kCrLf + QStringLiteral("THIS ACTION CANNOT BE UNDONE!") + kCrLf + kCrLf +
                             QStringLiteral("Are you sure?"),
                         kWarningTitle, Buttons::YesNo, Icon::Exclamation};
// Last box of a confirmed delete-all, after which the store is empty and the program ends.
const Box kAllDeleted{QStringLiteral("All settings deleted. Please click OK and launch Orvanta again."),
                      QStringLiteral("Orvanta"), Buttons::Ok, Icon::Information};

// What the user does at the re-check gate.
enum class AtGate { NotShown, RightCode, WrongThenRightCode, Escape, CloseBox, WrongThenEscape };

// What the re-check gate looked like while it was open.
struct Seen {
    // Object name of the dialog that came up, so a wrong dialog class or form shows in the
    // comparison.
    QString window;
    // True only when the reset button exists, is not hidden and is disabled. At the login the same
    // button is visible and enabled, as resetAtTheLogin checks.
    bool resetShownButDisabled = false;
    // Height of the gate in twips, read while it is open; a re-check must use the login's height.
    int outerHeight = 0;
    // Defaulted equality lets QCOMPARE compare whole QList<Seen> values.
    bool operator==(const Seen&) const = default;
};

// QCOMPARE finds this overload by argument-dependent lookup to print a mismatching Seen.
// QTest::toString hands back a new[] buffer that the test framework deletes.
char* toString(const Seen& seen)
{
    return QTest::toString(QStringLiteral("Seen{%1, reset shown but disabled %2, height %3}")
                               .arg(seen.window)
                               .arg(seen.resetShownButDisabled)
                               .arg(seen.outerHeight));
}

// What every re-check gate in these tests must look like: the frmAccess form, its reset shown but
// unusable, at the login height.
const Seen kRecheck{QStringLiteral("frmAccess"), true, AccessGate::kLoginHeight};

// A stored code, some data, and the loaded main window.
class Fixture : public MainWindowFixture {
public:
    // readsCanFail: the store is opened over a layer that fails its reads once writePlan says so.
    explicit Fixture(const QString& hash, bool readsCanFail = false)
    {
        // Read counting is switched on only here; reads then fail only while writePlan.failReads
        // is set, as in unreadableCodeEndsTheProgramBeforeTheGate.
        if (readsCanFail)
            rig.countReads();
        // The hash stored under the user-id key is what the gate checks a typed code against;
        // tests pass m_hash, made from kCode.
        rig.put(kStartup, kUserId, hash);
        // A backup path, a cabinet, a shelf and a location give a delete-all something to remove.
        // They also give a code change settings that must survive, such as Cabinet1Name checked
        // after a change.
        rig.put(kStartup, QStringLiteral("BackupPath"), QStringLiteral("/home/user/backup"));
        rig.put(QStringLiteral("CabinetNames"), QStringLiteral("Cabinet1Name"), QStringLiteral("Work"));
        rig.put(QStringLiteral("Cabinet0Shelves"), QStringLiteral("Shelf1Name"), QStringLiteral("Projects"));
        rig.put(QStringLiteral("Cabinet0Shelf1Locations"), QStringLiteral("Cabinet0Shelf1Location1Path"),
                QStringLiteral("/home/user/projects"));
        // Loads the main window over the filled store; tests later compare fileNow() with f.before
        // to show the store was left as it was.
        open();
    }

    // Builds a new GuardedActions on each call over the rig's services and the main window, so no
    // state of one call's re-check is kept in the object for the next.
    GuardedActions actions() { return GuardedActions(rig.services(), form.get()); }

    // Scripts the re-check gate and what its boxes need, in the order they come.
    void atGate(AtGate action)
    {
        // NotShown queues nothing, so rows expecting no gate also expect seen to stay empty (see
        // seenFor).
        if (action == AtGate::NotShown)
            return;
        // The handler runs when the scripted dialogs open a window. It records how the gate looks
        // before any key is typed, then plays the chosen action.
        rig.dialogs.onWindow([this, action](QDialog& dialog) {
            // The window is taken to be an AccessGate; a different dialog would break the cast.
            auto& gate = static_cast<AccessGate&>(dialog);
            const QPushButton* reset = gate.findChild<QPushButton*>(QStringLiteral("cmdAccess"));
            // Recorded first so that typing a wrong code cannot change what is compared with
            // kRecheck.
            seen.append({gate.objectName(), !reset->isHidden() && !reset->isEnabled(), gate.outerHeightTwips()});
            QLineEdit* code = gate.findChild<QLineEdit*>(QStringLiteral("txtAccessCode"));
            QPushButton* ok = gate.findChild<QPushButton*>(QStringLiteral("cmdAccessCode"));
            // A wrong code is typed and submitted before the final action. The gate answers it
            // with the wrong-code box, for which an Ok is queued below.
            if (action == AtGate::WrongThenEscape || action == AtGate::WrongThenRightCode) {
                QTest::keyClicks(code, QStringLiteral("Secret21"));
                QTest::mouseClick(ok, Qt::LeftButton);
            }
            switch (action) {
            case AtGate::RightCode:
            case AtGate::WrongThenRightCode:
                QTest::keyClicks(code, kCode);
                QTest::mouseClick(ok, Qt::LeftButton);
                break;
            case AtGate::Escape:
            case AtGate::WrongThenEscape:
                // Escape is sent to the code field, where the dialog's key handling sees it as a
                // refusal.
                QTest::keyClick(code, Qt::Key_Escape);
                break;
            case AtGate::CloseBox:
                // close() takes the same path as the window's close box.
                gate.close();
                break;
            case AtGate::NotShown:
                break;
            }
            return 0;
        });
        // The Ok for the wrong-code box is queued after the window handler, in the order the boxes
        // come. Callers therefore queue answers for boxes shown before the gate before calling
        // atGate, and answers for later boxes after it.
        if (action == AtGate::WrongThenEscape || action == AtGate::WrongThenRightCode)
            rig.dialogs.answer(Answer::Ok);
    }

    // The store as text; tests compare it with f.before to prove nothing was written.
    QString fileNow() { return rig.contents(); }

    // One entry per gate opened; tests clear it when an earlier re-check should not count.
    QList<Seen> seen;
};

// Expected gates: none when the action never reaches the gate, else exactly one looking like
// kRecheck.
QList<Seen> seenFor(AtGate action)
{
    return action == AtGate::NotShown ? QList<Seen>() : QList<Seen>{kRecheck};
}

} // namespace

class TestGuarded : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void confirmationNumberDigits();
    void confirmByCode_data();
    void confirmByCode();

    void changeAccessCode_data();
    void changeAccessCode();
    void deleteAllRefusedAtTheGate_data();
    void deleteAllRefusedAtTheGate();
    void deleteAllAccepted_data();
    void deleteAllAccepted();
    void resetAtTheLogin_data();
    void resetAtTheLogin();
    void changesThatCannotBeStoredAreToldNotDone_data();
    void changesThatCannotBeStoredAreToldNotDone();
    void unreadableCodeEndsTheProgramBeforeTheGate_data();
    void unreadableCodeEndsTheProgramBeforeTheGate();

private:
    // Hash of kCode, made once in initTestCase and stored in every fixture so that typing kCode
    // passes the gate.
    QString m_hash;
};

void TestGuarded::initTestCase()
{
    // hash() may give nothing; the QVERIFY then fails the whole test case before any fixture is
    // built.
    const std::optional<QString> hash = AccessCode::hash(kCode);
    QVERIFY(hash);
    m_hash = *hash;
}

void TestGuarded::confirmationNumberDigits()
{
    // Every digit from 1 to 9 comes up at every place, and nothing else does.
    std::array<QSet<QChar>, 3> seen;
    // If each digit is drawn evenly, the chance that one of 1–9 never appears at a place in 2000
    // draws is about (8/9)^2000, about e^-236.
    for (int i = 0; i < 2000; ++i) {
        const QString number = ConfirmByCode::makeNumber();
        QCOMPARE(number.size(), 3);
        for (std::size_t place = 0; place < seen.size(); ++place) {
            const QChar digit = number[static_cast<qsizetype>(place)];
            // Zero is never allowed, at any of the three places.
            QVERIFY2(digit >= QLatin1Char('1') && digit <= QLatin1Char('9'), qPrintable(number));
            seen[place].insert(digit);
        }
    }
    // Exactly nine distinct digits per place, so each of 1 to 9 came up and nothing outside that
    // range did.
    for (const QSet<QChar>& digits : seen)
        QCOMPARE(digits.size(), 9);

    // A fresh number for every confirmation, drawn from the engine given.
    QRandomGenerator first(7);
    QRandomGenerator second(7);
    QStringList fromFirst;
    for (int i = 0; i < 5; ++i) {
        fromFirst.append(ConfirmByCode::makeNumber(first));
        QCOMPARE(ConfirmByCode::makeNumber(second), fromFirst.last());
    }
    // removeDuplicates returns the count removed. Five equal numbers would remove 4, so fewer than
    // 4 means at least two distinct numbers in five confirmations.
    QVERIFY(fromFirst.removeDuplicates() < 4);
}

void TestGuarded::confirmByCode_data()
{
    QTest::addColumn<QString>("title");
    // Reply values travel as int, since the data column holds plain ints.
    QTest::addColumn<int>("how");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("shownTitle");
    QTest::newRow("typed exactly") << "Delete Current Cabinet" << int(Reply::Number) << true
                                   << "Delete Current Cabinet";
    // An empty title makes the prompt fall back to the program's default title, given in the last
    // column.
    QTest::newRow("no title") << "" << int(Reply::Number) << true << "Orvanta 1.0";
    // A blank before or after the number refuses: only the number typed exactly confirms.
    QTest::newRow("trailing blank") << "Delete Current Cabinet" << int(Reply::TrailingBlank) << false
                                    << "Delete Current Cabinet";
    QTest::newRow("leading blank") << "Delete Current Cabinet" << int(Reply::LeadingBlank) << false
                                   << "Delete Current Cabinet";
    QTest::newRow("another number") << "Delete Current Cabinet" << int(Reply::OtherNumber) << false
                                    << "Delete Current Cabinet";
    QTest::newRow("Cancel") << "Delete Current Cabinet" << int(Reply::Cancel) << false << "Delete Current Cabinet";
}

void TestGuarded::confirmByCode()
{
    QFETCH(QString, title);
    QFETCH(int, how);
    QFETCH(bool, confirmed);
    QFETCH(QString, shownTitle);
    ScriptedDialogs dialogs;
    // Queues the answer for the one prompt; the answer is chosen by the Reply row.
    dialogs.typeFromPrompt(reply(Reply(how)));
    QCOMPARE(ConfirmByCode::confirm(dialogs, title), confirmed);
    QCOMPARE(dialogs.prompts.size(), 1);
    const Prompt prompt = dialogs.prompts.first();
    // The number is taken out of the prompt text so the whole expected prompt can be rebuilt
    // around it.
    const QString number = numberIn(prompt.prompt);
    QCOMPARE(number.size(), 3);
    QCOMPARE(prompt, (Prompt{QStringLiteral("Please enter ") + number +
                                 QStringLiteral(" in the cell below to confirm this action:"),
                             shownTitle, QString()}));
    // A refused confirmation shows no message box; the caller alone decides what follows.
    QCOMPARE(dialogs.boxes, QList<Box>());
}

void TestGuarded::changeAccessCode_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("atGate");
    QTest::addColumn<bool>("acceptedBefore"); // a re-check passed earlier
    QTest::addColumn<QList<Box>>("boxes");
    QTest::addColumn<bool>("removed"); // the code removed and the program ended
    QTest::newRow("No") << true << false << int(AtGate::NotShown) << false << QList<Box>{kChangeQuestion} << false;
    QTest::newRow("Escape at the gate") << false << true << int(AtGate::Escape) << false
                                        << QList<Box>{kChangeQuestion, kAccessDenied} << false;
    QTest::newRow("close box of the gate")
        << false << true << int(AtGate::CloseBox) << false << QList<Box>{kChangeQuestion, kAccessDenied} << false;
    QTest::newRow("wrong code, then Escape") << false << true << int(AtGate::WrongThenEscape) << false
                                             << QList<Box>{kChangeQuestion, kWrongCode, kAccessDenied} << false;
    // A re-check passed before the change does not let the change skip its own gate: the refusal
    // still follows.
    QTest::newRow("an earlier acceptance counts for nothing")
        << false << true << int(AtGate::Escape) << true << QList<Box>{kChangeQuestion, kAccessDenied} << false;
    QTest::newRow("right code") << false << true << int(AtGate::RightCode) << false
                                << QList<Box>{kChangeQuestion, kCodeReset} << true;
    QTest::newRow("wrong, then right code, from the menu")
        << true << true << int(AtGate::WrongThenRightCode) << false
        << QList<Box>{kChangeQuestion, kWrongCode, kCodeReset} << true;
}

void TestGuarded::changeAccessCode()
{
    QFETCH(bool, fromMenu);
    QFETCH(bool, yes);
    QFETCH(int, atGate);
    QFETCH(bool, acceptedBefore);
    QFETCH(QList<Box>, boxes);
    QFETCH(bool, removed);
    Fixture f(m_hash);
    // Passes one re-check first, then clears seen and the dialog log, so only the change's own
    // boxes and gates are compared.
    if (acceptedBefore) {
        f.atGate(AtGate::RightCode);
        QCOMPARE(f.actions().recheckAccess(), GuardedActions::Recheck::Accepted);
        f.seen.clear();
        f.rig.dialogs.clear();
    }
    ScriptedDialogs& dialogs = f.rig.dialogs;
    // Queued in the order the boxes come: the change question, then the gate script, then the
    // final Ok.
    dialogs.answer(yes ? Answer::Yes : Answer::No);
    f.atGate(AtGate(atGate));
    // Queued in every row; in the "No" row it is left unused, and this test does not check that
    // the script was used up.
    dialogs.answer(Answer::Ok); // "Access Denied" or the reset message

    // Both the menu item and the direct call are run by rows, so the menu must reach the same
    // guarded action.
    const auto run = [&] {
        if (fromMenu)
            f.form->findChild<QAction*>(QStringLiteral("mnuChangeAccessCode"))->trigger();
        else
            f.actions().changeAccessCode();
    };
    run();

    QCOMPARE(dialogs.boxes, boxes);
    QCOMPARE(f.seen, seenFor(AtGate(atGate)));
    // ender counts program ends: one after a successful change, none after a refusal.
    QCOMPARE(f.rig.ender.calls, removed ? 1 : 0);
    if (removed) {
        // Only the code is cleared. The Signature key reads SettingsSaved, and the cabinet data
        // survives.
        QCOMPARE(f.rig.onDisk(kStartup, kUserId), QString());
        QCOMPARE(f.rig.onDisk(kStartup, QStringLiteral("Signature")), QStringLiteral("SettingsSaved"));
        QCOMPARE(f.rig.onDisk(QStringLiteral("CabinetNames"), QStringLiteral("Cabinet1Name")), QStringLiteral("Work"));
        // The next start asks whether to enter a new code.
        f.rig.reopen();
        QVERIFY(!AccessCode::isSetUp(*f.rig.store));
    } else {
        // A refused or declined change leaves the store text exactly as loaded.
        QCOMPARE(f.fileNow(), f.before);
    }
}

void TestGuarded::deleteAllRefusedAtTheGate_data()
{
    QTest::addColumn<int>("atGate");
    QTest::addColumn<QList<Box>>("boxes");
    QTest::newRow("Escape") << int(AtGate::Escape) << QList<Box>{kInvalidDetected, kUnauthorized};
    QTest::newRow("close box") << int(AtGate::CloseBox) << QList<Box>{kInvalidDetected, kUnauthorized};
    QTest::newRow("wrong code, then Escape")
        << int(AtGate::WrongThenEscape) << QList<Box>{kWrongCode, kInvalidDetected, kUnauthorized};
}

void TestGuarded::deleteAllRefusedAtTheGate()
{
    QFETCH(int, atGate);
    QFETCH(QList<Box>, boxes);
    Fixture f(m_hash);
    f.atGate(AtGate(atGate));
    // Two Oks, one each for kInvalidDetected and kUnauthorized, queued after the gate script.
    f.rig.dialogs.answer(Answer::Ok).answer(Answer::Ok);
    f.actions().verifyAccessForDeleteAll();
    // A refused delete-all ends the program even though nothing was deleted.
    QCOMPARE(f.rig.ender.calls, 1);
    QCOMPARE(f.rig.dialogs.boxes, boxes);
    QCOMPARE(f.seen, QList<Seen>{kRecheck});
    // The refusal comes before the number prompt, so no prompt was shown.
    QCOMPARE(f.rig.dialogs.prompts, QList<Prompt>());
    QCOMPARE(f.fileNow(), f.before);
}

void TestGuarded::deleteAllAccepted_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("how");
    QTest::newRow("No at the warning, from the menu") << true << false << int(Reply::None);
    QTest::newRow("Cancel") << false << true << int(Reply::Cancel);
    QTest::newRow("another number") << false << true << int(Reply::OtherNumber);
    QTest::newRow("number with a trailing blank") << false << true << int(Reply::TrailingBlank);
    QTest::newRow("number with a leading blank") << false << true << int(Reply::LeadingBlank);
    QTest::newRow("the number") << false << true << int(Reply::Number);
    QTest::newRow("the number, from the menu") << true << true << int(Reply::Number);
}

void TestGuarded::deleteAllAccepted()
{
    QFETCH(bool, fromMenu);
    QFETCH(bool, yes);
    QFETCH(int, how);
    // Only the exact number deletes; Cancel, another number or a blank around it refuse.
    const bool deleted = Reply(how) == Reply::Number;
    Fixture f(m_hash);
    ScriptedDialogs& dialogs = f.rig.dialogs;
    // The gate passes first; the warning, the prompt and the final Ok follow it in that order.
    f.atGate(AtGate::RightCode);
    dialogs.answer(yes ? Answer::Yes : Answer::No);
    // The prompt answer is queued only after a Yes, since No ends the action at the warning.
    if (yes)
        dialogs.typeFromPrompt(reply(Reply(how)));
    if (deleted)
        dialogs.answer(Answer::Ok);

    const auto run = [&] {
        if (fromMenu)
            f.form->findChild<QAction*>(QStringLiteral("mnuDeleteAllInfo"))->trigger();
        else
            f.actions().verifyAccessForDeleteAll();
    };
    run();

    // scriptDone proves every queued answer was used, which checks the order gate, warning,
    // prompt, final box.
    QVERIFY(dialogs.scriptDone());
    QCOMPARE(f.seen, QList<Seen>{kRecheck});
    QCOMPARE(dialogs.boxes, (deleted ? QList<Box>{kDeleteWarning, kAllDeleted} : QList<Box>{kDeleteWarning}));
    if (yes) {
        QCOMPARE(dialogs.prompts.size(), 1);
        const QString number = numberIn(dialogs.prompts.first().prompt);
        QCOMPARE(number.size(), 3);
        QCOMPARE(dialogs.prompts.first(), (Prompt{QStringLiteral("DELETING ALL CABINETS, SHELVES & FOLDER LOCATIONS!") +
                                                      kCrLf + kCrLf + QStringLiteral("Please enter ") + number +
                                                      QStringLiteral(" in the cell below to confirm this deletion:"),
                                                  kWarningTitle, QString()}));
    } else {
        QCOMPARE(dialogs.prompts, QList<Prompt>());
    }
    QCOMPARE(f.rig.ender.calls, deleted ? 1 : 0);
    if (deleted) {
        // Nothing is left under Orvanta1_0; the next start is a first start.
        QCOMPARE(f.fileNow(), QString());
        f.rig.reopen();
        QVERIFY(!AccessCode::isSetUp(*f.rig.store));
    } else {
        QCOMPARE(f.fileNow(), f.before);
    }
}

void TestGuarded::resetAtTheLogin_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("how");
    QTest::newRow("declined at the warning") << false << int(Reply::None);
    QTest::newRow("wrong number") << true << int(Reply::OtherNumber);
    QTest::newRow("confirmed") << true << int(Reply::Number);
}

void TestGuarded::resetAtTheLogin()
{
    QFETCH(bool, yes);
    QFETCH(int, how);
    const bool deleted = Reply(how) == Reply::Number;
    // A bare rig with no main window: the gate is tested as the login, not as a re-check.
    TestRig rig;
    rig.put(kStartup, kUserId, m_hash);
    rig.put(QStringLiteral("CabinetNames"), QStringLiteral("Cabinet1Name"), QStringLiteral("Work"));
    const QString before = rig.contents();
    bool mainWindowLoaded = false;
    // The loader only records that it was called; the reset must never reach it.
    AccessGate gate(rig.services(), [&mainWindowLoaded](std::unique_ptr<QWidget>) -> QWidget* {
        mainWindowLoaded = true;
        return nullptr;
    });
    QVERIFY(gate.load());
    gate.show();
    // At the login the reset button is visible and usable, unlike at a re-check.
    QPushButton* reset = gate.findChild<QPushButton*>(QStringLiteral("cmdAccess"));
    QVERIFY(reset->isVisible());
    QVERIFY(reset->isEnabled());

    // Asks for no code.
    rig.dialogs.answer(yes ? Answer::Yes : Answer::No);
    if (yes)
        rig.dialogs.typeFromPrompt(reply(Reply(how)));
    if (deleted)
        rig.dialogs.answer(Answer::Ok);
    // The click runs the whole reset with the queued answers; no code is typed first.
    QTest::mouseClick(reset, Qt::LeftButton);
    QCOMPARE(rig.ender.calls, deleted ? 1 : 0);
    QVERIFY(rig.dialogs.scriptDone());
    QCOMPARE(rig.dialogs.boxes, (deleted ? QList<Box>{kDeleteWarning, kAllDeleted} : QList<Box>{kDeleteWarning}));
    // Neither a confirmed nor a refused reset loads the main window.
    QVERIFY(!mainWindowLoaded);
    if (deleted) {
        QCOMPARE(rig.contents(), QString());
    } else {
        // The gate stays as it was.
        QVERIFY(gate.isVisible());
        // After a refused reset the gate keeps the login height.
        QCOMPARE(gate.outerHeightTwips(), AccessGate::kLoginHeight);
        QCOMPARE(rig.contents(), before);
    }
}

void TestGuarded::changesThatCannotBeStoredAreToldNotDone_data()
{
    QTest::addColumn<bool>("deleteAll"); // or change the code
    QTest::newRow("change of the access code") << false;
    QTest::newRow("deleting all information") << true;
}

void TestGuarded::changesThatCannotBeStoredAreToldNotDone()
{
    QFETCH(bool, deleteAll);
    Fixture f(m_hash);
    ScriptedDialogs& dialogs = f.rig.dialogs;
    // A code change asks its Yes before the gate, while delete-all asks Yes and the number after
    // it. The queue follows each action's own order.
    if (!deleteAll)
        dialogs.answer(Answer::Yes);
    f.atGate(AtGate::RightCode);
    if (deleteAll)
        dialogs.answer(Answer::Yes).typeFromPrompt(reply(Reply::Number));
    // The Ok answers the box telling the change could not be stored.
    dialogs.answer(Answer::Ok); // the failure
    {
        // Another process writes to the store the whole time.
        const auto writer = f.rig.holdWriteLock();
        QVERIFY(writer->holds());
        if (deleteAll)
            f.actions().verifyAccessForDeleteAll();
        else
            f.actions().changeAccessCode();
    }
    QVERIFY(dialogs.scriptDone());
    // The expected failure box names the store path and the lock error. It adds a fifth part that
    // also pairs the path with the error.
    const Box failure{QStringLiteral("Orvanta could not store this change in its data file\n") + f.rig.storePath +
                          QStringLiteral("\n\nThe file could not be written: database is locked\n\nNothing of the "
                                         "change was stored."),
                      QStringLiteral("Orvanta"), Buttons::Ok, Icon::Critical,
                      f.rig.storePath + QStringLiteral(": database is locked")};
    // The failure box is the last one shown.
    QCOMPARE(dialogs.boxes.last(), failure);
    // Neither success box was shown, since the write failed before the action could report
    // success.
    QVERIFY(!dialogs.boxes.contains(kCodeReset) && !dialogs.boxes.contains(kAllDeleted));
    // A failed write does not end the program, unlike a successful change or deletion.
    QCOMPARE(f.rig.ender.calls, 0); // the program goes on
    QCOMPARE(f.fileNow(), f.before);
}

void TestGuarded::unreadableCodeEndsTheProgramBeforeTheGate_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QList<Box>>("asked"); // what the action asks before its re-check
    QTest::newRow("change of the access code") << "mnuChangeAccessCode" << QList<Box>{kChangeQuestion};
    // These actions show no box before their re-check, so only the failure box is expected.
    QTest::newRow("deleting all information") << "mnuDeleteAllInfo" << QList<Box>();
    QTest::newRow("deleting the cabinet") << "mnuDeleteCabinet" << QList<Box>();
    QTest::newRow("restoring a backup") << "mnuRestoreBackup" << QList<Box>();
}

// The re-check's gate read the code, found the read failed, told the user and ended the program;
// the gate was shown all the same, and a refusal or the action followed it.
void TestGuarded::unreadableCodeEndsTheProgramBeforeTheGate()
{
    QFETCH(QString, item);
    QFETCH(QList<Box>, asked);
    // Reads can fail, but only once failReads is set below.
    Fixture f(m_hash, true);
    ScriptedDialogs& dialogs = f.rig.dialogs;
    // Only the code change has a question before its re-check; its Yes is queued first.
    if (!asked.isEmpty())
        dialogs.answer(Answer::Yes);
    // The Ok answers the box about the unreadable code.
    dialogs.answer(Answer::Ok);
    // Reads fail only around the trigger, so the fixture's own reads and fileNow() still work.
    f.rig.writePlan.failReads = true;
    f.trigger(qPrintable(item));
    f.rig.writePlan.failReads = false;

    QVERIFY(dialogs.scriptDone());
    const Box notRead{FailingBackend::kReadError + QStringLiteral("\n\nOrvanta ends now; nothing was changed."),
                      QStringLiteral("Orvanta"), Buttons::Ok, Icon::Critical};
    QCOMPARE(dialogs.boxes, asked + QList<Box>{notRead});
    // No window and no file request went through the scripted dialogs, so the action stopped
    // before any of its own dialogs.
    QCOMPARE(dialogs.windows, QStringList());
    QCOMPARE(dialogs.fileRequests, QList<ScriptedDialogs::FileRequest>());
    // The failed read ends the program exactly once.
    QCOMPARE(f.rig.ender.calls, 1);
    QCOMPARE(f.fileNow(), f.before);
}

ORVANTA_TEST_MAIN(TestGuarded)
#include "tst_guarded.moc"
