// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "access/AccessGate.h"
#include "browser/MainWindow.h"
#include "picker/FolderPicker.h"
#include "prefs/SettingsWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>

namespace {

// Caption as drawn, without mnemonic markers: "Save && &Close" becomes "Save \x1f &Close", then
// "Save \x1f Close", then "Save & Close"; the placeholder keeps escaped ampersands from being
// removed with the lone ones.
QString shown(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x1f"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x1f'), QLatin1Char('&'));
    return text;
}

// The width a button's caption needs: the text, the style's margins and the frame.
int neededWidth(const QPushButton* button)
{
    QStyleOptionButton option;
    // Initialised from the button so the style's metrics match its font and state.
    option.initFrom(button);
    const QStyle* style = button->style();
    return button->fontMetrics().horizontalAdvance(shown(button->text())) +
           2 * style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) / 2 +
           2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
}

// What on the window is cut off: captions that do not fit, controls outside the client area.
QStringList clipped(QWidget& window)
{
    QStringList found;
    const QList<QWidget*> children = window.findChildren<QWidget*>();
    for (QWidget* widget : children) {
        // Hidden widgets and those in other top-level windows are left to their own checks.
        if (!widget->isVisibleTo(&window) || widget->window() != &window)
            continue;
        const QString name = widget->objectName();
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            // A button fails when its caption, margins and frame need more than its present width.
            if (neededWidth(button) > button->width())
                found << QStringLiteral("%1: \"%2\" needs %3 px of %4")
                             .arg(name, button->text())
                             .arg(neededWidth(button))
                             .arg(button->width());
        } else if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
            const QRect room = label->contentsRect();
            // A wrapped label must fit its height at its width; an unwrapped one must fit in one
            // line both ways.
            const bool fits = label->wordWrap()
                                  ? label->heightForWidth(room.width()) <= room.height()
                                  : label->fontMetrics().horizontalAdvance(label->text()) <= room.width() &&
                                        label->fontMetrics().height() <= room.height();
            if (!fits)
                found << QStringLiteral("%1: \"%2\" does not fit %3x%4")
                             .arg(name, label->text())
                             .arg(room.width())
                             .arg(room.height());
        }
        // Controls the user works with, and captions, lie wholly on the window.
        const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
                             qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractItemView*>(widget) ||
                             (qobject_cast<QLabel*>(widget) && !static_cast<QLabel*>(widget)->text().isEmpty());
        // The widget's rectangle in the window's coordinates, to test against the window's own
        // rectangle.
        const QRect onWindow(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        // Only named controls are reported, so each finding can be traced to its widget.
        if (control && !name.isEmpty() && !window.rect().contains(onWindow))
            found << QStringLiteral("%1 lies outside the window").arg(name);
    }
    return found;
}

} // namespace

// Every caption fits its control at the platform's font, and every control lies on its window.
class TestLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mainWindow();
    void accessGate_data();
    void accessGate();
    void settingsWindow();
    void folderPicker_data();
    void folderPicker();
};

// A named cabinet gives its caption text to measure; only the central widget is checked.
void TestLayout::mainWindow()
{
    MainWindowFixture window;
    window.rig.put("CabinetNames", "Cabinet1Name", "Home");
    window.open();
    const QStringList found = clipped(*window.form->centralWidget());
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
}

void TestLayout::accessGate_data()
{
    QTest::addColumn<bool>("newCode");
    QTest::newRow("login") << false;
    QTest::newRow("new code") << true;
}

void TestLayout::accessGate()
{
    QFETCH(bool, newCode);
    TestRig rig;
    // With a stored code the gate opens as the login; without one it asks for a new code.
    if (!newCode)
        rig.put("Startup", "AuthorizedUserID", "$argon2id$stored");
    AccessGate gate(rig.services(), [](std::unique_ptr<QWidget>) { return nullptr; });
    QStringList found;
    if (newCode) {
        // The new-code dialog is checked while it is shown from inside load; its answer of 0 makes
        // load give up.
        rig.dialogs.answer(Dialogs::Answer::Yes).onWindow([&found](QDialog& dialog) {
            dialog.show();
            found = clipped(dialog);
            return 0;
        });
        QVERIFY(!gate.load());
    } else {
        QVERIFY(gate.load());
        gate.show();
        found = clipped(gate);
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
}

// The settings window is measured over a loaded main window, as its owner.
void TestLayout::settingsWindow()
{
    TestRig rig;
    MainWindow form(rig.services());
    form.load();
    SettingsWindow window(rig.services(), &form);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList found = clipped(window);
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
}

void TestLayout::folderPicker_data()
{
    QTest::addColumn<bool>("backup");
    QTest::newRow("folder-location") << false;
    QTest::newRow("backup folder") << true;
}

void TestLayout::folderPicker()
{
    QFETCH(bool, backup);
    TestRig rig;
    QWidget owner;
    // Starts with no folder, in the mode the row names.
    FolderPicker picker(backup ? FolderPicker::Mode::BackupFolder : FolderPicker::Mode::FolderLocation, QString(),
                        rig.dialogs, &owner);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QStringList found = clipped(picker);
    // The path label shows a folder's path, which is data, not a caption, in folder-location mode.
    if (!backup)
        found.removeIf([](const QString& line) { return line.startsWith(QLatin1String("lblShowPath:")); });
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
}

ORVANTA_TEST_MAIN(TestLayout)
#include "tst_layout.moc"
