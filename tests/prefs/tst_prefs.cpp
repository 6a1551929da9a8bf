// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleTree.h"
#include "MainWindowFixture.h"
#include "PickerWait.h"
#include "TestMain.h"

#include "browser/MainWindow.h"
#include "exchange/BackupExport.h"
#include "picker/FolderList.h"
#include "picker/FolderPicker.h"
#include "prefs/BackupCommands.h"
#include "prefs/SettingsWindow.h"
#include "ui/Twips.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <csignal>

using Answer = Dialogs::Answer;
using Box = ScriptedDialogs::Box;
using Buttons = Dialogs::Buttons;
using Icon = Dialogs::Icon;

namespace {

// Qt Test cases for the settings window, the preference check items on the main window's menu, and
// the personal-settings backup. Most cases build a Desk, a loaded main window at a known place.
// Before the code under test runs, they queue answers to message boxes and scripts for modal
// windows on the rig's scripted dialogs. Afterwards they compare the boxes that were shown, the
// values the rig holds on disk, the launcher's recorded starts and the files written. Message
// boxes that several cases expect are kept once as the constants here, so every comparison uses
// the same text, title, buttons and icon.
const QString kCrLf = QStringLiteral("\r\n");
// Built from two pieces joined by two CR LF pairs, so the expected text keeps the blank line
// between them.
const Box kBackupQuestion{QStringLiteral("Save your personal settings as Quelms1_0Bkp.reg?") + kCrLf + kCrLf +
                              QStringLiteral("(This will overwrite any existing backup file!)"),
                          QStringLiteral(" Save Personal Information Backup."), Buttons::YesNo, Icon::Exclamation};
const Box kExportError{QStringLiteral("An error occured while trying to export Orvanta registry settings."),
                       QStringLiteral("Registry Export Error "), Buttons::Ok, Icon::Exclamation};
const Box kNoBackupFolder{QStringLiteral("Orvanta did not find any default data-backup location. Would you like to "
                                         "choose a new Backup-Folder now (recommended)?"),
                          QStringLiteral("Backup Folder Information Not Found."), Buttons::YesNo, Icon::Question};
const Box kCannotContinue{QStringLiteral("Orvanta cannot continue until you select a Data Backup-Folder.") + kCrLf +
                              QStringLiteral("To select the Default Data Backup Folder, choose ''Set Backup "
                                             "Location'' from the Settings menu."),
                          QStringLiteral("Orvanta 1.0"), Buttons::Ok, Icon::Information};
const Box kValidity{QStringLiteral("If you cannot see the Default Backup Folder - appearing minimized in the Windows "
                                   "taskbar, then it indicates that your Backup Folder path is invalid.") +
                        kCrLf + kCrLf +
                        QStringLiteral("(To check the validity of your Backup Folder, you can always choose ''Set "
                                       "Backup Location...'' from the Settings menu)."),
                    QStringLiteral("Orvanta 1.0 - Backup Folder Validity Check"), Buttons::Ok, Icon::Exclamation};

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// non-empty expectation instead of failing here.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The loaded main window at its full height, at a known place.
struct Desk : MainWindowFixture {
    // Opens the main window and moves it to the origin, so position checks start from a fixed
    // point; cases that need another place move it again.
    Desk()
    {
        open();
        form->move(0, 0);
    }
    // Scripts the settings window while it is shown.
    void onSettings(std::function<void(SettingsWindow&)> script)
    {
        // The handler runs when the next modal window is shown. It shows the dialog so it can take
        // clicks, runs the script, then hands back the dialog's result as the outcome of that
        // window.
        rig.dialogs.onWindow([script](QDialog& dialog) {
            dialog.show();
            // Only valid when the next scripted window is the settings window; any other dialog
            // would be cast to the wrong type.
            script(static_cast<SettingsWindow&>(dialog));
            return dialog.result();
        });
    }
    // Clicking the main window's settings button is what opens the settings window as a modal
    // window, so a script must be queued with onSettings first.
    void openSettings() { QTest::mouseClick(form->findChild<QPushButton*>("cmdSettings"), Qt::LeftButton); }
    // Builds a fresh command object on each call over the same services and main window, so backup
    // steps can be driven without going through the menu.
    BackupCommands backup() { return BackupCommands(rig.services(), form.get()); }
};

// Finds a child by object name and type; returns null when none matches, so callers that might
// miss must check the result.
template <typename T> T* control(QWidget& window, const char* name)
{
    return window.findChild<T*>(QLatin1String(name));
}

} // namespace

