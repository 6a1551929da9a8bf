// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessTestTexts.h"
#include "AccessibleTree.h"
#include "TestMain.h"
#include "TestRig.h"

#include "access/AccessGate.h"
#include "browser/MainWindow.h"
#include "store/AccessCode.h"
#include "ui/Twips.h"

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>

#include <memory>

namespace {

const Box kInvalid{QStringLiteral("Invalid Access-Code."), QStringLiteral("Orvanta"), Buttons::Ok, Icon::Critical};
const Box kCannotDecrypt{QStringLiteral("Invalid Access-Code."), QStringLiteral("Cannot Decrypt."), Buttons::Ok,
                         Icon::Critical};
const Box kLengthRule{QStringLiteral("The Access-Code length must be between 8 and 32 characters."),
                      QStringLiteral("Access-Code Length Error..."), Buttons::Ok, Icon::Critical};
const Box kBlankRule{QStringLiteral("Access-Code cannot contain blank spaces."),
                     QStringLiteral("Access-Code contains blank space..."), Buttons::Ok, Icon::Critical};
const Box kCodeError{QStringLiteral("The Access-Code length must be 8 - 32 characters with no spaces in it"),
                     QStringLiteral(" Access-Code Error"), Buttons::Ok, Icon::Critical};
const Box kWelcome{QStringLiteral("Welcome to Orvanta 1.0") + kCrLf + kCrLf +
                       QStringLiteral("If you are authorized to use this software, please personalize it for yourself "
                                      "by entering a new Password (Access-Code).") +
                       kCrLf + kCrLf + QStringLiteral("Would you like to enter the new Password (Access-Code) now?"),
                   QStringLiteral("Orvanta New Install / Re-install Process."), Buttons::YesNo, Icon::Information};
const Box kRegistered{QStringLiteral("The new Access-Code has been successfully registered. Please launch Orvanta "
                                     "again and start using it."),
                      QStringLiteral("Orvanta: New Access-Code Registered"), Buttons::Ok, Icon::Information};

QLineEdit* codeBox(const QWidget& gate)
{
    return gate.findChild<QLineEdit*>(QStringLiteral("txtAccessCode"));
}
QLineEdit* confirmBox(const QWidget& gate)
{
    return gate.findChild<QLineEdit*>(QStringLiteral("txtConfirmAccessCode"));
}
QPushButton* okButton(const QWidget& gate)
{
    return gate.findChild<QPushButton*>(QStringLiteral("cmdAccessCode"));
}
QPushButton* resetButton(const QWidget& gate)
{
    return gate.findChild<QPushButton*>(QStringLiteral("cmdAccess"));
}

// The start-up gate with the main window it opens, owned as main() owns it: built while a code is
// checked, loaded once the code is right.
struct StartUp {
    explicit StartUp(TestRig& rig)
        : gate(
              rig.services(),
              [this](std::unique_ptr<QWidget> window) -> QWidget* {
                  gateOpenWhileLoading = gate.isVisible();
                  mainWindow.reset(static_cast<MainWindow*>(window.release()));
                  mainWindow->load();
                  return mainWindow.get();
              },
              [this, &rig] {
                  auto window = std::make_unique<MainWindow>(rig.services());
                  built.append(window.get());
                  return window;
              })
    {
    }
    std::unique_ptr<MainWindow> mainWindow;
    // Every main window built, while it lives.
    QList<QPointer<MainWindow>> built;
    bool gateOpenWhileLoading = false;
    AccessGate gate;
};

// What a screen reader or an input method can ask a code box for: the texts its accessible
// interface gives, and the text around the cursor.
QStringList heardFrom(QLineEdit* edit)
{
    QStringList texts;
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(edit);
    for (QAccessible::Text t : {QAccessible::Name, QAccessible::Value, QAccessible::Description, QAccessible::Help})
        texts << box->text(t);
    if (QAccessibleTextInterface* text = box->textInterface()) {
        const int count = text->characterCount();
        int start = 0;
        int end = 0;
        texts << text->text(0, count) << text->textAtOffset(0, QAccessible::LineBoundary, &start, &end)
              << text->textBeforeOffset(count, QAccessible::CharBoundary, &start, &end)
              << text->textAfterOffset(0, QAccessible::WordBoundary, &start, &end);
    }
    for (Qt::InputMethodQuery q : {Qt::ImSurroundingText, Qt::ImTextBeforeCursor, Qt::ImCurrentSelection})
        texts << edit->inputMethodQuery(q).toString();
    return texts;
}

} // namespace

