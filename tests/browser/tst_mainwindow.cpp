// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "browser/MainWindow.h"
#include "browser/ShelfColumn.h"
#include "ui/Twips.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

// Reads the fill colour from the palette's Window role; the colour checks below compare this
// against the design's background colours.
QColor background(const QWidget* widget)
{
    return widget->palette().color(QPalette::Window);
}

// Reads the palette's WindowText role, which the checks treat as the text colour.
QColor foreground(const QWidget* widget)
{
    return widget->palette().color(QPalette::WindowText);
}

// What the centred position is on this screen, in pixels.
QPoint centred(const MainWindow& form)
{
    // Both gaps are halved in twips and turned into pixels only once, at the end. The vertical gap
    // uses the full-height constant rather than form.height(), so the expected point is the same
    // whether or not the window is collapsed at that moment.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return QPoint(Twips::toPixels((Twips::fromPixels(screen.width()) - Twips::fromPixels(form.width())) / 2),
                  Twips::toPixels((Twips::fromPixels(screen.height()) - MainWindow::kFullHeight) / 2));
}

} // namespace

// Every slot builds its own MainWindow over a fresh TestRig or MainWindowFixture, so no state
// carries from one test to the next.
class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void controlsAreWhereTheDesignPutsThem_data();
    void controlsAreWhereTheDesignPutsThem();
    void colorsAndFonts();
    void labelsWithTextAreDrawnAboveTheArrowAndPanels();
    void menus_data();
    void menus();
    void windowOffersNoCloseCommand();
    void settingsButtonShowsTheSettingsWindowModally();
    void emptyStoreStartsCentredWithPlaceholders();
    void defaultCabinetAtStart_data();
    void defaultCabinetAtStart();
    void storedPosition_data();
    void storedPosition();
    void startsCollapsedAndTimer1RestoresTheFullHeight();
    void runningTimer1RestoresTheFullHeight();
    void hintsBlink();
    void exitPreferencesSetTheCheckMarks_data();
    void exitPreferencesSetTheCheckMarks();
    void loadingAndAShelfClickReadTheStoreOnce();
};