// Test class whose private slots Qt Test runs in order, each case with a _data partner feeding it
// one row at a time.
class TestPrefs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The settings window and the preferences
    void design_data();
    void design();
    void focusOrderAndOpeningFocus();
    void screenReadersHearEveryControlNamed();
    void preferencesAsEachReaderTakesThem_data();
    void preferencesAsEachReaderTakesThem();
    void closeStoresTheBoxesAndThePosition_data();
    void closeStoresTheBoxesAndThePosition();
    void escapeAndTheCloseBoxStoreNothing_data();
    void escapeAndTheCloseBoxStoreNothing();
    void captionsFlipTheirBoxes();
    void menuCheckItemsStoreAtOnce();
    void actionButtonsRunTheirOperations_data();
    void actionButtonsRunTheirOperations();

    // Backup
    void exportIsTheRegistryEditorsFormat();
    void backupNowWritesTheFile();
    void backupNowDeclined();
    void failedExportIsToldAndKeepsTheEarlierBackup_data();
    void failedExportIsToldAndKeepsTheEarlierBackup();
    void openBackupFolder();
    void startUpCheck_data();
    void startUpCheck();
    void backupIsOfferedOnExitWhenAskedFor_data();
    void backupIsOfferedOnExitWhenAskedFor();
};

// ---- The settings window ----

void TestPrefs::design_data()
{
    // Each row gives a control's object name, its expected text and its expected geometry in
    // twips.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRectF>("twips");
    QTest::newRow("Label4") << "Label4"
                            << "General:" << QRectF(720, 240, 735, 195);
    QTest::newRow("cmdChangeAccessCode") << "cmdChangeAccessCode"
                                         << "&Change Access Code..." << QRectF(1080, 600, 2175, 465);
    QTest::newRow("cmdDeleteAll") << "cmdDeleteAll"
                                  << "Delete All Information..." << QRectF(1080, 1185, 2175, 465);
    QTest::newRow("chkSaveWinPosOnExit") << "chkSaveWinPosOnExit"
                                         << "" << QRectF(1080, 1800, 225, 244);
    QTest::newRow("lblSaveWinPosOnExit") << "lblSaveWinPosOnExit"
                                         << "Save Application Window Position on Exit" << QRectF(1425, 1830, 2370, 525);
    QTest::newRow("Label1") << "Label1"
                            << "User-Information Backup:" << QRectF(5400, 240, 2175, 195);
    QTest::newRow("cmdBackupNow") << "cmdBackupNow"
                                  << "Backup Now..." << QRectF(5760, 600, 2175, 465);
    QTest::newRow("cmdOpenBackupFolder") << "cmdOpenBackupFolder"
                                         << "Open Backup Folder" << QRectF(5760, 1185, 2175, 495);
    QTest::newRow("cmdDefaultRegBackupLoc") << "cmdDefaultRegBackupLoc"
                                            << "Set Backup Location..." << QRectF(5760, 1800, 2175, 495);
    QTest::newRow("chkAutoBackupOnExit") << "chkAutoBackupOnExit"
                                         << "" << QRectF(5760, 2400, 225, 244);
    QTest::newRow("lblBackupOnExit") << "lblBackupOnExit"
                                     << "Confirm Backup on Exit" << QRectF(6105, 2430, 1995, 195);
    // Line1 and Label2 have no text; Label2 is the black band along the bottom that the design
    // check tests by its background colour.
    QTest::newRow("Line1") << "Line1"
                           << "" << QRectF(0, 2880, 9340, 15);
    QTest::newRow("Label2") << "Label2"
                            << "" << QRectF(0, 2880, 9315, 975);
    QTest::newRow("cmdClose") << "cmdClose"
                              << "Close" << QRectF(3480, 3120, 2295, 495);
}

void TestPrefs::design()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRectF, twips);
    Desk desk;
    // The main window is moved away from the origin so the check that both windows share a
    // top-left corner means something.
    desk.form->move(120, 45);
    SettingsWindow window(desk.rig.services(), desk.form.get());
    QCOMPARE(window.objectName(), QStringLiteral("frmSettings"));
    QCOMPARE(window.windowTitle(), QStringLiteral(" Settings"));
    QCOMPARE(window.pos(), desk.form->pos()); // the two share their top-left corner
    // The fixed outer size is given in twips and turned into pixels by the same helper the window
    // uses, so the check holds at any pixel scale.
    QCOMPARE(window.size(), QSize(Twips::toPixels(9420), Twips::toPixels(3870)));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    const Qt::WindowFlags flags = window.windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint) && !flags.testFlag(Qt::WindowMaximizeButtonHint));

    QWidget* widget = control<QWidget>(window, qPrintable(name));
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(Twips::geometry(widget), twips);
    // Captioned labels must be bold 8.25 point white text; a label with no text is only checked
    // for its black background.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        QCOMPARE(label->text(), text);
        if (!text.isEmpty()) {
            QVERIFY(label->font().bold());
            QCOMPARE(label->font().pointSizeF(), 8.25);
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
        } else {
            QCOMPARE(label->palette().color(QPalette::Window), QColor(Qt::black)); // the band along the bottom
        }
    }
    if (auto* button = qobject_cast<QPushButton*>(widget))
        QCOMPARE(button->text(), text);
    // Check boxes carry no text and must allow the third, grayed state, which a stored "2"
    // selects.
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        QCOMPARE(box->text(), QString()); // the label beside it is its caption
        QVERIFY(box->isTristate());
    }
}