class TestAccess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    // The gate window.
    void design_data();
    void design();
    void boxesTakeSixteenCharacters();
    void loginLayoutCentredOnTheScreen();
    void codeThatCannotBeReadIsNoFirstStart();
    void screenReadersHearEveryControlNamed_data();
    void screenReadersHearEveryControlNamed();
    void screenReadersHearNothingOfTheCode();

    // First start.
    void firstStartDeclinedEndsWithNothingWritten();
    void newCodeLayoutClosedEndsWithNothingWritten_data();
    void newCodeLayoutClosedEndsWithNothingWritten();
    void newCodeRefused_data();
    void newCodeRefused();
    void accessCodeApproved_data();
    void accessCodeApproved();
    void newCodeRegistered_data();
    void newCodeRegistered();
    void newCodeThatCannotBeStoredIsToldNotRegistered();

    // Login.
    void wrongCodesKeepTheGateOpen();
    void emptyCodeAtLogin();
    void rightCodeOpensTheMainWindow();
    void closingTheLoginEndsTheProgram_data();
    void closingTheLoginEndsTheProgram();
    void earlierScrambledCodeLogsInAndBecomesAHash();
    void earlierScrambledCodeRefused_data();
    void earlierScrambledCodeRefused();
    void damagedOrForeignStoredValueDoesNotVerify_data();
    void damagedOrForeignStoredValueDoesNotVerify();

private:
    QString m_hash; // of kCode, made once: hashing is slow on purpose
};

void TestAccess::initTestCase()
{
    const std::optional<QString> hash = AccessCode::hash(kCode);
    QVERIFY(hash);
    m_hash = *hash;
}

// ---- The gate window ----

void TestAccess::design_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRectF>("twips");
    QTest::newRow("Label1") << "Label1"
                            << "Enter Access Code:" << QRectF(240, 240, 1695, 195);
    QTest::newRow("txtAccessCode") << "txtAccessCode"
                                   << "" << QRectF(240, 480, 2265, 330);
    QTest::newRow("txtConfirmAccessCode") << "txtConfirmAccessCode"
                                          << "" << QRectF(240, 1320, 2265, 330);
    QTest::newRow("cmdAccessCode") << "cmdAccessCode"
                                   << "OK" << QRectF(2760, 480, 1260, 360);
    QTest::newRow("Label2") << "Label2"
                            << "Retype to confirm:" << QRectF(240, 1080, 1575, 195);
    QTest::newRow("cmdAccess") << "cmdAccess"
                               << "Reset..." << QRectF(4200, 480, 780, 360);
}

void TestAccess::design()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRectF, twips);
    TestRig rig;
    StartUp start(rig);
    const AccessGate& gate = start.gate;
    QCOMPARE(gate.objectName(), QStringLiteral("frmAccess"));
    QCOMPARE(gate.windowTitle(), QStringLiteral(" Orvanta 1.0: User Verification"));

    auto* control = gate.findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(Twips::geometry(control), twips);
    const QRect pixels(Twips::toPixels(twips.left()), Twips::toPixels(twips.top()), Twips::toPixels(twips.width()),
                       Twips::toPixels(twips.height()));
    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->text(), text);
        // Grown to fit the platform's font, never cut off.
        QCOMPARE(label->pos(), pixels.topLeft());
        QCOMPARE(label->size(), label->sizeHint());
    } else {
        QCOMPARE(control->geometry(), pixels);
    }
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(button->text(), text);
        QCOMPARE(button->isDefault(), name == QLatin1String("cmdAccessCode"));
    }
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
        QCOMPARE(box->text(), text);
        QCOMPARE(box->echoMode(), QLineEdit::Password);
        QCOMPARE(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box), int('*'));
        QCOMPARE(box->maxLength(), 16);
    }

    // A tool window with a close box only, of a fixed size.
    const Qt::WindowFlags flags = gate.windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(gate.minimumSize(), gate.maximumSize());

    // Tab order: code box, confirmation box, OK, Reset...
    QList<QWidget*> order;
    QWidget* next = codeBox(gate);
    do {
        if (next->focusPolicy() != Qt::NoFocus)
            order.append(next);
        next = next->nextInFocusChain();
    } while (next != codeBox(gate) && order.size() < 10);
    QCOMPARE(order, (QList<QWidget*>{codeBox(gate), confirmBox(gate), okButton(gate), resetButton(gate)}));
    QCOMPARE(gate.focusWidget(), codeBox(gate));
}