// Each row gives an object name, the expected rectangle in twips (left, top, width, height) and
// the expected caption. An empty QString means the label or button has no text.
void TestMainWindow::controlsAreWhereTheDesignPutsThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRectF>("twips");
    QTest::addColumn<QString>("text");
    const QString none;
    // Label3 starts 120 twips left of the client's origin, so a negative coordinate has to survive
    // the twips-to-pixels conversion.
    QTest::newRow("Label3") << "Label3" << QRectF(-120, 0, 9690, 1335) << none;
    QTest::newRow("Label1") << "Label1" << QRectF(360, 195, 3120, 195) << "Select a Cabinet to see its contents:";
    QTest::newRow("cmbCabinets") << "cmbCabinets" << QRectF(330, 425, 3870, 315) << none;
    QTest::newRow("cmdDefaultCabinet") << "cmdDefaultCabinet" << QRectF(330, 840, 1215, 350) << "Set As &Default";
    QTest::newRow("cmdRenameCabinet") << "cmdRenameCabinet" << QRectF(1665, 840, 1215, 350) << "&Rename...";
    QTest::newRow("cmdDeleteCabinet") << "cmdDeleteCabinet" << QRectF(3000, 840, 1200, 350) << "Delete...";
    QTest::newRow("cmdSettings") << "cmdSettings" << QRectF(5040, 720, 1425, 465) << "Settings...";
    QTest::newRow("cmdHelp") << "cmdHelp" << QRectF(6600, 720, 1215, 465) << "&Help...";
    QTest::newRow("cmdExit") << "cmdExit" << QRectF(7920, 705, 1215, 465) << "Exit (Alt-F4)";
    QTest::newRow("Label5") << "Label5" << QRectF(6911, 90, 495, 495) << "?";
    QTest::newRow("Label2") << "Label2" << QRectF(6960, 120, 495, 495) << "?";
    QTest::newRow("Image1") << "Image1" << QRectF(5520, 120, 480, 480) << none;
    QTest::newRow("Image3") << "Image3" << QRectF(8280, 120, 480, 480) << none;
    QTest::newRow("Line1") << "Line1" << QRectF(0, 1320, 9700, 15) << none;
    QTest::newRow("Label34") << "Label34" << QRectF(480, 1395, 3750, 4470) << none;
    QTest::newRow("Label4") << "Label4" << QRectF(5145, 1395, 3780, 885) << none;
    QTest::newRow("lblActiveCabinetName") << "lblActiveCabinetName" << QRectF(555, 1440, 3600, 220) << none;
    QTest::newRow("lblActiveShelfName") << "lblActiveShelfName" << QRectF(5205, 1440, 3660, 220) << none;
    QTest::newRow("imgShelves") << "imgShelves" << QRectF(3800, 1680, 480, 480) << none;
    QTest::newRow("imgLocations") << "imgLocations" << QRectF(8577, 1666, 480, 480) << none;
    QTest::newRow("Line2") << "Line2" << QRectF(480, 1800, 3420, 15) << none;
    QTest::newRow("Line3") << "Line3" << QRectF(5160, 1800, 3473, 15) << none;
    QTest::newRow("lblShelfCaption") << "lblShelfCaption" << QRectF(555, 1920, 2340, 195)
                                     << "Single Click / Right-Click a Shelf:";
    QTest::newRow("lblFolderLocCaption") << "lblFolderLocCaption" << QRectF(5175, 1920, 3150, 195)
                                         << "Double-Click / Right-Click a Folder-Location:";
    // The row tag differs from the object name because this is the arrow's design rectangle. The
    // test never calls load(), and after load() the arrow sits elsewhere (see
    // emptyStoreStartsCentredWithPlaceholders).
    QTest::newRow("lblArrow at design") << "lblArrow" << QRectF(2250, 2400, 2685, 195) << none;
    QTest::newRow("lblFolderBG") << "lblFolderBG" << QRectF(4920, 2400, 4215, 3465) << none;
    QTest::newRow("lblActiveLocationMark") << "lblActiveLocationMark" << QRectF(6960, 2160, 77, 77) << none;
    QTest::newRow("lblShelf1") << "lblShelf1" << QRectF(345, 2220, 1935, 455) << none;
    QTest::newRow("lblShelf2") << "lblShelf2" << QRectF(345, 2704, 1935, 450) << none;
    QTest::newRow("lblShelf8") << "lblShelf8" << QRectF(345, 5580, 1935, 450) << none;
    QTest::newRow("lblShelf9") << "lblShelf9" << QRectF(2385, 2220, 1935, 455) << none;
    QTest::newRow("lblShelf15") << "lblShelf15" << QRectF(2385, 5100, 1935, 450) << none;
    QTest::newRow("lblLocation1") << "lblLocation1" << QRectF(5055, 2190, 1935, 455) << none;
    QTest::newRow("lblLocation7") << "lblLocation7" << QRectF(5055, 5069, 1935, 450) << none;
    QTest::newRow("lblLocation9") << "lblLocation9" << QRectF(7095, 2190, 1935, 455) << none;
    QTest::newRow("lblLocation16") << "lblLocation16" << QRectF(7095, 5550, 1935, 450) << none;
}

// Checks each rectangle twice: once in twips as the widget reports it, and once in pixels as Qt
// placed it. No load() is called, so these are the positions right after construction.
void TestMainWindow::controlsAreWhereTheDesignPutsThem()
{
    QFETCH(QString, name);
    QFETCH(QRectF, twips);
    QFETCH(QString, text);
    TestRig rig;
    MainWindow form(rig.services());
    QWidget* widget = form.findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(Twips::geometry(widget), twips);
    // Each twips field is converted on its own, so the expected pixel width is the rounded width,
    // not the difference of two rounded edges.
    const QRect pixels(Twips::toPixels(twips.left()), Twips::toPixels(twips.top()), Twips::toPixels(twips.width()),
                       Twips::toPixels(twips.height()));
    // Three captions size themselves to their text; they keep their place.
    if (name == "Label1" || name == "lblShelfCaption" || name == "lblFolderLocCaption")
        QCOMPARE(widget->pos(), pixels.topLeft());
    else
        QCOMPARE(widget->geometry(), pixels);
    // Text is compared only for labels and push buttons. For the combo box, lines and images the
    // text column goes unused.
    if (auto* label = qobject_cast<QLabel*>(widget))
        QCOMPARE(label->text(), text);
    if (auto* button = qobject_cast<QPushButton*>(widget))
        QCOMPARE(button->text(), text);
}