void TestPrefs::focusOrderAndOpeningFocus()
{
    Desk desk;
    QStringList order;
    QString opening;
    desk.onSettings([&](SettingsWindow& window) {
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        opening = window.focusWidget() ? window.focusWidget()->objectName() : QString();
        // The walk starts from the control expected to hold the opening focus and gathers only
        // widgets that take focus from Tab.
        QWidget* first = control<QWidget>(window, "cmdDeleteAll");
        QWidget* widget = first;
        do {
            if (widget->focusPolicy() & Qt::TabFocus)
                order.append(widget->objectName());
            widget = widget->nextInFocusChain();
        } while (widget != first && order.size() < 20);
        // Rejecting closes the modal window so openSettings returns and the recorded results can
        // be compared.
        window.reject();
    });
    desk.openSettings();
    // Exactly one modal window must have been opened, and it must be the settings window.
    QCOMPARE(desk.rig.dialogs.windows, QStringList{"frmSettings"});
    QCOMPARE(opening, QStringLiteral("cmdDeleteAll"));
    QCOMPARE(order, (QStringList{"cmdDeleteAll", "cmdChangeAccessCode", "cmdBackupNow", "chkAutoBackupOnExit",
                                 "chkSaveWinPosOnExit", "cmdOpenBackupFolder", "cmdDefaultRegBackupLoc", "cmdClose"}));
}

void TestPrefs::screenReadersHearEveryControlNamed()
{
    using Role = QAccessible::Role;
    Desk desk;
    SettingsWindow window(desk.rig.services(), desk.form.get());
    window.show();
    // The check boxes have no text of their own: the captions beside them name them.
    const QList<AccessibleControl> named{
        {Role::PushButton, "Change Access Code...", "cmdChangeAccessCode"},
        {Role::PushButton, "Delete All Information...", "cmdDeleteAll"},
        {Role::CheckBox, "Save Application Window Position on Exit", "chkSaveWinPosOnExit"},
        {Role::PushButton, "Backup Now...", "cmdBackupNow"},
        {Role::PushButton, "Open Backup Folder", "cmdOpenBackupFolder"},
        {Role::PushButton, "Set Backup Location...", "cmdDefaultRegBackupLoc"},
        {Role::CheckBox, "Confirm Backup on Exit", "chkAutoBackupOnExit"},
        {Role::PushButton, "Close", "cmdClose"}};
    // Each focusable control must report its role, the name a screen reader speaks and its object
    // name, in this order.
    QCOMPARE(focusableControls(&window), named);
}

void TestPrefs::preferencesAsEachReaderTakesThem_data()
{
    // The same stored text goes into both preferences, so one row shows how the menu and the
    // window each read it.
    QTest::addColumn<QString>("stored"); // both preferences; "<missing>" for no key
    QTest::addColumn<bool>("confirmMenu");
    QTest::addColumn<bool>("saveMenu");
    QTest::addColumn<int>("confirmBox"); // Qt::CheckState
    QTest::addColumn<int>("saveBox");
    QTest::newRow("missing") << "<missing>" << true << false << int(Qt::Checked) << int(Qt::Unchecked);
    QTest::newRow("0") << "0" << false << false << int(Qt::Unchecked) << int(Qt::Unchecked);
    QTest::newRow("1") << "1" << true << true << int(Qt::Checked) << int(Qt::Checked);
    // "2" checks both menu items but leaves both boxes in the grayed state, so the menu and the
    // window read the same value differently.
    QTest::newRow("2 is grayed") << "2" << true << true << int(Qt::PartiallyChecked) << int(Qt::PartiallyChecked);
    // A negative or overlong number still checks the menu items but leaves the boxes clear.
    QTest::newRow("-1 checks the menu, leaves the box clear")
        << "-1" << true << true << int(Qt::Unchecked) << int(Qt::Unchecked);
    QTest::newRow("beyond a whole number's range checks the menu, leaves the box clear")
        << "99999999999" << true << true << int(Qt::Unchecked) << int(Qt::Unchecked);
    // Text that is not wholly a number, including an empty string, clears both the menu items and
    // the boxes.
    QTest::newRow("no number leaves both clear") << "abc" << false << false << int(Qt::Unchecked) << int(Qt::Unchecked);
    QTest::newRow("an empty text is no number") << "" << false << false << int(Qt::Unchecked) << int(Qt::Unchecked);
    QTest::newRow("a number with letters is none")
        << "1abc" << false << false << int(Qt::Unchecked) << int(Qt::Unchecked);
}