void TestAccess::boxesTakeSixteenCharacters()
{
    TestRig rig;
    StartUp start(rig);
    for (QLineEdit* box : {codeBox(start.gate), confirmBox(start.gate)}) {
        QTest::keyClicks(box, QStringLiteral("abcdefghijklmnopq"));
        QCOMPARE(box->text(), QStringLiteral("abcdefghijklmnop"));
    }
}

void TestAccess::codeThatCannotBeReadIsNoFirstStart()
{
    TestRig rig;
    rig.put(kStartup, kUserId, m_hash);
    const QString before = rig.contents();
    rig.failWriteNumber(0);
    rig.writePlan.failReads = true;
    StartUp start(rig);
    rig.dialogs.answer(Answer::Ok);
    QVERIFY(!start.gate.load());
    QCOMPARE(rig.ender.calls, 1);
    // Told and ended, never asked to register a new code.
    QCOMPARE(rig.dialogs.boxes, (QList<Box>{{QStringLiteral("The disk refused this read.\n\nOrvanta ends now; "
                                                            "nothing was changed."),
                                             QStringLiteral("Orvanta"), Buttons::Ok, Icon::Critical}}));
    QVERIFY(!start.mainWindow);
    QCOMPARE(rig.contents(), before);
}

void TestAccess::loginLayoutCentredOnTheScreen()
{
    TestRig rig;
    rig.put(kStartup, kUserId, m_hash);
    StartUp start(rig);
    AccessGate& gate = start.gate;
    gate.load();
    QCOMPARE(rig.dialogs.boxes, QList<Box>());
    QCOMPARE(gate.windowTitle(), QStringLiteral(" Orvanta 1.0: User Verification"));
    QCOMPARE(gate.outerWidthTwips(), 5220);
    QCOMPARE(gate.outerHeightTwips(), 1425);
    QCOMPARE(gate.size(),
             QSize(Twips::toPixels(5220 - AccessGate::kFrameWidth), Twips::toPixels(1425 - AccessGate::kFrameHeight)));
    QVERIFY(!resetButton(gate)->isHidden());
    QVERIFY(resetButton(gate)->isEnabled());
    QVERIFY(!confirmBox(gate)->isEnabled());
    // One row: the confirmation row lies below the lower edge.
    const QLabel* label2 = gate.findChild<QLabel*>(QStringLiteral("Label2"));
    QVERIFY(label2->geometry().top() >= gate.height());

    // Centred by its first size: 5130 x 2010 inside its frame.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPointF expected((Twips::fromPixels(screen.width()) - 5220) / 2,
                           (Twips::fromPixels(screen.height()) - 2385) / 2);
    QCOMPARE(gate.pos(), QPoint(Twips::toPixels(expected.x()), Twips::toPixels(expected.y())));
    // Showing does not move it.
    gate.show();
    QCOMPARE(gate.pos(), QPoint(Twips::toPixels(expected.x()), Twips::toPixels(expected.y())));
}

void TestAccess::screenReadersHearEveryControlNamed_data()
{
    using Role = QAccessible::Role;
    QTest::addColumn<bool>("login"); // or the new-code layout of the first start
    QTest::addColumn<QList<AccessibleControl>>("controls");
    QTest::newRow("login") << true
                           << QList<AccessibleControl>{{Role::EditableText, "Enter Access Code:", "txtAccessCode"},
                                                       {Role::PushButton, "OK", "cmdAccessCode"},
                                                       {Role::PushButton, "Reset...", "cmdAccess"}};
    QTest::newRow("new code") << false
                              << QList<AccessibleControl>{
                                     {Role::EditableText, "Enter Access Code:", "txtAccessCode"},
                                     {Role::EditableText, "Retype to confirm:", "txtConfirmAccessCode"},
                                     {Role::PushButton, "OK", "cmdAccessCode"}};
}

void TestAccess::screenReadersHearEveryControlNamed()
{
    QFETCH(bool, login);
    QFETCH(QList<AccessibleControl>, controls);
    TestRig rig;
    QList<AccessibleControl> heard;
    if (login) {
        rig.put(kStartup, kUserId, m_hash);
        StartUp start(rig);
        QVERIFY(start.gate.load());
        start.gate.show();
        heard = focusableControls(&start.gate);
    } else {
        StartUp start(rig);
        rig.dialogs.answer(Answer::Yes).onWindow([&](QDialog& gate) {
            gate.show();
            heard = focusableControls(&gate);
            gate.close();
            return 0;
        });
        QVERIFY(!start.gate.load());
        QVERIFY(rig.dialogs.scriptDone());
    }
    QCOMPARE(heard, controls);
}