// Loads an empty store and then checks palette colours, font sizes and weights, and that the image
// and the window icon are present.
void TestMainWindow::colorsAndFonts()
{
    TestRig rig;
    MainWindow form(rig.services());
    form.load();
    const auto find = [&form](const char* name) { return form.findChild<QWidget*>(name); };
    QCOMPARE(background(find("Label3")), QColor(0, 0, 0));
    QCOMPARE(background(find("Label34")), QColor(0, 0, 0));
    QCOMPARE(background(find("Label4")), QColor(0, 0, 0));
    QCOMPARE(background(find("lblFolderBG")), QColor(255, 128, 0));
    QCOMPARE(foreground(find("Label5")), QColor(224, 224, 224));
    QCOMPARE(foreground(find("Label2")), QColor(128, 128, 128));
    QCOMPARE(background(find("Label2")), QColor(255, 255, 255));
    QCOMPARE(find("Label2")->font().pointSize(), 24);
    QVERIFY(find("Label2")->font().bold());
    QVERIFY(find("Label1")->font().bold());
    // 8.25 points is compared exactly through pointSizeF, so the font must be set to a fractional
    // size rather than a whole point size.
    QCOMPARE(find("Label1")->font().pointSizeF(), 8.25);
    QCOMPARE(foreground(find("lblActiveCabinetName")), QColor(255, 255, 255));
    QCOMPARE(background(find("lblActiveCabinetName")), QColor(0, 0, 0));
    // lblLocation5 stands for the location labels' pale yellow. It has no row in the geometry
    // table.
    QCOMPARE(background(find("lblLocation5")), QColor(255, 255, 128));
    QCOMPARE(background(find("lblActiveLocationMark")), QColor(0, 0, 255));
    QCOMPARE(background(find("lblArrow")), QColor(255, 128, 0));
    // The shelves: the active one in the highlight, the others in their own red.
    QCOMPARE(background(find("lblShelf1")), QColor(255, 128, 0));
    QCOMPARE(background(find("lblShelf2")), QColor(192, 0, 0));
    QCOMPARE(background(find("lblShelf16")), QColor(192, 0, 0));
    // The static_cast relies on Image1 being a QLabel. A non-null pixmap means an image was
    // assigned to it.
    QVERIFY(!static_cast<QLabel*>(find("Image1"))->pixmap().isNull());
    QVERIFY(!form.windowIcon().isNull());
}

// childAt returns the topmost child at a point. The name found at each twip point therefore shows
// which widget is drawn above the others there.
void TestMainWindow::labelsWithTextAreDrawnAboveTheArrowAndPanels()
{
    MainWindowFixture window;
    window.open();
    MainWindow& form = *window.form;
    auto* client = form.findChild<QWidget*>("client");
    const auto at = [client](double x, double y) {
        QWidget* w = client->childAt(Twips::toPixels(x), Twips::toPixels(y));
        // An empty name means no child lies at the point, and that fails any comparison below.
        return w ? w->objectName() : QString();
    };
    // Shelf 4 active: the arrow in the left column's row 4 passes under lblShelf12 and over lblLocation4.
    form.findChild<ShelfColumn*>()->moveArrow(4);
    // At y 3800 (row 4), x 3000 lies inside the right shelf column (2385 to 4320). x 2330 lies in
    // the gap between the columns, where only the arrow can be hit. x 5070 lies just inside the
    // location column, which starts at 5055.
    QCOMPARE(at(3000, 3800), QStringLiteral("lblShelf12"));
    QCOMPARE(at(2330, 3800), QStringLiteral("lblArrow"));
    QCOMPARE(at(5070, 3800), QStringLiteral("lblArrow"));
    // Row 1: lblLocation1 stays above the arrow's tip.
    form.findChild<ShelfColumn*>()->moveArrow(1);
    QCOMPARE(at(5070, 2400), QStringLiteral("lblLocation1"));
    // The labels and the marker lie above the panels.
    QCOMPARE(at(6000, 3300), QStringLiteral("lblLocation3"));
    QCOMPARE(at(6950, 2220), QStringLiteral("lblActiveLocationMark"));
    QCOMPARE(at(1000, 2300), QStringLiteral("lblShelf1"));
    // x 5000 lies left of the location labels, which begin at 5055, but inside lblFolderBG, which
    // spans 4920 to 9135. So the orange panel itself is found there.
    QCOMPARE(at(5000, 3000), QStringLiteral("lblFolderBG"));
}