void TestPrefs::preferencesAsEachReaderTakesThem()
{
    QFETCH(QString, stored);
    QFETCH(bool, confirmMenu);
    QFETCH(bool, saveMenu);
    QFETCH(int, confirmBox);
    QFETCH(int, saveBox);
    TestRig rig;
    // With "<missing>" no key is written, so the defaults apply: confirm on and save off.
    if (stored != "<missing>") {
        rig.put("Startup", "PromptBackupOnExit", stored);
        rig.put("Startup", "SaveWinPosOnExit", stored);
    }
    MainWindow form(rig.services());
    form.load();
    QCOMPARE(form.findChild<QAction*>("mnuConfirmBackupOnExit")->isChecked(), confirmMenu);
    QCOMPARE(form.findChild<QAction*>("mnuSaveWinPosOnExit")->isChecked(), saveMenu);
    SettingsWindow window(rig.services(), &form);
    QCOMPARE(int(control<QCheckBox>(window, "chkAutoBackupOnExit")->checkState()), confirmBox);
    QCOMPARE(int(control<QCheckBox>(window, "chkSaveWinPosOnExit")->checkState()), saveBox);
}

void TestPrefs::closeStoresTheBoxesAndThePosition_data()
{
    QTest::addColumn<QString>("stored"); // both preferences before
    QTest::addColumn<int>("confirmClicks");
    QTest::addColumn<int>("saveClicks");
    QTest::addColumn<QString>("confirmAfter"); // "<missing>" for no key
    QTest::addColumn<QString>("saveAfter");
    QTest::addColumn<bool>("centred");
    // Worked case "both flipped": nothing stored, so confirm starts checked and save clear. One
    // click each gives confirm "0" and save "1". Because save is now on, the present position is
    // written instead of a centred one.
    QTest::newRow("as they were") << "<missing>" << 0 << 0 << "1"
                                  << "0" << true;
    QTest::newRow("both flipped") << "<missing>" << 1 << 1 << "0"
                                  << "1" << false;
    QTest::newRow("both flipped twice") << "1" << 2 << 2 << "1"
                                        << "1" << false;
    // With "2" stored and no clicks, the grayed confirm box is written back as "2", while the
    // grayed save box is written as "0", so the position is centred.
    QTest::newRow("grayed: confirm untouched, save written 0") << "2" << 0 << 0 << "2"
                                                               << "0" << true;
    QTest::newRow("grayed, clicked: checked") << "2" << 1 << 1 << "1"
                                              << "1" << false;
}

void TestPrefs::closeStoresTheBoxesAndThePosition()
{
    QFETCH(QString, stored);
    QFETCH(int, confirmClicks);
    QFETCH(int, saveClicks);
    QFETCH(QString, confirmAfter);
    QFETCH(QString, saveAfter);
    QFETCH(bool, centred);
    Desk desk;
    if (stored != "<missing>") {
        desk.rig.put("Startup", "PromptBackupOnExit", stored);
        desk.rig.put("Startup", "SaveWinPosOnExit", stored);
    }
    // Moved to 60,30, the position is stored multiplied by 15 as 900 and 450, which the uncentred
    // branch expects.
    desk.form->move(60, 30);
    desk.onSettings([&](SettingsWindow& window) {
        for (int i = 0; i < confirmClicks; ++i)
            QTest::mouseClick(control<QCheckBox>(window, "chkAutoBackupOnExit"), Qt::LeftButton);
        for (int i = 0; i < saveClicks; ++i)
            QTest::mouseClick(control<QCheckBox>(window, "chkSaveWinPosOnExit"), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(window, "cmdClose"), Qt::LeftButton);
    });
    desk.openSettings();
    // Every queued answer and window script must have been used.
    QVERIFY(desk.rig.dialogs.scriptDone());
    QCOMPARE(desk.rig.onDisk("Startup", "PromptBackupOnExit"), confirmAfter);
    QCOMPARE(desk.rig.onDisk("Startup", "SaveWinPosOnExit"), saveAfter);
    // The check marks follow.
    QCOMPARE(desk.item("mnuConfirmBackupOnExit")->isChecked(), confirmAfter != "0");
    QCOMPARE(desk.item("mnuSaveWinPosOnExit")->isChecked(), saveAfter != "0");
    const QRect frame = desk.form->frameGeometry();
    if (!centred) {
        // The present position, at once.
        QCOMPARE(desk.rig.onDisk("Startup", "WinPosX"), QStringLiteral("900"));
        QCOMPARE(desk.rig.onDisk("Startup", "WinPosY"), QStringLiteral("450"));
        return;
    }
    // Centred on the screen at the window's present size, in single precision, halves kept.
    const QRect screen = desk.form->screen()->geometry();
    // Half the spare room times 15, kept as a double. For example, with a 1920 pixel wide screen
    // and a 1000 pixel frame it is 920 * 15 / 2 = 6900; a spare 921 gives 6907.5.
    const double left = (screen.width() - frame.width()) * 15 / 2.0;
    const double top = (screen.height() - frame.height()) * 15 / 2.0;
    // Seven significant digits, so a half is kept and a whole value is written without a decimal
    // point.
    QCOMPARE(desk.rig.onDisk("Startup", "WinPosX"), QString::number(left, 'g', 7));
    QCOMPARE(desk.rig.onDisk("Startup", "WinPosY"), QString::number(top, 'g', 7));
    // An odd spare width times 15 stays odd, so halving it must leave ".5" in the stored text.
    if ((screen.width() - frame.width()) % 2 == 1)
        QVERIFY(desk.rig.onDisk("Startup", "WinPosX").endsWith(".5"));
}