// The code boxes tell no character of the code, at the first start, the login and a re-check;
// that their events carry none either is seen over the accessibility bus, end to end.
void TestAccess::screenReadersHearNothingOfTheCode()
{
    const QString code = QStringLiteral("97532468"); // no character of it is in a caption
    QStringList heard;
    TestRig rig;
    {
        StartUp first(rig);
        rig.dialogs.answer(Answer::Yes).onWindow([&](QDialog& gate) {
            gate.show();
            QTest::keyClicks(codeBox(gate), code.left(7) + QLatin1Char('0'));
            QTest::keyClick(codeBox(gate), Qt::Key_Backspace);
            QTest::keyClicks(codeBox(gate), code.right(1));
            codeBox(gate)->setSelection(2, 3);
            QTest::keyClicks(confirmBox(gate), code);
            heard << heardFrom(codeBox(gate)) << heardFrom(confirmBox(gate));
            rig.dialogs.answer(Answer::Ok);
            QTest::mouseClick(okButton(gate), Qt::LeftButton);
            return 0;
        });
        QVERIFY(!first.gate.load());
        QCOMPARE(rig.dialogs.boxes.constLast(), kRegistered);
    }
    rig.reopen();
    rig.dialogs.clear();
    StartUp login(rig);
    QVERIFY(login.gate.load());
    login.gate.show();
    QTest::keyClicks(codeBox(login.gate), code);
    heard << heardFrom(codeBox(login.gate));
    QTest::keyClick(codeBox(login.gate), Qt::Key_Return);
    QVERIFY(login.mainWindow);
    AccessGate recheck(rig.services(), login.mainWindow.get());
    recheck.load();
    recheck.show();
    QTest::keyClicks(codeBox(recheck), code);
    heard << heardFrom(codeBox(recheck));

    for (const QString& text : std::as_const(heard)) {
        for (QChar c : code)
            QVERIFY2(!text.contains(c), qPrintable(text));
    }
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(codeBox(recheck));
    QCOMPARE(box->role(), QAccessible::EditableText);
    QVERIFY(box->state().passwordEdit);
    QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Enter Access Code:"));
    QCOMPARE(box->text(QAccessible::Value), QStringLiteral("********"));
    QCOMPARE(box->text(QAccessible::Description), QString());
    QCOMPARE(box->textInterface()->text(2, 5), QStringLiteral("***"));
    QCOMPARE(box->textInterface()->characterCount(), 8);
    QTest::mouseClick(okButton(recheck), Qt::LeftButton);
    QVERIFY(recheck.accepted());
}

// ---- First start ----

void TestAccess::firstStartDeclinedEndsWithNothingWritten()
{
    TestRig rig;
    StartUp start(rig);
    rig.dialogs.answer(Answer::No);
    QVERIFY(!start.gate.load());
    QCOMPARE(rig.ender.calls, 1);
    QCOMPARE(rig.dialogs.boxes, QList<Box>{kWelcome});
    QCOMPARE(rig.dialogs.windows, QStringList());
    QCOMPARE(start.gate.windowTitle(), QStringLiteral(" Orvanta: Enter New Access-Code"));
    QCOMPARE(start.gate.outerWidthTwips(), 4245);
    QVERIFY(!rig.fileExists());
}

void TestAccess::newCodeLayoutClosedEndsWithNothingWritten_data()
{
    QTest::addColumn<bool>("escape"); // or the close box
    QTest::newRow("Escape") << true;
    QTest::newRow("close box") << false;
}

void TestAccess::newCodeLayoutClosedEndsWithNothingWritten()
{
    QFETCH(bool, escape);
    TestRig rig;
    StartUp start(rig);
    rig.dialogs.answer(Answer::Yes).onWindow([&](QDialog& gate) {
        [&] {
            QCOMPARE(&gate, &start.gate);
            QCOMPARE(start.gate.outerWidthTwips(), 4245);
            QCOMPARE(start.gate.outerHeightTwips(), 2250);
            QCOMPARE(gate.size(), QSize(Twips::toPixels(4245 - AccessGate::kFrameWidth),
                                        Twips::toPixels(2250 - AccessGate::kFrameHeight)));
            QVERIFY(resetButton(gate)->isHidden());
            QVERIFY(confirmBox(gate)->isEnabled());
            // Both rows inside, Reset... would lie beyond the right edge.
            QVERIFY(confirmBox(gate)->geometry().bottom() < gate.height());
            QVERIFY(okButton(gate)->geometry().right() < gate.width());
            QVERIFY(resetButton(gate)->geometry().left() >= gate.width());
        }();
        QTest::keyClicks(codeBox(gate), kCode);
        QTest::keyClicks(confirmBox(gate), kCode);
        if (escape)
            QTest::keyClick(confirmBox(gate), Qt::Key_Escape);
        else
            gate.close();
        return 0;
    });
    QVERIFY(!start.gate.load());
    QCOMPARE(rig.ender.calls, 1);
    QCOMPARE(rig.dialogs.boxes, QList<Box>{kWelcome});
    QCOMPARE(rig.dialogs.windows, QStringList{QStringLiteral("frmAccess")});
    QVERIFY(rig.dialogs.scriptDone());
    QCOMPARE(codeBox(start.gate)->text(), QString());
    QCOMPARE(confirmBox(start.gate)->text(), QString());
    QVERIFY(!rig.fileExists());
}