// Rows map a menu's object name to its title and to its items, in menu order.
void TestMainWindow::menus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("items"); // objectName=caption and the key shown; "-" for a separator
    QTest::newRow("File") << "mnuFile"
                          << "&File"
                          << QStringList{"mnuChangeAccessCode=Change Access-Code...",
                                         "mnuDeleteAllInfo=Delete All Information...", "mnuSep1=-",
                                         "mnuExit=E&xit (Alt+F4)"};
    QTest::newRow("Cabinet") << "mnuCabinet"
                             << "&Cabinet"
                             << QStringList{"mnuSetDefaultCabinet=Set As &Default",
                                            "mnuRenameCabinet=&Rename...",
                                            "mnuDeleteCabinet=Delete...",
                                            "mnuSepFind=-",
                                            "mnuFindLocation=&Find Folder-Location... Ctrl+F",
                                            "mnuCheckAllFolderLocations=&Check All Folder-Locations...",
                                            "mnuSepUndo=-",
                                            "mnuUndo=&Undo Ctrl+Z",
                                            "mnuRedo=Re&do Ctrl+Shift+Z"};
    QTest::newRow("Shelf") << "mnuShelves"
                           << "&Shelf"
                           << QStringList{"mnuRenameShelf=&Rename... F2", "mnuDeleteShelf=Delete... Del",
                                          "mnuSepBookmarks=-", "mnuImportBookmarks=&Import Desktop Bookmarks...",
                                          "mnuExportBookmarks=&Export to Desktop Bookmarks..."};
    // The Folder-Location menu's object name does not match its title. It is not on the menu bar,
    // as the bar check in menus() shows.
    QTest::newRow("Folder-Location") << "mnuContext"
                                     << "Folder-&Location"
                                     << QStringList{"mnuNewLocation=&New Folder-Location (Shortcut)... Ctrl+N",
                                                    "mnuRenameLocation=&Rename Title... F2",
                                                    "mnuRemoveFolderLocation=Remove... Del",
                                                    "mnuSepPath=-",
                                                    "mnuOpenInTerminal=Open in &Terminal Ctrl+T",
                                                    "mnuCopyPath=&Copy Path Ctrl+Shift+C"};
    QTest::newRow("Settings") << "mnuSettings"
                              << "S&ettings"
                              << QStringList{"mnuBackupNow=Backup &Now...",
                                             "mnuOpenBackupFolder=&Open Backup Folder",
                                             "mnuSetBackupLocation=Set Backup &Location...",
                                             "mnuConfirmBackupOnExit=&Confirm Backup on Exit",
                                             "mnuSep2=-",
                                             "mnuSaveWinPosOnExit=&Save Window Position on Exit",
                                             "mnuSepRestore=-",
                                             "mnuRestoreBackup=&Restore from Backup..."};
    QTest::newRow("Help") << "mnuHelp"
                          << "Help" << QStringList{"mnuOpenOrvantaGuide=Open Orvanta Guide F1"};
}

void TestMainWindow::menus()
{
    QFETCH(QString, menu);
    QFETCH(QString, title);
    QFETCH(QStringList, items);
    TestRig rig;
    MainWindow form(rig.services());
    auto* found = form.findChild<QMenu*>(menu);
    QVERIFY(found);
    QCOMPARE(found->title(), title);
    QStringList shown;
    // Actions are walked in order, so both the order and the position of each separator are part
    // of the comparison.
    for (const QAction* action : found->actions()) {
        QString item = action->objectName() + "=" + (action->isSeparator() ? QStringLiteral("-") : action->text());
        if (!action->shortcut().isEmpty()) {
            // QKeySequence::toString uses portable text by default, for example "Ctrl+Shift+Z".
            // That is the form written in the data rows.
            item += QLatin1Char(' ') + action->shortcut().toString();
            // The shelf's and the folder-location's pop-up menus show their keys too.
            if (menu == "mnuShelves" || menu == "mnuContext")
                QVERIFY(action->isShortcutVisibleInContextMenu());
        }
        shown << item;
    }
    QCOMPARE(shown, items);

    QStringList bar;
    // Every menu-bar action must own a menu, because its menu() is dereferenced. The bar's order
    // is compared as well as its contents.
    for (const QAction* action : form.menuBar()->actions())
        bar << action->menu()->objectName();
    QCOMPARE(bar, (QStringList{"mnuFile", "mnuCabinet", "mnuShelves", "mnuSettings", "mnuHelp"}));
}