void TestPrefs::escapeAndTheCloseBoxStoreNothing_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape") << true;
    QTest::newRow("the close box") << false;
}

void TestPrefs::escapeAndTheCloseBoxStoreNothing()
{
    QFETCH(bool, escape);
    Desk desk;
    // A stored position is added so the comparison also proves that no position is written on
    // these exits.
    desk.rig.put("Startup", "WinPosX", "15");
    // A snapshot of everything stored, compared whole afterwards, so any write at all fails the
    // case.
    const QString before = desk.rig.contents();
    desk.onSettings([&](SettingsWindow& window) {
        QTest::mouseClick(control<QCheckBox>(window, "chkAutoBackupOnExit"), Qt::LeftButton);
        QTest::mouseClick(control<QCheckBox>(window, "chkSaveWinPosOnExit"), Qt::LeftButton);
        // Escape is sent to a check box inside the window, so the window itself must handle it and
        // close as a cancel.
        if (escape)
            QTest::keyClick(control<QCheckBox>(window, "chkSaveWinPosOnExit"), Qt::Key_Escape);
        else
            window.close();
        QVERIFY(!window.isVisible());
    });
    desk.openSettings();
    QVERIFY(desk.rig.dialogs.scriptDone());
    QCOMPARE(desk.rig.contents(), before);
    // The menu marks keep their defaults, confirm on and save off, since nothing was stored.
    QVERIFY(desk.item("mnuConfirmBackupOnExit")->isChecked());
    QVERIFY(!desk.item("mnuSaveWinPosOnExit")->isChecked());
    // Reopened, it shows what is stored.
    SettingsWindow again(desk.rig.services(), desk.form.get());
    QCOMPARE(control<QCheckBox>(again, "chkAutoBackupOnExit")->checkState(), Qt::Checked);
    QCOMPARE(control<QCheckBox>(again, "chkSaveWinPosOnExit")->checkState(), Qt::Unchecked);
}

void TestPrefs::captionsFlipTheirBoxes()
{
    Desk desk;
    // "2" starts the confirm box grayed, so the clicks below show the caption stepping the box
    // from grayed to checked to clear.
    desk.rig.put("Startup", "PromptBackupOnExit", "2");
    SettingsWindow window(desk.rig.services(), desk.form.get());
    window.show();
    auto* box = control<QCheckBox>(window, "chkAutoBackupOnExit");
    auto* caption = control<QLabel>(window, "lblBackupOnExit");
    QCOMPARE(box->checkState(), Qt::PartiallyChecked);
    QTest::mouseClick(caption, Qt::LeftButton);
    QCOMPARE(box->checkState(), Qt::Checked);
    QTest::mouseClick(caption, Qt::LeftButton);
    QCOMPARE(box->checkState(), Qt::Unchecked);
    // The other caption works the same way, from clear to checked.
    QTest::mouseClick(control<QLabel>(window, "lblSaveWinPosOnExit"), Qt::LeftButton);
    QCOMPARE(control<QCheckBox>(window, "chkSaveWinPosOnExit")->checkState(), Qt::Checked);
    // Nothing is stored until "Close".
    QCOMPARE(desk.rig.onDisk("Startup", "PromptBackupOnExit"), QStringLiteral("2"));
    // "<missing>" is how the rig reports a key that was never written.
    QCOMPARE(desk.rig.onDisk("Startup", "SaveWinPosOnExit"), QStringLiteral("<missing>"));
}

void TestPrefs::menuCheckItemsStoreAtOnce()
{
    Desk desk;
    // A stored X without a Y lets the case prove that toggling the menu leaves both position keys
    // as they were.
    desk.rig.put("Startup", "WinPosX", "300");
    QAction* confirm = desk.item("mnuConfirmBackupOnExit");
    QAction* save = desk.item("mnuSaveWinPosOnExit");
    QVERIFY(confirm->isChecked() && !save->isChecked());
    // Each trigger flips the check mark and writes "0" or "1" at once, with no window or box in
    // between.
    confirm->trigger();
    QVERIFY(!confirm->isChecked());
    QCOMPARE(desk.rig.onDisk("Startup", "PromptBackupOnExit"), QStringLiteral("0"));
    confirm->trigger();
    QVERIFY(confirm->isChecked());
    QCOMPARE(desk.rig.onDisk("Startup", "PromptBackupOnExit"), QStringLiteral("1"));
    save->trigger();
    QVERIFY(save->isChecked());
    QCOMPARE(desk.rig.onDisk("Startup", "SaveWinPosOnExit"), QStringLiteral("1"));
    save->trigger();
    QCOMPARE(desk.rig.onDisk("Startup", "SaveWinPosOnExit"), QStringLiteral("0"));
    // The stored position stays as it was.
    QCOMPARE(desk.rig.onDisk("Startup", "WinPosX"), QStringLiteral("300"));
    QCOMPARE(desk.rig.onDisk("Startup", "WinPosY"), QStringLiteral("<missing>"));
    // No message box may appear for these menu items.
    QVERIFY(desk.rig.dialogs.boxes.isEmpty());
}