void TestAccess::newCodeRefused_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QList<Box>>("boxes");
    QTest::addColumn<int>("selectedFrom"); // one character selected from here, or -1
    QTest::newRow("empty") << ""
                           << "" << QList<Box>{kInvalid} << -1;
    QTest::newRow("only the confirmation typed") << "" << kCode << QList<Box>{kInvalid} << -1;
    QTest::newRow("boxes differ") << kCode << "Secret13" << QList<Box>{kInvalid} << -1;
    QTest::newRow("boxes differ in case") << kCode << "secret12" << QList<Box>{kInvalid} << -1;
    QTest::newRow("7 characters") << "Secret1"
                                  << "Secret1" << QList<Box>{kLengthRule, kCodeError} << -1;
    QTest::newRow("blank inside") << "Secret 12"
                                  << "Secret 12" << QList<Box>{kBlankRule, kCodeError} << -1;
    QTest::newRow("blanks only") << "        "
                                 << "        " << QList<Box>{kBlankRule, kCodeError} << -1;
    QTest::newRow("beyond ASCII") << "Secrét12"
                                  << "Secrét12" << QList<Box>() << 4;
    QTest::newRow("beyond ASCII twice, first selected") << "Sécrét12"
                                                        << "Sécrét12" << QList<Box>() << 1;
    QTest::newRow("beyond ASCII and short") << "Sé"
                                            << "Sé" << QList<Box>() << 1;
}

void TestAccess::newCodeRefused()
{
    QFETCH(QString, code);
    QFETCH(QString, confirmation);
    QFETCH(QList<Box>, boxes);
    QFETCH(int, selectedFrom);
    TestRig rig;
    StartUp start(rig);
    rig.dialogs.answer(Answer::Yes);
    rig.dialogs.onWindow([&](QDialog& gate) {
        gate.show();
        codeBox(gate)->setText(code);
        confirmBox(gate)->setText(confirmation);
        QTest::keyClick(confirmBox(gate), Qt::Key_Tab); // away from the code box
        for (qsizetype i = 0; i < boxes.size(); ++i)
            rig.dialogs.answer(Answer::Ok);
        QTest::mouseClick(okButton(gate), Qt::LeftButton);
        [&] {
            QCOMPARE(rig.dialogs.boxes.mid(1), boxes);
            QVERIFY(gate.isVisible());
            QCOMPARE(codeBox(gate)->text(), code);
            if (selectedFrom >= 0) {
                QCOMPARE(gate.focusWidget(), codeBox(gate));
                QCOMPARE(codeBox(gate)->selectionStart(), selectedFrom);
                QCOMPARE(codeBox(gate)->selectionLength(), 1);
            } else if (boxes.first() == kInvalid) {
                QCOMPARE(gate.focusWidget(), codeBox(gate));
            }
            QVERIFY(!rig.fileExists());
        }();
        QTest::keyClick(&gate, Qt::Key_Escape);
        return 0;
    });
    QVERIFY(!start.gate.load());
    QCOMPARE(rig.ender.calls, 1);
    QVERIFY(rig.dialogs.scriptDone());
    QVERIFY(!rig.fileExists());
}

void TestAccess::accessCodeApproved_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QList<Box>>("boxes"); // none: approved
    QTest::newRow("7") << QString(7, QLatin1Char('a')) << QList<Box>{kLengthRule};
    QTest::newRow("8") << QString(8, QLatin1Char('a')) << QList<Box>();
    QTest::newRow("32") << QString(32, QLatin1Char('a')) << QList<Box>();
    QTest::newRow("33") << QString(33, QLatin1Char('a')) << QList<Box>{kLengthRule};
    QTest::newRow("blank first") << QStringLiteral(" abcdefgh") << QList<Box>{kBlankRule};
    QTest::newRow("short with a blank: length first") << QStringLiteral("ab cd") << QList<Box>{kLengthRule};
    QTest::newRow("a tab is no blank") << QStringLiteral("abcd\tefgh") << QList<Box>();
}