void TestMainWindow::windowOffersNoCloseCommand()
{
    MainWindowFixture window;
    window.open();
    MainWindow& form = *window.form;
    TestRig& rig = window.rig;
    QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(form.minimumSize(), form.maximumSize()); // fixed size
    // A close request of the window system is the exit request: it asks, and never closes the window.
    rig.dialogs.answer(Dialogs::Answer::No);
    // close() returns false when the close event is ignored. With No as the queued answer, exactly
    // one exit box appears and the window stays visible.
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    QCOMPARE(rig.dialogs.boxes.size(), 1);
    QCOMPARE(rig.dialogs.boxes[0].title, QStringLiteral("Exit Orvanta 1.0"));
}

void TestMainWindow::settingsButtonShowsTheSettingsWindowModally()
{
    MainWindowFixture window;
    window.open();
    TestRig& rig = window.rig;
    QString caption;
    // The handler receives the dialog that the button opens. Here it records the dialog's caption
    // and returns 0.
    rig.dialogs.onWindow([&caption](QDialog& shown) {
        caption = shown.windowTitle();
        return 0;
    });
    window.click("cmdSettings");
    // windows lists the object names of the dialogs shown through the rig, so exactly one
    // frmSettings was opened.
    QCOMPARE(rig.dialogs.windows, QStringList{"frmSettings"});
    // The caption starts with a space, as the main window's title does.
    QCOMPARE(caption, QStringLiteral(" Settings"));
}

void TestMainWindow::emptyStoreStartsCentredWithPlaceholders()
{
    TestRig rig;
    // Only the authorised-user entry is stored, so every cabinet, shelf, location and position key
    // is absent.
    rig.put("Startup", "AuthorizedUserID", "$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$aGFzaA");
    MainWindow form(rig.services());
    form.load();
    // With no WinPosX or WinPosY stored, the window lands on the centred point.
    QCOMPARE(form.pos(), centred(form));
    QCOMPARE(form.windowTitle(), QStringLiteral(" Orvanta 1.0"));
    auto* selector = form.findChild<QComboBox*>("cmbCabinets");
    // Three cabinet entries exist even with no names stored. Each reads "CabinetN: " with nothing
    // after the colon.
    QCOMPARE(selector->count(), 3);
    QCOMPARE(selector->itemText(0), QStringLiteral("Cabinet1: "));
    QCOMPARE(selector->itemText(1), QStringLiteral("Cabinet2: "));
    QCOMPARE(selector->itemText(2), QStringLiteral("Cabinet3: "));
    QCOMPARE(selector->currentText(), QStringLiteral("Cabinet1: "));
    // All sixteen shelf labels and all sixteen location labels show the "..." placeholder.
    for (int i = 1; i <= 16; ++i) {
        QCOMPARE(form.findChild<QLabel*>(QStringLiteral("lblShelf%1").arg(i))->text(), QStringLiteral("..."));
        QCOMPARE(form.findChild<QLabel*>(QStringLiteral("lblLocation%1").arg(i))->text(), QStringLiteral("..."));
    }
    auto* shelf1 = form.findChild<QLabel*>("lblShelf1");
    QCOMPARE(background(shelf1), QColor(255, 128, 0));
    QCOMPARE(foreground(shelf1), QColor(0, 0, 0));
    QCOMPARE(background(form.findChild<QLabel*>("lblShelf2")), QColor(192, 0, 0));
    QCOMPARE(form.findChild<QLabel*>("lblActiveCabinetName")->text(), QStringLiteral("Shelves of Cabinet1: "));
    QCOMPARE(form.findChild<QLabel*>("lblActiveShelfName")->text(), QStringLiteral("Locations of Shelf 1: "));
    QCOMPARE(form.findChild<QLabel*>("lblArrow")->text(), QStringLiteral("Shelf 1  "));
    // load() moved and widened the arrow from its design rectangle (2250, 2400, 2685 wide) to row
    // 1's place (2285, 2350, 2800 wide).
    QCOMPARE(Twips::geometry(form.findChild<QLabel*>("lblArrow")), QRectF(2285, 2350, 2800, 195));
    // The marker moved from its design left of 6960 to 6913, and its top of 2190 matches
    // lblLocation1's top.
    QCOMPARE(Twips::geometry(form.findChild<QLabel*>("lblActiveLocationMark")), QRectF(6913, 2190, 77, 77));
    QCOMPARE(rig.selection.activeCabinet, 0);
    QCOMPARE(rig.selection.activeShelf, 1);
    // The cabinet index is 0-based and the shelf number is 1-based. No folder-location is active
    // at start.
    QCOMPARE(rig.selection.activeLocation, Selection::kNone);
    QVERIFY(rig.dialogs.boxes.isEmpty());
    // Loading writes nothing.
    QCoreApplication::processEvents();
    // "<missing>" is the rig's marker for an absent key. processEvents first lets any queued work
    // run, so a deferred write would still show up here.
    QCOMPARE(rig.onDisk("CabinetSettings", "DefaultCabinet"), QStringLiteral("<missing>"));
    QVERIFY(!rig.fileBytes().contains("Signature"));
}