void TestPrefs::actionButtonsRunTheirOperations_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("firstTitle");
    QTest::newRow("Backup Now...") << "cmdBackupNow"
                                   << " Save Personal Information Backup.";
    QTest::newRow("&Change Access Code...") << "cmdChangeAccessCode"
                                            << "Orvanta 1.0";
}

void TestPrefs::actionButtonsRunTheirOperations()
{
    QFETCH(QString, button);
    QFETCH(QString, firstTitle);
    Desk desk;
    // Answers are used in the order queued. Both buttons start with a question answered No; the
    // backup button's cancellation then shows one more box, answered Ok.
    desk.rig.dialogs.answer(Answer::No);
    if (button == "cmdBackupNow")
        desk.rig.dialogs.answer(Answer::Ok); // cancelled by the user
    SettingsWindow window(desk.rig.services(), desk.form.get());
    window.show();
    QTest::mouseClick(control<QPushButton>(window, qPrintable(button)), Qt::LeftButton);
    QVERIFY(desk.rig.dialogs.scriptDone());
    // Only the first box's title tells which operation ran; value(0) gives an empty box when none
    // was shown, so the case fails instead of crashing.
    QCOMPARE(desk.rig.dialogs.boxes.value(0).title, firstTitle);
    // The settings window is not closed by these buttons and stays open while their boxes are
    // shown.
    QVERIFY(window.isVisible()); // it stays open beneath
}

// ---- Backup ----

void TestPrefs::exportIsTheRegistryEditorsFormat()
{
    // The values cover quotes, backslashes, non-ASCII text, surrounding spaces and an empty value,
    // so the golden file fixes how each is written.
    StoreRig rig;
    rig.put("CabinetNames", "Cabinet1Name", "My Work Folders");
    rig.put("CabinetNames", "Cabinet2Name", "say \"hi\"");
    rig.put("Cabinet0Shelves", "Shelf1Name", QString::fromUtf8("Übersicht – Ordner ✓ 日本"));
    rig.put("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location1Path", "C:\\Data\\My Projects\\");
    rig.put("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location1Title", "  padded  ");
    rig.put("Cabinet0", "Temp", "");
    rig.put("Startup", "Signature", "SettingsSaved");
    QTemporaryDir dir;
    const QString file = dir.filePath("Quelms1_0Bkp.reg");
    // No error text means the export succeeded.
    QCOMPARE(BackupExport::exportSettings(*rig.store, file), std::nullopt);
    const QByteArray golden = readFile(QFINDTESTDATA("golden/Quelms1_0Bkp.reg"));
    QVERIFY(!golden.isEmpty());
    QCOMPARE(readFile(file), golden);
    // The user read and write bits are masked out and the rest must be owner read and write alone,
    // so the file may grant nothing to group or others.
    QCOMPARE(QFileInfo(file).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestPrefs::backupNowWritesTheFile()
{
    Desk desk;
    QTemporaryDir folder;
    desk.rig.put("Startup", "BackupPath", folder.path());
    desk.rig.put("CabinetNames", "Cabinet1Name", "Home");
    const QString file = folder.filePath("Quelms1_0Bkp.reg");
    // An earlier file is written first, so the case proves the backup overwrites it.
    QFile earlier(file);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier backup");
    earlier.close();

    desk.rig.dialogs.answer(Answer::Yes);
    desk.item("mnuBackupNow")->trigger();
    // Written off the thread that draws the windows.
    QTRY_VERIFY(readFile(file).startsWith("\xff\xfe"));
    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{kBackupQuestion}); // nothing after a good export
    // Skips the two-byte marker and reads the remaining bytes as UTF-16, so n bytes give (n - 2) /
    // 2 code units.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(readFile(file).constData() + 2),
                                            (readFile(file).size() - 2) / 2);
    QVERIFY(readFile(file).startsWith("\xff\xfe"));
    QVERIFY(text.startsWith("Windows Registry Editor Version 5.00\r\n\r\n; Orvanta check: "));
    QVERIFY(text.contains("\r\n[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Orvanta1_0]\r\n"));
    QVERIFY(text.contains("[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Orvanta1_0\\CabinetNames]\r\n"
                          "\"Cabinet1Name\"=\"Home\"\r\n"));
    QVERIFY(text.contains("\"BackupPath\"=\"" + folder.path() + "\"\r\n"));
}

void TestPrefs::backupNowDeclined()
{
    Desk desk;
    QTemporaryDir folder;
    desk.rig.put("Startup", "BackupPath", folder.path());
    // No declines the backup question; Ok answers the cancellation notice that follows.
    desk.rig.dialogs.answer(Answer::No).answer(Answer::Ok);
    desk.backup().backupNow();
    QCOMPARE(desk.rig.dialogs.boxes,
             (QList<Box>{kBackupQuestion,
                         {"Backup action cancelled by user.", " Orvanta 1.0", Buttons::Ok, Icon::Information}}));
    // Declining must leave no backup file behind.
    QVERIFY(!QFile::exists(folder.filePath("Quelms1_0Bkp.reg")));
}