void TestAccess::accessCodeApproved()
{
    QFETCH(QString, code);
    QFETCH(QList<Box>, boxes);
    TestRig rig;
    StartUp start(rig);
    for (qsizetype i = 0; i < boxes.size(); ++i)
        rig.dialogs.answer(Answer::Ok);
    QCOMPARE(start.gate.accessCodeApproved(code), boxes.isEmpty());
    QCOMPARE(rig.dialogs.boxes, boxes);
}

void TestAccess::newCodeRegistered_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("8 characters") << kCode;
    QTest::newRow("16 characters, as many as the box takes") << QStringLiteral("Abcdefgh!12345~Z");
}

void TestAccess::newCodeRegistered()
{
    QFETCH(QString, code);
    TestRig rig;
    {
        StartUp start(rig);
        rig.dialogs.answer(Answer::Yes).onWindow([&](QDialog& gate) {
            QTest::keyClicks(codeBox(gate), code);
            QTest::keyClicks(confirmBox(gate), code);
            rig.dialogs.answer(Answer::Ok);
            QTest::mouseClick(okButton(gate), Qt::LeftButton);
            return 0;
        });
        QVERIFY(!start.gate.load());
        QCOMPARE(rig.ender.calls, 1);
        QCOMPARE(rig.dialogs.boxes, (QList<Box>{kWelcome, kRegistered}));
        QVERIFY(rig.dialogs.scriptDone());
        QCOMPARE(codeBox(start.gate)->text(), QString());
        QCOMPARE(confirmBox(start.gate)->text(), QString());
        QVERIFY(!start.mainWindow);
    }
    const QString stored = rig.onDisk(kStartup, kUserId);
    QVERIFY2(stored.startsWith(QLatin1String("$argon2id$")), qPrintable(stored));
    QVERIFY(AccessCode::verifyHash(stored, code));
    QCOMPARE(rig.onDisk(kStartup, QStringLiteral("Signature")), QStringLiteral("SettingsSaved"));
    for (const char* cabinet : {"Cabinet0", "Cabinet1", "Cabinet2"})
        QCOMPARE(rig.onDisk(QLatin1String(cabinet), QStringLiteral("Temp")), QString());
    QVERIFY(!rig.fileBytes().contains(code.toUtf8()));
    QVERIFY(!rig.fileBytes().contains(AccessCode::scramble(code).toUtf8()));

    // The next start shows the login layout, and the same code opens the main window.
    rig.reopen();
    rig.dialogs.clear();
    StartUp next(rig);
    next.gate.load();
    QCOMPARE(next.gate.outerHeightTwips(), 1425);
    next.gate.show();
    QTest::keyClicks(codeBox(next.gate), code);
    QTest::mouseClick(okButton(next.gate), Qt::LeftButton);
    QCOMPARE(rig.dialogs.boxes, QList<Box>());
    QVERIFY(next.mainWindow);
    QVERIFY(next.mainWindow->isVisible());
}

void TestAccess::newCodeThatCannotBeStoredIsToldNotRegistered()
{
    TestRig rig;
    // Nobody, root included, can make a folder under a regular file.
    const QString blocker = rig.dir.filePath("data");
    QFile(blocker).open(QIODevice::WriteOnly);
    rig.store = std::make_unique<SettingsStore>(blocker + "/Orvanta1_0.db");
    StartUp start(rig);
    rig.dialogs.answer(Answer::Yes).onWindow([&](QDialog& gate) {
        QTest::keyClicks(codeBox(gate), kCode);
        QTest::keyClicks(confirmBox(gate), kCode);
        rig.dialogs.answer(Answer::Ok);
        QTest::mouseClick(okButton(gate), Qt::LeftButton);
        [&] {
            QCOMPARE(rig.dialogs.boxes.size(), 2);
            QVERIFY2(rig.dialogs.boxes[1].text.startsWith("Orvanta could not store this change in its data file\n" +
                                                          blocker + "/Orvanta1_0.db\n\nThe folder could not be made: "),
                     qPrintable(rig.dialogs.boxes[1].text));
            QCOMPARE(rig.dialogs.boxes[1].title, QStringLiteral("Orvanta"));
            QCOMPARE(codeBox(gate)->text(), kCode); // the gate stays, for another try
        }();
        QTest::keyClick(&gate, Qt::Key_Escape);
        return 0;
    });
    QVERIFY(!start.gate.load());
    QVERIFY(rig.dialogs.scriptDone());
    QVERIFY(!rig.dialogs.boxes.contains(kRegistered));
    QCOMPARE(rig.ender.calls, 1);
}