// Rows give the stored text and the expected 0-based cabinet. Absent, empty, non-numeric,
// fractional and overflowing text all give 0, while whole numbers outside 0..2 give 1.
void TestMainWindow::defaultCabinetAtStart_data()
{
    QTest::addColumn<QString>("stored"); // "<missing>" for no key
    QTest::addColumn<int>("shown");
    QTest::newRow("missing") << "<missing>" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("2: the third cabinet") << "2" << 2;
    // "5" and "-1" parse as integers but fall outside 0..2, so they select index 1. Unparsable
    // text selects 0 instead.
    QTest::newRow("5: out of range") << "5" << 1;
    QTest::newRow("-1: out of range") << "-1" << 1;
    QTest::newRow("not a number") << "two" << 0;
    QTest::newRow("not a whole number") << "1.5" << 0;
    // 2147483648 is one more than the largest int, so it fails to parse as an int and is treated
    // like other text.
    QTest::newRow("beyond an int") << "2147483648" << 0;
}

void TestMainWindow::defaultCabinetAtStart()
{
    QFETCH(QString, stored);
    QFETCH(int, shown);
    TestRig rig;
    if (stored != "<missing>")
        rig.put("CabinetSettings", "DefaultCabinet", stored);
    rig.put("CabinetNames", "Cabinet1Name", "Home");
    rig.put("CabinetNames", "Cabinet2Name", "Work");
    rig.put("CabinetNames", "Cabinet3Name", "Archive");
    // Cabinet names are keyed 1-based, but the shelf and location groups use the 0-based index c.
    // Each cabinet gets its own shelf 1 name and location 3 title, so the labels reveal which
    // cabinet was loaded.
    for (int c = 0; c < 3; ++c) {
        rig.put(QStringLiteral("Cabinet%1Shelves").arg(c), "Shelf1Name", QStringLiteral("C%1 first").arg(c));
        rig.put(QStringLiteral("Cabinet%1Shelf1Locations").arg(c),
                QStringLiteral("Cabinet%1Shelf1Location3Title").arg(c), QStringLiteral("C%1 title").arg(c));
    }
    MainWindow form(rig.services());
    form.load();
    const QStringList entries{"Cabinet1: Home", "Cabinet2: Work", "Cabinet3: Archive"};
    QCOMPARE(rig.selection.activeCabinet, shown);
    // entries is indexed by the expected cabinet, so the combo box, the caption and the labels
    // must all agree with selection.activeCabinet.
    QCOMPARE(form.findChild<QComboBox*>("cmbCabinets")->currentText(), entries[shown]);
    QCOMPARE(form.findChild<QComboBox*>("cmbCabinets")->currentIndex(), shown);
    QCOMPARE(form.findChild<QLabel*>("lblActiveCabinetName")->text(), "Shelves of " + entries[shown]);
    QCOMPARE(form.findChild<QLabel*>("lblActiveShelfName")->text(),
             QStringLiteral("Locations of Shelf 1: C%1 first").arg(shown));
    QCOMPARE(form.findChild<QLabel*>("lblShelf1")->text(), QStringLiteral("C%1 first").arg(shown));
    QCOMPARE(form.findChild<QLabel*>("lblLocation3")->text(), QStringLiteral("C%1 title").arg(shown));
}

// x and y are stored as twips strings in WinPosX and WinPosY. keep says whether the window uses
// them or falls back to the centred point.
void TestMainWindow::storedPosition_data()
{
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::addColumn<bool>("keep");
    QTest::newRow("stored") << "1500"
                            << "900" << true;
    QTest::newRow("half twips") << "1282.5"
                                << "15" << true;
    // A window only partly off screen keeps its stored place. Only one wholly off screen, or an
    // unparsable one, is re-centred.
    QTest::newRow("partly off screen is kept") << "-3000"
                                               << "-2000" << true;
    QTest::newRow("wholly off to the right") << "99999"
                                             << "900" << false;
    QTest::newRow("wholly off above") << "1500"
                                      << "-99999" << false;
    QTest::newRow("not a number") << "left"
                                  << "top" << false;
    // Values far beyond any screen coordinate are rejected as well.
    QTest::newRow("beyond any screen's coordinates") << "32212254000"
                                                     << "-32212254000" << false;
}