void TestPrefs::failedExportIsToldAndKeepsTheEarlierBackup_data()
{
    QTest::addColumn<QString>("why");
    // The expected details are the backup file's path, a colon and space, then this system error
    // text.
    QTest::addColumn<QString>("cause"); // the box's details, after the backup file's path
    QTest::newRow("the folder is gone") << "gone"
                                        << "No such file or directory";
    QTest::newRow("the disk is full") << "full"
                                      << "File too large";
}

void TestPrefs::failedExportIsToldAndKeepsTheEarlierBackup()
{
    QFETCH(QString, why);
    QFETCH(QString, cause);
    Desk desk;
    QTemporaryDir folder;
    const QString file = folder.filePath("Quelms1_0Bkp.reg");
    // "gone" points the stored folder at a subfolder that does not exist; "full" keeps the real
    // folder and limits file size instead.
    desk.rig.put("Startup", "BackupPath", why == "gone" ? folder.filePath("gone") : folder.path());
    // 200 values of 100 characters are already 20000 characters, more than the 20000-byte size
    // limit set below even before the export's own text, so the write must fail.
    for (int k = 0; k < 200; ++k)
        desk.rig.put("Bulk", QStringLiteral("K%1").arg(k), QString(100, 'v'));
    // The earlier backup is written before any limit is set and must survive the failed export
    // unchanged.
    const QByteArray earlier(10000, 'e');
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(earlier);
    old.close();

    desk.rig.dialogs.answer(Answer::Yes).answer(Answer::Ok);
    // The file is written off the thread that draws the windows; the failure is told once it is known.
    const auto backUp = [&desk] {
        desk.backup().backupNow();
        // Waits for the second box, the error, which is shown only once the off-thread write has
        // failed.
        QTRY_COMPARE(desk.rig.dialogs.boxes.size(), 2);
    };
    if (why == "full") {
        // Files may grow only so far, as on a disk that runs full.
        const sighandler_t previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered; the hard limit is kept so the old limit can be set back.
        const rlimit small{20000, limit.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
        backUp();
        // The limit and the signal handler are put back at once, so later cases can write large
        // files.
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, previous);
    } else {
        backUp();
    }
    Box error = kExportError;
    error.details = (why == "gone" ? folder.filePath("gone/Quelms1_0Bkp.reg") : file) + ": " + cause;
    QCOMPARE(desk.rig.dialogs.boxes, (QList<Box>{kBackupQuestion, error}));
    QCOMPARE(readFile(file), earlier);
    // The folder, hidden files included, must hold only the earlier backup, so a failed export
    // leaves no other file behind.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Quelms1_0Bkp.reg"});
}

void TestPrefs::openBackupFolder()
{
    Desk desk;
    // With no backup folder stored, the menu item neither launches anything nor shows a box.
    desk.item("mnuOpenBackupFolder")->trigger(); // none registered: nothing
    QVERIFY(desk.rig.launcher.starts.isEmpty());
    QVERIFY(desk.rig.dialogs.boxes.isEmpty());

    desk.rig.put("Startup", "BackupPath", "/srv/My Backups");
    desk.item("mnuOpenBackupFolder")->trigger();
    QCOMPARE(desk.rig.launcher.starts,
             (QList<RecordingLauncher::Start>{{"folder", "/srv/My Backups", Launcher::WindowState::NormalWithFocus}}));
    // Makes the launcher's next start fail with this code, which must produce the error box below.
    desk.rig.launcher.failNextWith = Launcher::kPathNotFound;
    desk.rig.dialogs.answer(Answer::Ok);
    desk.backup().openBackupFolder();
    QCOMPARE(desk.rig.dialogs.boxes,
             (QList<Box>{{"There was an error while trying to open the Backup Folder. Please click the ''Set Backup "
                          "Location'' button to select a new Backup folder.",
                          "Backup Folder Not Found #3", Buttons::Ok, Icon::Exclamation}}));
}

void TestPrefs::startUpCheck_data()
{
    // Each row names a path through the start-up check that the case then scripts.
    QTest::addColumn<QString>("path"); // "stored", "chosen", "chosen at the second question", "declined"
    QTest::newRow("a folder stored") << "stored";
    QTest::newRow("Yes, then a folder stored") << "chosen";
    QTest::newRow("Yes, picker closed, asked again, Yes, stored") << "chosen at the second question";
    QTest::newRow("No") << "declined";
}