// ---- Login ----

void TestAccess::wrongCodesKeepTheGateOpen()
{
    TestRig rig;
    rig.put(kStartup, kUserId, m_hash);
    const QString before = rig.contents();
    StartUp start(rig);
    AccessGate& gate = start.gate;
    gate.load();
    gate.show();
    const QStringList attempts = {QStringLiteral("secret12"), QStringLiteral("Secret1"), QStringLiteral("Secret123"),
                                  QStringLiteral("Secret12 "), QStringLiteral("Secret12Secret12")};
    for (const QString& attempt : attempts) {
        rig.dialogs.clear();
        rig.dialogs.answer(Answer::Ok);
        codeBox(gate)->setFocus();
        QTest::keyClicks(codeBox(gate), attempt); // replaces the selected wrong code
        QCOMPARE(codeBox(gate)->text(), attempt);
        QTest::mouseClick(okButton(gate), Qt::LeftButton);
        QCOMPARE(rig.dialogs.boxes, QList<Box>{kWrongCode});
        QVERIFY(gate.isVisible());
        QCOMPARE(gate.focusWidget(), codeBox(gate));
        QCOMPARE(codeBox(gate)->selectionStart(), 0);
        QCOMPARE(codeBox(gate)->selectionLength(), attempt.size());
        // The main window built while the code was checked is gone.
        QVERIFY(!start.built.isEmpty() && start.built.constLast().isNull());
    }
    QCOMPARE(start.built.size(), attempts.size());
    QVERIFY(!start.mainWindow);
    QCOMPARE(rig.contents(), before);
}

void TestAccess::emptyCodeAtLogin()
{
    TestRig rig;
    rig.put(kStartup, kUserId, m_hash);
    StartUp start(rig);
    start.gate.load();
    start.gate.show();
    okButton(start.gate)->setFocus();
    rig.dialogs.answer(Answer::Ok);
    QTest::mouseClick(okButton(start.gate), Qt::LeftButton);
    QCOMPARE(rig.dialogs.boxes, QList<Box>{kInvalid});
    QCOMPARE(start.gate.focusWidget(), codeBox(start.gate));
    QVERIFY(start.gate.isVisible());
}

void TestAccess::rightCodeOpensTheMainWindow()
{
    TestRig rig;
    rig.put(kStartup, kUserId, m_hash);
    rig.put(QStringLiteral("CabinetNames"), QStringLiteral("Cabinet1Name"), QStringLiteral("Work"));
    StartUp start(rig);
    start.gate.load();
    start.gate.show();
    QTest::keyClicks(codeBox(start.gate), kCode);
    QTest::keyClick(codeBox(start.gate), Qt::Key_Return); // the default button
    QCOMPARE(rig.dialogs.boxes, QList<Box>());
    QVERIFY(start.mainWindow);
    // The one built while the code was checked.
    QCOMPARE(start.built, QList<QPointer<MainWindow>>{start.mainWindow.get()});
    QVERIFY(start.gateOpenWhileLoading);
    QVERIFY(!start.gate.isVisible());
    QVERIFY(start.mainWindow->isVisible());
    QCOMPARE(start.mainWindow->outerHeightTwips(), MainWindow::kCollapsedHeight); // its load step ran
    QCOMPARE(start.mainWindow->findChild<QComboBox*>(QStringLiteral("cmbCabinets"))->currentText(),
             QStringLiteral("Cabinet1: Work"));
    QCOMPARE(codeBox(start.gate)->text(), QString());
}

void TestAccess::closingTheLoginEndsTheProgram_data()
{
    QTest::addColumn<bool>("escape"); // or the close box
    QTest::newRow("Escape in the code box") << true;
    QTest::newRow("close box") << false;
}

void TestAccess::closingTheLoginEndsTheProgram()
{
    QFETCH(bool, escape);
    TestRig rig;
    rig.put(kStartup, kUserId, m_hash);
    const QString before = rig.contents();
    StartUp start(rig);
    start.gate.load();
    start.gate.show();
    QTest::keyClicks(codeBox(start.gate), QStringLiteral("Secr"));
    if (escape)
        QTest::keyClick(codeBox(start.gate), Qt::Key_Escape);
    else
        start.gate.close();
    QCOMPARE(rig.ender.calls, 1);
    QCOMPARE(rig.dialogs.boxes, QList<Box>());
    QCOMPARE(codeBox(start.gate)->text(), QString());
    QVERIFY(!start.mainWindow);
    QCOMPARE(rig.contents(), before);
}