void TestMainWindow::storedPosition()
{
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(bool, keep);
    TestRig rig;
    rig.put("Startup", "WinPosX", x);
    rig.put("Startup", "WinPosY", y);
    MainWindow form(rig.services());
    form.load();
    const QPoint expected = keep ? QPoint(Twips::toPixels(x.toDouble()), Twips::toPixels(y.toDouble())) : centred(form);
    QCOMPARE(form.pos(), expected);
}

void TestMainWindow::startsCollapsedAndTimer1RestoresTheFullHeight()
{
    TestRig rig;
    MainWindow form(rig.services());
    auto* timer1 = form.findChild<QTimer*>("Timer1");
    auto* timer2 = form.findChild<QTimer*>("Timer2");
    // The intervals and the inactive state are checked right after construction, before load()
    // starts anything.
    QCOMPARE(timer1->interval(), 1000);
    QCOMPARE(timer2->interval(), 500);
    QVERIFY(!timer1->isActive());
    QVERIFY(!timer2->isActive());
    rig.put("Startup", "BackupPath", "/srv/backup");
    form.load();
    // Collapsed, the outer height is 2100 twips. The client then shows only 1335 twips, the height
    // of the black Label3 strip.
    QCOMPARE(form.outerHeightTwips(), 2100);
    const int menu = form.menuBar()->sizeHint().height();
    QCOMPARE(form.height(), menu + Twips::toPixels(1335)); // only the black top strip shows
    QVERIFY(timer1->isActive());
    rig.dialogs.answer(Dialogs::Answer::Ok); // the backup folder's validity message
    // QTRY keeps processing events, so Timer1's 1000 ms tick can fire. Afterwards the outer height
    // is 7000 twips and both timers have stopped.
    QTRY_COMPARE(form.outerHeightTwips(), 7000);
    QCOMPARE(form.height(), menu + Twips::toPixels(MainWindow::kClientHeight));
    QVERIFY(!timer1->isActive());
    QVERIFY(!timer2->isActive());
}

void TestMainWindow::runningTimer1RestoresTheFullHeight()
{
    TestRig rig;
    rig.put("Startup", "BackupPath", "/srv/backup");
    MainWindow form(rig.services());
    form.load();
    // This repeats the expansion using the named constants, and also checks that one message was
    // shown and that every queued answer was used.
    QCOMPARE(form.outerHeightTwips(), MainWindow::kCollapsedHeight);
    rig.dialogs.answer(Dialogs::Answer::Ok); // the backup folder's validity message
    QTRY_COMPARE(form.outerHeightTwips(), MainWindow::kFullHeight);
    QVERIFY(rig.dialogs.scriptDone());
    QCOMPARE(rig.dialogs.boxes.size(), 1);
    QCOMPARE(rig.dialogs.boxes[0].title, QStringLiteral("Orvanta 1.0 - Backup Folder Validity Check"));
    QVERIFY(!form.findChild<QTimer*>("Timer1")->isActive());
}

void TestMainWindow::hintsBlink()
{
    TestRig rig;
    MainWindow form(rig.services());
    auto* timer3 = form.findChild<QTimer*>("Timer3");
    auto* timer4 = form.findChild<QTimer*>("Timer4");
    QVERIFY(timer3->isActive() && timer4->isActive()); // both run from the moment the window exists
    form.load();
    form.findChild<QTimer*>("Timer1")->stop(); // the backup check asks questions of its own
    form.show();
    QCOMPARE(timer3->interval(), 3000);
    QCOMPARE(timer4->interval(), 100);
    QVERIFY(timer3->isActive());
    auto* shelfHint = form.findChild<QLabel*>("lblShelfCaption");
    auto* folderHint = form.findChild<QLabel*>("lblFolderLocCaption");
    // Looked at right after each of Timer3's ticks, once the window has handled it.
    int timer3Ticks = 0;
    // The flags are captured by reference. Using the form as the connection's context ends the
    // connection together with the form.
    bool hiddenAtTimer3 = false;
    bool timer4RunsAtTimer3 = false;
    connect(timer3, &QTimer::timeout, &form, [&] {
        // Qt calls slots in the order they were connected. This connection is made after
        // construction, so it runs after the window's own handling of the same tick.
        ++timer3Ticks;
        hiddenAtTimer3 = !shelfHint->isVisible() && !folderHint->isVisible();
        timer4RunsAtTimer3 = timer4->isActive();
    });
    // Timer4's first tick finds them shown and switches itself off.
    QTRY_VERIFY(!timer4->isActive());
    QVERIFY(shelfHint->isVisible() && folderHint->isVisible());
    QCOMPARE(timer3Ticks, 0);
    // Timer3 hides them and starts Timer4, whose tick shows them again and stops it.
    QTRY_COMPARE_WITH_TIMEOUT(timer3Ticks, 1, 5000);
    QVERIFY(hiddenAtTimer3);
    QVERIFY(timer4RunsAtTimer3);
    QVERIFY(timer3->isActive());
    // About 100 ms later, Timer4's tick shows both hints again and stops Timer4, while Timer3
    // keeps running.
    QTRY_VERIFY(shelfHint->isVisible() && folderHint->isVisible());
    QVERIFY(!timer4->isActive());
}

