// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowFixture.h"
#include "TableProbe.h"
#include "TestMain.h"

#include "browser/CellGrid.h"
#include "browser/TrayMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

using Box = ScriptedDialogs::Box;

namespace {

// Message texts use CRLF line breaks. Two in a row leave a blank line.
const QString kCrLf = QStringLiteral("\r\n");

// A depth-first search by object name that recurses into submenus. The first match in menu order
// wins, and nullptr means there is none.
QAction* itemIn(const QMenu* menu, const QString& name)
{
    for (QAction* action : menu->actions()) {
        if (action->objectName() == name)
            return action;
        if (QAction* inner = action->menu() ? itemIn(action->menu(), name) : nullptr)
            return inner;
    }
    return nullptr;
}

// Two cabinets with named shelves, a shelf named but empty, an untitled folder-location, a title
// without a folder, an ampersand, and a filled folder-location on a shelf without a name.
struct Browser : MainWindowFixture {
    // Seeds the store, starts counting reads, then opens the window with a TableProbe built from
    // the given per-path outcomes. It waits until the window is active so that key clicks reach
    // it.
    explicit Browser(QHash<QString, FolderOutcome> outcomes = {})
    {
        rig.put("CabinetNames", "Cabinet1Name", "Home");
        rig.put("CabinetNames", "Cabinet2Name", "Work");
        rig.put("Cabinet0Shelves", "Shelf1Name", "Personal");
        rig.put("Cabinet0Shelves", "Shelf2Name", "Nothing yet");
        rig.put("Cabinet1Shelves", "Shelf16Name", "Finance");
        // The arguments are cabinet index, shelf, location, title and path. Shelf 1 of cabinet 0
        // holds locations 1, 2, 3 and 5, and location 4 stays empty.
        putLocation(0, 1, 1, QStringLiteral("Café Receipts"), "/home/u/Receipts");
        putLocation(0, 1, 2, "...", "/home/u/untitled");
        putLocation(0, 1, 3, "Empty One", "");
        putLocation(0, 1, 5, "R&D", "/home/u/My Projects");
        putLocation(1, 16, 3, "Tax", "/srv/tax");
        putLocation(0, 3, 1, "Unshelved", "/srv/unshelved");
        rig.countReads();
        open(std::make_shared<TableProbe>(std::move(outcomes)));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    CellGrid* locations() const { return find<CellGrid>("locationGrid"); }
    TrayMenu* tray() const { return find<TrayMenu>("mnuTray"); }
    // The item as the menu holds it now: the submenus of an earlier opening linger until deleted.
    QAction* trayItem(const QString& name) const { return itemIn(tray(), name); }
    // The keyboard on folder-location l of the first shelf, as a user reaches it.
    void keyTo(int l, QKeyCombination key)
    {
        // The click first makes location l the selection. The key then goes to whichever widget
        // holds focus, so a shortcut only works if the grid keeps focus.
        QTest::mouseClick(find(QStringLiteral("lblLocation%1").arg(l)), Qt::LeftButton);
        locations()->setFocus();
        QTest::keyClick(form->focusWidget(), key.key(), key.keyboardModifiers());
    }
};

// The menu as a user reads it: one line per item, submenus indented, disabled items in brackets.
QStringList outline(const QMenu* menu, const QString& indent = QString())
{
    QStringList lines;
    for (const QAction* action : menu->actions()) {
        const QString text = action->isSeparator() ? QStringLiteral("-") : action->text();
        // Disabled entries are wrapped in brackets, so enabled state is part of every outline
        // comparison.
        lines << indent + (action->isEnabled() ? text : QLatin1Char('[') + text + QLatin1Char(']'));
        if (action->menu())
            lines += outline(action->menu(), indent + QStringLiteral("  "));
    }
    return lines;
}

QString clipboardFormat(const QString& format)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Returns the named MIME format as UTF-8 text, or an empty string when the clipboard holds no
    // data.
    return data ? QString::fromUtf8(data->data(format)) : QString();
}

} // namespace