void TestAccess::earlierScrambledCodeLogsInAndBecomesAHash()
{
    TestRig rig;
    rig.put(kStartup, kUserId, AccessCode::scramble(kCode));
    rig.reopen(); // read back from the file, upper-half characters and all
    QCOMPARE(storedText(*rig.store, kStartup, kUserId), AccessCode::scramble(kCode));
    StartUp start(rig);
    start.gate.load();
    QCOMPARE(start.gate.outerHeightTwips(), 1425);
    start.gate.show();
    QTest::keyClicks(codeBox(start.gate), kCode);
    QTest::mouseClick(okButton(start.gate), Qt::LeftButton);
    QCOMPARE(rig.dialogs.boxes, QList<Box>());
    QVERIFY(start.mainWindow && start.mainWindow->isVisible());

    const QString stored = rig.onDisk(kStartup, kUserId);
    QVERIFY2(stored.startsWith(QLatin1String("$argon2id$")), qPrintable(stored));
    QVERIFY(AccessCode::verifyHash(stored, kCode));
    QVERIFY(!rig.fileBytes().contains(AccessCode::scramble(kCode).toUtf8()));
}

void TestAccess::earlierScrambledCodeRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<Box>>("boxes");
    QTest::newRow("one letter in another case") << "secret12" << QList<Box>{kWrongCode};
    QTest::newRow("one more character") << "Secret123" << QList<Box>{kWrongCode};
    QTest::newRow("decoding leaves the range") << "Secretz2" << QList<Box>{kCannotDecrypt, kWrongCode};
}

void TestAccess::earlierScrambledCodeRefused()
{
    QFETCH(QString, typed);
    QFETCH(QList<Box>, boxes);
    TestRig rig;
    rig.put(kStartup, kUserId, AccessCode::scramble(kCode));
    const QString before = rig.contents();
    StartUp start(rig);
    start.gate.load();
    start.gate.show();
    QTest::keyClicks(codeBox(start.gate), typed);
    for (qsizetype i = 0; i < boxes.size(); ++i)
        rig.dialogs.answer(Answer::Ok);
    QTest::mouseClick(okButton(start.gate), Qt::LeftButton);
    QCOMPARE(rig.dialogs.boxes, boxes);
    QVERIFY(start.gate.isVisible());
    QCOMPARE(codeBox(start.gate)->selectionLength(), typed.size());
    QVERIFY(!start.mainWindow);
    QCOMPARE(rig.contents(), before);
}

void TestAccess::damagedOrForeignStoredValueDoesNotVerify_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<Box>>("boxes");
    const std::optional<QString> otherHash = AccessCode::hash(QStringLiteral("Another1"));
    QTest::newRow("hash of another code") << *otherHash << QList<Box>{kWrongCode};
    QTest::newRow("cut-off hash") << m_hash.left(m_hash.size() - 10) << QList<Box>{kWrongCode};
    QTest::newRow("hash with a foreign algorithm name")
        << QStringLiteral("$argon2x$v=19$m=65536,t=2,p=1$abc$def") << QList<Box>{kWrongCode};
    QString costly = m_hash;
    costly.replace(QStringLiteral("$m=65536,t=2,"), QStringLiteral("$m=65536,t=4000000000,"));
    QVERIFY(costly != m_hash);
    QTest::newRow("hash of the right code asking for endless work") << costly << QList<Box>{kWrongCode};
    QTest::newRow("foreign text") << QStringLiteral("not a code at all") << QList<Box>{kCannotDecrypt, kWrongCode};
    QTest::newRow("beyond the code page")
        << QStringLiteral("密码密码密码密码") << QList<Box>{kCannotDecrypt, kWrongCode};
}

void TestAccess::damagedOrForeignStoredValueDoesNotVerify()
{
    QFETCH(QString, stored);
    QFETCH(QList<Box>, boxes);
    TestRig rig;
    rig.put(kStartup, kUserId, stored);
    StartUp start(rig);
    start.gate.load();
    start.gate.show();
    QTest::keyClicks(codeBox(start.gate), kCode);
    for (qsizetype i = 0; i < boxes.size(); ++i)
        rig.dialogs.answer(Answer::Ok);
    QTest::mouseClick(okButton(start.gate), Qt::LeftButton);
    QCOMPARE(rig.dialogs.boxes, boxes);
    QVERIFY(start.gate.isVisible());
    QVERIFY(!start.mainWindow);
    QCOMPARE(rig.onDisk(kStartup, kUserId), stored);
}

ORVANTA_TEST_MAIN(TestAccess)
#include "tst_access.moc"