void TestPrefs::startUpCheck()
{
    QFETCH(QString, path);
    QTemporaryDir folder;
    // The canonical form is stored and compared, so the path chosen in the picker and the one read
    // back are the same text.
    const QString chosen = QDir(folder.path()).canonicalPath();
    TestRig rig;
    if (path == "stored")
        rig.put("Startup", "BackupPath", chosen);
    MainWindow form(rig.services());
    form.load();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ScriptedDialogs& dialogs = rig.dialogs;
    // Shown picker script: sets the folder list to the chosen path, waits until the picker has
    // settled, then clicks its button that stores the path.
    const auto storeInPicker = [&chosen](QDialog& dialog) {
        auto& picker = static_cast<FolderPicker&>(dialog);
        picker.show();
        picker.findChild<FolderList*>("Dir1")->setPath(chosen);
        pickerSettled(picker);
        QTest::mouseClick(picker.findChild<QPushButton*>("cmdRegisterFolderPath"), Qt::LeftButton);
        return picker.result();
    };
    if (path == "chosen") {
        dialogs.answer(Answer::Yes).onWindow(storeInPicker);
    } else if (path == "chosen at the second question") {
        // First picker closed with no choice; the question is asked again and the second picker
        // stores the folder.
        dialogs.answer(Answer::Yes).onWindow([](QDialog& dialog) {
            dialog.reject();
            return 0;
        });
        dialogs.answer(Answer::Yes).onWindow(storeInPicker);
    } else if (path == "declined") {
        dialogs.answer(Answer::No).answer(Answer::Ok);
    }
    // Every path except declining ends with the validity notice, which needs an Ok.
    if (path != "declined")
        dialogs.answer(Answer::Ok); // the validity message

    // Timer1's tick, a second after start.
    QTRY_VERIFY(!form.findChild<QTimer*>("Timer1")->isActive());
    QVERIFY(dialogs.scriptDone());
    // The window must be at full height after the check, whichever path was taken.
    QCOMPARE(form.outerHeightTwips(), MainWindow::kFullHeight);
    QVERIFY(!form.findChild<QTimer*>("Timer1")->isActive());
    if (path == "declined") {
        QCOMPARE(dialogs.boxes, (QList<Box>{kNoBackupFolder, kCannotContinue}));
        // Declining ends the program once, and no folder is opened.
        QCOMPARE(rig.ender.calls, 1);
        QVERIFY(rig.launcher.starts.isEmpty());
        return;
    }
    QList<Box> expected;
    if (path == "chosen")
        expected << kNoBackupFolder;
    if (path == "chosen at the second question")
        expected << kNoBackupFolder << kNoBackupFolder;
    // Each question answered Yes adds one "no backup folder" box before the validity notice.
    expected << kValidity;
    QCOMPARE(dialogs.boxes, expected);
    QCOMPARE(rig.onDisk("Startup", "BackupPath"), chosen);
    QCOMPARE(rig.launcher.starts,
             (QList<RecordingLauncher::Start>{{"folder", chosen, Launcher::WindowState::MinimizedWithoutFocus}}));
    QCOMPARE(rig.ender.calls, 0);
}

void TestPrefs::backupIsOfferedOnExitWhenAskedFor_data()
{
    QTest::addColumn<QString>("preference"); // "<missing>" for none
    QTest::addColumn<bool>("offered");
    QTest::newRow("on") << "1" << true;
    // A missing key counts as on, and text that is no number counts as off, matching the menu's
    // check mark.
    QTest::newRow("missing reads as on") << "<missing>" << true;
    QTest::newRow("off") << "0" << false;
    QTest::newRow("no number reads as off, as the menu shows it") << "abc" << false;
}

void TestPrefs::backupIsOfferedOnExitWhenAskedFor()
{
    QFETCH(QString, preference);
    QFETCH(bool, offered);
    Desk desk;
    QTemporaryDir folder;
    desk.rig.put("Startup", "BackupPath", folder.path());
    if (preference != "<missing>")
        desk.rig.put("Startup", "PromptBackupOnExit", preference);
    // The first Yes answers the exit question; a second Yes, queued only when the backup is
    // offered, answers the backup question.
    desk.rig.dialogs.answer(Answer::Yes);
    if (offered)
        desk.rig.dialogs.answer(Answer::Yes);
    desk.item("mnuExit")->trigger();
    const Box exitQuestion{"Are you sure you want to exit Orvanta?", "Exit Orvanta 1.0", Buttons::YesNo,
                           Icon::Question};
    QCOMPARE(desk.rig.dialogs.boxes, offered ? (QList<Box>{exitQuestion, kBackupQuestion}) : QList<Box>{exitQuestion});
    // The window collapses once the backup has been written, never before.
    QTRY_COMPARE(desk.form->outerHeightTwips(), MainWindow::kCollapsedHeight);
    QCOMPARE(QFile::exists(folder.filePath("Quelms1_0Bkp.reg")), offered);
    // Timer2 must be running once the window has collapsed.
    QVERIFY(desk.form->findChild<QTimer*>("Timer2")->isActive());
}

// Builds the test program's entry point for this class; the moc file supplies the meta-object code
// that Q_OBJECT needs.
ORVANTA_TEST_MAIN(TestPrefs)
#include "tst_prefs.moc"