void TestMainWindow::exitPreferencesSetTheCheckMarks_data()
{
    QTest::addColumn<QString>("promptBackup"); // "<missing>" for no key
    QTest::addColumn<QString>("saveWinPos");
    QTest::addColumn<bool>("confirmChecked");
    QTest::addColumn<bool>("saveChecked");
    // Both items are checked after construction. After load() with no keys, confirm stays checked
    // and save is cleared.
    QTest::newRow("missing") << "<missing>"
                             << "<missing>" << true << false;
    QTest::newRow("off and on") << "0"
                                << "1" << false << true;
    // Any non-zero integer counts as on, including negative numbers.
    QTest::newRow("any number but 0 is on") << "-1"
                                            << "2" << true << true;
    // Unparsable text clears both items, so a missing confirm key and an unparsable one lead to
    // different results.
    QTest::newRow("not numbers leave both clear") << "yes"
                                                  << "yes" << false << false;
}

void TestMainWindow::exitPreferencesSetTheCheckMarks()
{
    QFETCH(QString, promptBackup);
    QFETCH(QString, saveWinPos);
    QFETCH(bool, confirmChecked);
    QFETCH(bool, saveChecked);
    TestRig rig;
    if (promptBackup != "<missing>")
        rig.put("Startup", "PromptBackupOnExit", promptBackup);
    if (saveWinPos != "<missing>")
        rig.put("Startup", "SaveWinPosOnExit", saveWinPos);
    MainWindow form(rig.services());
    auto* confirm = form.findChild<QAction*>("mnuConfirmBackupOnExit");
    auto* save = form.findChild<QAction*>("mnuSaveWinPosOnExit");
    QVERIFY(confirm->isCheckable() && confirm->isChecked()); // checked before the preferences are read
    QVERIFY(save->isCheckable() && save->isChecked());
    form.load();
    QCOMPARE(confirm->isChecked(), confirmChecked);
    QCOMPARE(save->isChecked(), saveChecked);
}

void TestMainWindow::loadingAndAShelfClickReadTheStoreOnce()
{
    TestRig rig;
    rig.put("CabinetSettings", "DefaultCabinet", "1");
    rig.put("Cabinet1Shelves", "Shelf9Name", "Nine");
    rig.put("Cabinet1Shelf9Locations", "Cabinet1Shelf9Location4Title", "Four");
    // Read counting starts here. rig.reads() reports the running total.
    rig.countReads();
    MainWindow form(rig.services());
    // The baseline is taken after construction, so only load()'s reads count. load() must read the
    // store exactly once.
    int before = rig.reads();
    form.load();
    QCOMPARE(rig.reads(), before + 1);

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Sets the full height directly instead of waiting for Timer1, so lblShelf9, 2220 twips down,
    // lies inside the shown area when it is clicked.
    form.setOuterHeightTwips(MainWindow::kFullHeight);
    before = rig.reads();
    QTest::mouseClick(form.findChild<QLabel*>("lblShelf9"), Qt::LeftButton);
    // Choosing shelf 9 of cabinet index 1 costs one read and fills location 4 from that shelf's
    // group.
    QCOMPARE(rig.reads(), before + 1);
    QCOMPARE(form.findChild<QLabel*>("lblLocation4")->text(), QStringLiteral("Four"));
}

ORVANTA_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