class TestReach : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test. Clearing here stops one test's copy from showing up in another test's
    // clipboard checks.
    void init() { QGuiApplication::clipboard()->clear(); }

    void pathKeysAndItemsActOnTheFolderLocation_data();
    void pathKeysAndItemsActOnTheFolderLocation();
    void emptyFolderLocationIsReported_data();
    void emptyFolderLocationIsReported();
    void terminalFailuresAreReported_data();
    void terminalFailuresAreReported();
    void findWindowKeysActOnTheMatch();

    void trayMenuListsTheCabinetsWhenItOpens();
    void trayMenuMarksFoldersGoneOrNotReachable();
    void trayEntryOpensAsADoubleClickDoes();
    void trayShowAndFind();
    void trayOpensNothingWhileABoxWaitsForAnAnswer();
};

void TestReach::pathKeysAndItemsActOnTheFolderLocation_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("keys") << true;
    QTest::newRow("pop-up menu items") << false;
}

void TestReach::pathKeysAndItemsActOnTheFolderLocation()
{
    QFETCH(bool, byKey);
    Browser b;
    if (byKey) {
        b.keyTo(5, Qt::CTRL | Qt::Key_T);
        b.keyTo(5, Qt::CTRL | Qt::SHIFT | Qt::Key_C);
    } else {
        QTest::mouseClick(b.find("lblLocation5"), Qt::LeftButton);
        b.trigger("mnuOpenInTerminal");
        b.trigger("mnuCopyPath");
    }
    // Either way, exactly one terminal is started, on location 5's folder.
    QCOMPARE(b.rig.launcher.starts, (QList<RecordingLauncher::Start>{{"terminal", "/home/u/My Projects"}}));
    QCOMPARE(clipboardFormat("text/plain"), QStringLiteral("/home/u/My Projects"));
    // The URI list encodes the space as %20 and ends with CRLF.
    QCOMPARE(clipboardFormat("text/uri-list"), QStringLiteral("file:///home/u/My%20Projects\r\n"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/home/u/My Projects"));
    QVERIFY(b.rig.dialogs.boxes.isEmpty());
    // b.before holds the store contents from when the window opened, so an equal result proves
    // nothing was written.
    QCOMPARE(b.rig.contents(), b.before);
}

void TestReach::emptyFolderLocationIsReported_data()
{
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("title");
    QTest::newRow("Ctrl+T") << (Qt::CTRL | Qt::Key_T) << "Open in Terminal";
    QTest::newRow("Ctrl+Shift+C") << (Qt::CTRL | Qt::SHIFT | Qt::Key_C) << "Copy Path";
}

void TestReach::emptyFolderLocationIsReported()
{
    QFETCH(QKeyCombination, key);
    QFETCH(QString, title);
    Browser b;
    // Two Ok answers are queued, one for each box expected.
    b.rig.dialogs.answer(Dialogs::Answer::Ok).answer(Dialogs::Answer::Ok);
    for (int l : {3, 4}) // a title without a folder, and nothing at all
        b.keyTo(l, key);
    const Box box{"The Folder-Location was found empty.", title, Dialogs::Buttons::Ok, Dialogs::Icon::Critical};
    QCOMPARE(b.rig.dialogs.boxes, (QList<Box>{box, box}));
    QVERIFY(b.rig.launcher.starts.isEmpty());
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    // The clipboard was cleared in init(), so no data, or no formats, means nothing was copied.
    QVERIFY(!clipboard || clipboard->formats().isEmpty());
}

void TestReach::terminalFailuresAreReported_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("no terminal") << Launcher::kCannotStart
                                 << "No terminal program could be started." + kCrLf + kCrLf +
                                        "Install one, or set the TERMINAL variable to the terminal you use.";
    QTest::newRow("folder not there") << Launcher::kPathNotFound
                                      << "No terminal could be opened in the folder of this Folder-Location:" + kCrLf +
                                             "/home/u/Receipts" + kCrLf + kCrLf +
                                             "It was not found: it may have been moved, renamed or deleted, or "
                                             "it is not reachable now.";
}

void TestReach::terminalFailuresAreReported()
{
    QFETCH(int, error);
    QFETCH(QString, text);
    Browser b;
    // failNextWith makes only the next launch fail with that code. The text of the resulting
    // message depends on the code.
    b.rig.launcher.failNextWith = error;
    b.rig.dialogs.answer(Dialogs::Answer::Ok);
    b.keyTo(1, Qt::CTRL | Qt::Key_T);
    QCOMPARE(b.rig.dialogs.boxes,
             (QList<Box>{{text, "Open in Terminal", Dialogs::Buttons::Ok, Dialogs::Icon::Critical}}));
}

void TestReach::findWindowKeysActOnTheMatch()
{
    Browser b;
    for (const QKeyCombination key : {Qt::CTRL | Qt::Key_T, Qt::CTRL | Qt::SHIFT | Qt::Key_C}) {
        // Each round types "tax", which matches only the Tax location, presses the key inside the
        // find window and returns the window's result.
        b.rig.dialogs.onWindow([key](QDialog& window) {
            window.show();
            auto* text = window.findChild<QLineEdit*>("txtFind");
            text->setText("tax");
            QTest::keyClick(text, key.key(), key.keyboardModifiers());
            return window.result();
        });
        // Ctrl+F on the main window opens frmFind each time round the loop.
        QTest::keyClick(b.form.get(), Qt::Key_F, Qt::ControlModifier);
    }
    QCOMPARE(b.rig.dialogs.windows, (QStringList{"frmFind", "frmFind"}));
    QCOMPARE(b.rig.launcher.starts, (QList<RecordingLauncher::Start>{{"terminal", "/srv/tax"}}));
    QCOMPARE(clipboardFormat("text/uri-list"), QStringLiteral("file:///srv/tax\r\n"));
    // The main window stays where it was.
    QCOMPARE(b.rig.selection.activeCabinet, 0);
}

void TestReach::trayMenuListsTheCabinetsWhenItOpens()
{
    Browser b;
    TrayMenu* tray = b.tray();
    QVERIFY(tray);
    const int before = b.rig.reads();
    tray->popup(QPoint(10, 10));
    QTRY_VERIFY(tray->isVisible());
    tray->close();
    // One read of the store for the whole menu.
    QCOMPARE(b.rig.reads() - before, 1);
    auto* selector = b.find<QComboBox>("cmbCabinets");
    QCOMPARE(selector->itemText(0), QStringLiteral("Cabinet1: Home"));
    // "R&D" appears as "R&&D" so the menu shows a literal ampersand. The untitled location shows
    // its path instead. The named but empty shelf and the third cabinet, which has no shelves, are
    // disabled. The location on the unnamed shelf 3 is not listed.
    QCOMPARE(outline(tray), (QStringList{selector->itemText(0), "  Personal", QStringLiteral("    Café Receipts"),
                                         "    /home/u/untitled", "    R&&D", "  [Nothing yet]", selector->itemText(1),
                                         "  Finance", "    Tax", '[' + selector->itemText(2) + ']', "-",
                                         "&Show Orvanta", "&Find Folder-Location..."}));

    // Made anew each time it opens: what was stored since is there.
    b.putLocation(2, 1, 1, "Later", "/srv/later");
    b.rig.put("Cabinet2Shelves", "Shelf1Name", "New");
    tray->fill();
    // From index 9 onward, the third cabinet's entry is now followed by its new shelf and its
    // location.
    QCOMPARE(outline(tray).mid(9, 3), (QStringList{selector->itemText(2), "  New", "    Later"}));
}

void TestReach::trayMenuMarksFoldersGoneOrNotReachable()
{
    Browser b({{"/home/u/Receipts", FolderOutcome::gone()}, {"/srv/tax", FolderOutcome::unmounted("/mnt/share")}});
    b.tray()->fill();
    // Item names are mnuTrayLocation, the 1-based cabinet, the shelf and the location, so 2_16_3
    // is cabinet index 1, shelf 16, location 3.
    QAction* gone = b.trayItem("mnuTrayLocation1_1_1");
    QAction* away = b.trayItem("mnuTrayLocation2_16_3");
    QAction* there = b.trayItem("mnuTrayLocation1_1_5");
    // The font marks are polled because they can appear after fill() has returned.
    QTRY_VERIFY(gone->font().strikeOut());
    QTRY_VERIFY(away->font().italic());
    QVERIFY(!gone->font().italic());
    QVERIFY(!away->font().strikeOut());
    QVERIFY(!there->font().strikeOut() && !there->font().italic());
    QCOMPARE(gone->toolTip(), "/home/u/Receipts\n" + FolderOutcome::gone().description());
    QCOMPARE(away->toolTip(), "/srv/tax\n" + FolderOutcome::unmounted("/mnt/share").description());
    QCOMPARE(there->toolTip(), QStringLiteral("/home/u/My Projects"));
}

void TestReach::trayEntryOpensAsADoubleClickDoes()
{
    Browser b;
    b.tray()->fill();
    b.trayItem("mnuTrayLocation2_16_3")->trigger();
    // A tray entry opens the folder with a normal, focused window state.
    QCOMPARE(b.rig.launcher.starts,
             (QList<RecordingLauncher::Start>{{"folder", "/srv/tax", Launcher::WindowState::NormalWithFocus}}));

    // The same message as a double-click on a folder-location whose folder cannot be opened.
    b.rig.dialogs.answer(Dialogs::Answer::Ok).answer(Dialogs::Answer::Ok);
    // The failure applies only to the next launch, so it is set again before the double-click.
    b.rig.launcher.failNextWith = Launcher::kPathNotFound;
    b.trayItem("mnuTrayLocation1_1_1")->trigger();
    b.rig.launcher.failNextWith = Launcher::kPathNotFound;
    QTest::mouseDClick(b.find("lblLocation1"), Qt::LeftButton);
    QCOMPARE(b.rig.dialogs.boxes.size(), 2);
    QCOMPARE(b.rig.dialogs.boxes[0], b.rig.dialogs.boxes[1]);
    QCOMPARE(b.rig.dialogs.boxes[0].title, QStringLiteral("Open Location"));
    QCOMPARE(b.rig.contents(), b.before);
}

void TestReach::trayShowAndFind()
{
    Browser b;
    b.tray()->fill();
    b.form->showMinimized();
    QTRY_VERIFY(b.form->isMinimized());
    b.trayItem("mnuTrayShow")->trigger();
    QTRY_VERIFY(!b.form->isMinimized());

    // The handler returns 0 for frmFind and 1 for any other window. scriptDone then confirms that
    // the handler was used.
    b.rig.dialogs.onWindow([](QDialog& window) { return window.objectName() == "frmFind" ? 0 : 1; });
    b.trayItem("mnuTrayFind")->trigger();
    QCOMPARE(b.rig.dialogs.windows, QStringList{"frmFind"});
    QVERIFY(b.rig.dialogs.scriptDone());
}

void TestReach::trayOpensNothingWhileABoxWaitsForAnAnswer()
{
    Browser b;
    TrayMenu* tray = b.tray();
    auto* selector = b.find<QComboBox>("cmbCabinets");
    // A box that stands over the windows until the user answers it, as a message or the re-check
    // gate does.
    QDialog box(b.form.get());
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    QCOMPARE(QApplication::activeModalWidget(), &box);
    // Filling while a modal box is active disables every folder-location entry and Find. The
    // cabinet and shelf entries keep their usual state.
    tray->fill();
    // Only bringing the window up is left: it shows the box that waits.
    QCOMPARE(outline(tray),
             (QStringList{selector->itemText(0), "  Personal", QStringLiteral("    [Café Receipts]"),
                          "    [/home/u/untitled]", "    [R&&D]", "  [Nothing yet]", selector->itemText(1), "  Finance",
                          "    [Tax]", '[' + selector->itemText(2) + ']', "-", "&Show Orvanta",
                          "[&Find Folder-Location...]"}));
    // Triggering a disabled action does nothing, so no launch happens and no window opens.
    b.trayItem("mnuTrayLocation2_16_3")->trigger();
    b.trayItem("mnuTrayFind")->trigger();
    QCOMPARE(b.rig.launcher.starts, QList<RecordingLauncher::Start>());
    QCOMPARE(b.rig.dialogs.windows, QStringList());

    // Once the box is answered, the next opening of the menu offers the folders again.
    box.close();
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // A fresh fill reads the new modal state, so the entry is enabled again and starts the folder.
    tray->fill();
    b.trayItem("mnuTrayLocation2_16_3")->trigger();
    QCOMPARE(b.rig.launcher.starts,
             (QList<RecordingLauncher::Start>{{"folder", "/srv/tax", Launcher::WindowState::NormalWithFocus}}));
}

ORVANTA_TEST_MAIN(TestReach)
#include "tst_reach.moc"
