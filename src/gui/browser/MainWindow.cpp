// SPDX-License-Identifier: GPL-3.0-or-later
#include "browser/MainWindow.h"

#include "access/GuardedActions.h"
#include "browser/BookmarkExchange.h"
#include "browser/CabinetSelector.h"
#include "browser/CheckAllWindow.h"
#include "browser/Deleting.h"
#include "browser/FindWindow.h"
#include "browser/FolderDrop.h"
#include "browser/GridCell.h"
#include "browser/HelpPages.h"
#include "browser/LocationPanel.h"
#include "browser/LocationPicking.h"
#include "browser/Palette.h"
#include "browser/Renaming.h"
#include "browser/ShelfColumn.h"
#include "browser/ShelfNameCheck.h"
#include "folders/FolderCheck.h"
#include "folders/LocationFinder.h"
#include "picker/FolderPicker.h"
#include "prefs/BackupCommands.h"
#include "prefs/Restoring.h"
#include "prefs/SettingsWindow.h"
#include "store/CabinetModel.h"
#include "store/Layout.h"
#include "store/LineBreak.h"
#include "store/Preferences.h"
#include "store/SettingsStore.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/FolderChecks.h"
#include "ui/Launcher.h"
#include "ui/ProgramEnder.h"
#include "ui/Selection.h"
#include "ui/StoreAlerts.h"
#include "ui/Twips.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDrag>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <array>

namespace {

const QString kTitle = QStringLiteral(" Orvanta 1.0");
const QString kStoreTitle = QStringLiteral("Store Folder-Location");

// The changes as the Cabinet menu's "Undo" and "Redo" name them.
const QString kRenameCabinet = QStringLiteral("Rename Cabinet");
const QString kDeleteCabinet = QStringLiteral("Delete Cabinet");
const QString kSetDefault = QStringLiteral("Set As Default");
const QString kRenameShelf = QStringLiteral("Rename Shelf");
const QString kDeleteShelf = QStringLiteral("Delete Shelf");
const QString kMoveShelf = QStringLiteral("Move Shelf");
const QString kImportBookmarks = QStringLiteral("Import Desktop Bookmarks");
const QString kNewLocation = QStringLiteral("New Folder-Location");
const QString kRenameTitle = QStringLiteral("Rename Title");
const QString kRemoveLocation = QStringLiteral("Remove Folder-Location");
const QString kMoveLocation = QStringLiteral("Move Folder-Location");
const QString kRestore = QStringLiteral("Restore from Backup");

// How soon after an exit request by Alt+F4 a close request counts as made of the same key press.
constexpr int kCloseFollowsKeyMs = 1000;

// The outer frame's share of the full height: title bar, menu and borders.
constexpr int kFrameHeight = MainWindow::kFullHeight - MainWindow::kClientHeight;
// The black strip at the top, all that the collapsed window shows.
constexpr int kTopStripHeight = 1335;

QLabel* makePicture(QWidget* parent, const char* name, const QString& resource, double left, double top)
{
    QLabel* picture = Controls::label(parent, name, QString(), left, top, 480, 480);
    picture->setPixmap(QPixmap(resource));
    picture->setScaledContents(true);
    return picture;
}

void makeLine(QWidget* parent, const char* name, double x1, double y, double x2)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    Twips::place(line, x1, y, x2 - x1, Twips::kPerPixel);
    Controls::setColors(line, Palette::kWhite, Palette::kWhite);
}

QLabel* makePanel(QWidget* parent, const char* name, double left, double top, double width, double height)
{
    QLabel* panel = Controls::label(parent, name, QString(), left, top, width, height);
    Controls::setColors(panel, Palette::kBlack, Palette::kWhite);
    return panel;
}

QAction* addItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

QMenu* addMenu(QWidget* parent, const char* name, const QString& caption)
{
    auto* menu = new QMenu(caption, parent);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

QTimer* makeTimer(QObject* parent, const char* name, int interval)
{
    auto* timer = new QTimer(parent);
    timer->setObjectName(QLatin1String(name));
    timer->setInterval(interval);
    return timer;
}

// Every section the window may show at start-up, whichever cabinet that is, so that it is read in
// one pass.
QStringList startUpSections()
{
    QStringList sections{Layout::startupSection(), Layout::cabinetSettingsSection()};
    for (int c = 0; c < CabinetSnapshot::kCabinets; ++c)
        sections += CabinetSnapshot::sections(c, 1);
    sections.removeDuplicates();
    return sections;
}

} // namespace

MainWindow::MainWindow(const Services& services, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint),
      m_services(services), m_folderChecker(FolderChecks::fileSystem()), m_history(services.store)
{
    // No close box and no maximise box: the window offers no close command of its own.
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kTitle);
    setWindowIcon(QIcon(QStringLiteral(":/resources/orvanta.png")));
    buildControls();
    buildMenus();
    buildTimers();
    Controls::fitCaptions(this);
    setOuterHeightTwips(kFullHeight);
    // Key presses reach the window before its controls.
    qApp->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &MainWindow::sessionEnding);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildControls()
{
    // The client area keeps its full size; collapsing the window only hides its lower part.
    auto* viewport = new QWidget(this);
    setCentralWidget(viewport);
    m_client = new QWidget(viewport);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setGeometry(0, 0, Twips::toPixels(kClientWidth), Twips::toPixels(kClientHeight));
    Controls::paintBackground(m_client);
    // 8.25-point text throughout, in the platform's sans-serif.
    m_client->setFont(Controls::designFont());

    // Created from the bottom of the drawing order up.
    makePanel(m_client, "Label3", -120, 0, 9690, 1335);
    makeLine(m_client, "Line1", 0, 1320, 9700);
    makePanel(m_client, "Label34", 480, 1395, 3750, 4470);
    makePanel(m_client, "Label4", 5145, 1395, 3780, 885);

    QLabel* heading = Controls::label(m_client, "Label1", QStringLiteral("Select a Cabinet to see its contents:"), 360,
                                      195, 3120, 195);
    heading->setFont(Controls::designFont(8.25, true));
    Controls::setColors(heading, Palette::kBlack, Palette::kWhite);
    heading->setAutoFillBackground(false);
    heading->adjustSize();

    m_selector = new CabinetSelector(m_client, this);
    QPushButton* settings =
        Controls::button(m_client, "cmdSettings", QStringLiteral("Settings..."), 5040, 720, 1425, 465);
    QPushButton* help = Controls::button(m_client, "cmdHelp", QStringLiteral("&Help..."), 6600, 720, 1215, 465);
    QPushButton* exit = Controls::button(m_client, "cmdExit", QStringLiteral("Exit (Alt-F4)"), 7920, 705, 1215, 465);
    connect(settings, &QPushButton::clicked, this, &MainWindow::showSettingsWindow);
    connect(help, &QPushButton::clicked, this, &MainWindow::openHelpFile);
    connect(exit, &QPushButton::clicked, this, &MainWindow::exitAppOnRequest);
    connect(m_selector, &CabinetSelector::cabinetPicked, this, &MainWindow::pickCabinet);
    // Typed text chooses no cabinet: the first one is shown.
    connect(m_selector, &CabinetSelector::textTyped, this, [this] { pickCabinet(0); });
    connect(m_selector, &CabinetSelector::setDefaultRequested, this,
            [this] { undoable(kSetDefault, [this] { saveSelectedAsDefault(); }); });
    connect(m_selector, &CabinetSelector::renameRequested, this,
            [this] { undoable(kRenameCabinet, [this] { refresh(Renaming(m_services).renameCabinet()); }); });
    connect(m_selector, &CabinetSelector::deleteRequested, this,
            [this] { undoable(kDeleteCabinet, [this] { refresh(Deleting(m_services, this).deleteCabinet()); }); });

    for (auto [name, left, top, color] : {std::tuple{"Label5", 6911, 90, QColor(224, 224, 224)},
                                          std::tuple{"Label2", 6960, 120, QColor(128, 128, 128)}}) {
        QLabel* label = Controls::label(m_client, name, QStringLiteral("?"), left, top, 495, 495);
        label->setFont(Controls::designFont(24, true));
        label->setAlignment(Qt::AlignCenter);
        Controls::setColors(label, Palette::kWhite, color);
    }
    makePicture(m_client, "Image1", QStringLiteral(":/resources/cabinet.png"), 5520, 120);
    makePicture(m_client, "Image3", QStringLiteral(":/resources/folder.png"), 8280, 120);
    makePicture(m_client, "imgShelves", QStringLiteral(":/resources/shelf.png"), 3800, 1680);
    makePicture(m_client, "imgLocations", QStringLiteral(":/resources/folder.png"), 8577, 1666);
    makeLine(m_client, "Line2", 480, 1800, 3900);
    makeLine(m_client, "Line3", 5160, 1800, 8633);
    m_shelfHint = Controls::label(m_client, "lblShelfCaption", QStringLiteral("Single Click / Right-Click a Shelf:"),
                                  555, 1920, 2340, 195);
    m_locationHint =
        Controls::label(m_client, "lblFolderLocCaption",
                        QStringLiteral("Double-Click / Right-Click a Folder-Location:"), 5175, 1920, 3150, 195);
    for (QLabel* hint : {m_shelfHint, m_locationHint}) {
        Controls::setColors(hint, Palette::kBlack, Palette::kWhite);
        hint->adjustSize();
    }

    // The folder-locations lie under the arrow, which lies under the shelves; the first
    // folder-location and the marker lie above it.
    m_locations = new LocationPanel(m_client, this);
    m_shelves = new ShelfColumn(m_client, this);
    m_locations->label(1)->raise();
    m_locations->marker()->raise();
    CellGrid* shelfGrid = m_shelves->grid();
    CellGrid* locationGrid = m_locations->grid();
    connect(shelfGrid, &CellGrid::cellPressed, this, &MainWindow::pressShelf);
    connect(shelfGrid, &CellGrid::moved, this, [this](int shelf) { pressShelf(shelf, Qt::LeftButton, QPoint()); });
    connect(shelfGrid, &CellGrid::commanded, this, &MainWindow::commandShelf);
    connect(locationGrid, &CellGrid::cellPressed, this, &MainWindow::pressLocation);
    connect(locationGrid, &CellGrid::cellDoubleClicked, this, &MainWindow::doubleClickLocation);
    connect(locationGrid, &CellGrid::moved, this,
            [this](int location) { pressLocation(location, Qt::LeftButton, QPoint()); });
    connect(locationGrid, &CellGrid::commanded, this, &MainWindow::commandLocation);
    connect(locationGrid, &CellGrid::swapRequested, this, &MainWindow::swapLocation);
    connect(locationGrid, &CellGrid::cellDropped, this,
            [this](int location, const QMimeData* mime) { dropOnLocation(location, *mime); });
    connect(shelfGrid, &CellGrid::cellDropped, this,
            [this](int shelf, const QMimeData* mime) { dropOnShelf(shelf, *mime); });
    connect(locationGrid, &CellGrid::cellDragStarted, this,
            [this](int location) { startDrag(CellDrag::Kind::Location, location); });
    connect(shelfGrid, &CellGrid::swapRequested, this, [this](int shelf, int neighbour) {
        undoable(kMoveShelf, [&] { swapShelves(shelf, neighbour); });
        // The keyboard stays on the shelf it moved.
        m_shelves->grid()->setCurrent(m_services.selection.activeShelf);
    });
    connect(shelfGrid, &CellGrid::cellDragStarted, this,
            [this](int shelf) { startDrag(CellDrag::Kind::Shelf, shelf); });
    Controls::setTabOrder({m_selector->comboBox(), m_selector->defaultCabinetButton(), m_selector->renameButton(),
                           m_selector->deleteButton(), settings, help, exit, shelfGrid, locationGrid});
}

void MainWindow::buildMenus()
{
    menuBar()->setNativeMenuBar(false);

    QMenu* file = addMenu(this, "mnuFile", QStringLiteral("&File"));
    QAction* changeAccessCode = addItem(file, "mnuChangeAccessCode", QStringLiteral("Change Access-Code..."));
    QAction* deleteAllInfo = addItem(file, "mnuDeleteAllInfo", QStringLiteral("Delete All Information..."));
    connect(changeAccessCode, &QAction::triggered, this,
            [this] { GuardedActions(m_services, this).changeAccessCode(); });
    connect(deleteAllInfo, &QAction::triggered, this,
            [this] { GuardedActions(m_services, this).verifyAccessForDeleteAll(); });
    file->addSeparator()->setObjectName(QStringLiteral("mnuSep1"));
    QAction* exit = addItem(file, "mnuExit", QStringLiteral("E&xit (Alt+F4)"));
    connect(exit, &QAction::triggered, this, &MainWindow::exitAppOnRequest);

    QMenu* cabinet = addMenu(this, "mnuCabinet", QStringLiteral("&Cabinet"));
    QAction* setDefault = addItem(cabinet, "mnuSetDefaultCabinet", QStringLiteral("Set As &Default"));
    QAction* renameCabinet = addItem(cabinet, "mnuRenameCabinet", QStringLiteral("&Rename..."));
    QAction* deleteCabinet = addItem(cabinet, "mnuDeleteCabinet", QStringLiteral("Delete..."));
    connect(setDefault, &QAction::triggered, this,
            [this] { undoable(kSetDefault, [this] { saveSelectedAsDefault(); }); });
    connect(renameCabinet, &QAction::triggered, this,
            [this] { undoable(kRenameCabinet, [this] { refresh(Renaming(m_services).renameCabinet()); }); });
    connect(deleteCabinet, &QAction::triggered, this,
            [this] { undoable(kDeleteCabinet, [this] { refresh(Deleting(m_services, this).deleteCabinet()); }); });
    cabinet->addSeparator()->setObjectName(QStringLiteral("mnuSepFind"));
    QAction* find = addItem(cabinet, "mnuFindLocation", QStringLiteral("&Find Folder-Location..."));
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(find, &QAction::triggered, this, &MainWindow::findLocation);
    QAction* checkAll =
        addItem(cabinet, "mnuCheckAllFolderLocations", QStringLiteral("&Check All Folder-Locations..."));
    connect(checkAll, &QAction::triggered, this, &MainWindow::showCheckAllWindow);
    cabinet->addSeparator()->setObjectName(QStringLiteral("mnuSepUndo"));
    m_undo = addItem(cabinet, "mnuUndo", QStringLiteral("&Undo"));
    m_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redo = addItem(cabinet, "mnuRedo", QStringLiteral("&Redo"));
    m_redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    connect(m_undo, &QAction::triggered, this, &MainWindow::undoChange);
    connect(m_redo, &QAction::triggered, this, &MainWindow::redoChange);
    showUndoItems();

    m_shelfMenu = addMenu(this, "mnuShelves", QStringLiteral("&Shelf"));
    m_renameShelf = addItem(m_shelfMenu, "mnuRenameShelf", QStringLiteral("&Rename..."));
    m_deleteShelf = addItem(m_shelfMenu, "mnuDeleteShelf", QStringLiteral("Delete..."));
    connect(m_renameShelf, &QAction::triggered, this,
            [this] { undoable(kRenameShelf, [this] { refresh(Renaming(m_services).renameActiveShelf()); }); });
    connect(m_deleteShelf, &QAction::triggered, this, [this] {
        undoable(kDeleteShelf,
                 [this] { refresh(Deleting(m_services, this).deleteActiveShelf(m_services.selection.activeShelf)); });
    });
    m_shelfMenu->addSeparator()->setObjectName(QStringLiteral("mnuSepBookmarks"));
    QAction* importBookmarks =
        addItem(m_shelfMenu, "mnuImportBookmarks", QStringLiteral("&Import Desktop Bookmarks..."));
    QAction* exportBookmarks =
        addItem(m_shelfMenu, "mnuExportBookmarks", QStringLiteral("&Export to Desktop Bookmarks..."));
    connect(importBookmarks, &QAction::triggered, this, [this] {
        undoable(kImportBookmarks,
                 [this] { refresh(BookmarkExchange(m_services, m_folderChecker, this).importBookmarks()); });
    });
    connect(exportBookmarks, &QAction::triggered, this,
            [this] { BookmarkExchange(m_services, m_folderChecker, this).exportBookmarks(); });

    // Only ever shown as the pop-up menu of a folder-location.
    m_locationMenu = addMenu(this, "mnuContext", QStringLiteral("Folder-&Location"));
    m_newLocation = addItem(m_locationMenu, "mnuNewLocation", QStringLiteral("&New Folder-Location (Shortcut)..."));
    m_renameLocation = addItem(m_locationMenu, "mnuRenameLocation", QStringLiteral("&Rename Title..."));
    m_removeLocation = addItem(m_locationMenu, "mnuRemoveFolderLocation", QStringLiteral("Remove..."));
    connect(m_newLocation, &QAction::triggered, this,
            [this] { undoable(kNewLocation, [this] { setNewFolderLocation(); }); });
    connect(m_renameLocation, &QAction::triggered, this,
            [this] { undoable(kRenameTitle, [this] { refresh(Renaming(m_services).renameFolderLocation()); }); });
    connect(m_removeLocation, &QAction::triggered, this, [this] {
        undoable(kRemoveLocation, [this] { refresh(Deleting(m_services, this).removeActiveLocation()); });
    });

    QMenu* settings = addMenu(this, "mnuSettings", QStringLiteral("S&ettings"));
    QAction* backupNow = addItem(settings, "mnuBackupNow", QStringLiteral("Backup &Now..."));
    QAction* restore = addItem(settings, "mnuRestoreBackup", QStringLiteral("&Restore from Backup..."));
    connect(restore, &QAction::triggered, this, &MainWindow::restoreFromBackup);
    QAction* openBackupFolder = addItem(settings, "mnuOpenBackupFolder", QStringLiteral("&Open Backup Folder"));
    QAction* setBackupLocation = addItem(settings, "mnuSetBackupLocation", QStringLiteral("Set Backup &Location..."));
    connect(backupNow, &QAction::triggered, this, [this] { BackupCommands(m_services, this).backupNow(); });
    connect(openBackupFolder, &QAction::triggered, this,
            [this] { BackupCommands(m_services, this).openBackupFolder(); });
    connect(setBackupLocation, &QAction::triggered, this,
            [this] { BackupCommands(m_services, this).setBackupLocation(); });
    m_confirmBackupOnExit = addItem(settings, "mnuConfirmBackupOnExit", QStringLiteral("&Confirm Backup on Exit"));
    settings->addSeparator()->setObjectName(QStringLiteral("mnuSep2"));
    m_saveWinPosOnExit = addItem(settings, "mnuSaveWinPosOnExit", QStringLiteral("&Save Window Position on Exit"));
    for (QAction* check : {m_confirmBackupOnExit, m_saveWinPosOnExit}) {
        check->setCheckable(true);
        check->setChecked(true);
    }
    connect(m_confirmBackupOnExit, &QAction::triggered, this,
            [this] { flipPreference(Layout::promptBackupOnExit(), m_confirmBackupOnExit); });
    connect(m_saveWinPosOnExit, &QAction::triggered, this,
            [this] { flipPreference(Layout::saveWinPosOnExit(), m_saveWinPosOnExit); });

    QMenu* help = addMenu(this, "mnuHelp", QStringLiteral("Help"));
    QAction* guide = addItem(help, "mnuOpenOrvantaGuide", QStringLiteral("Open Orvanta Guide"));
    connect(guide, &QAction::triggered, this, &MainWindow::openHelpFile);

    for (QMenu* menu : {file, cabinet, m_shelfMenu, settings, help})
        menuBar()->addMenu(menu);
}

void MainWindow::buildTimers()
{
    m_backupCheckTimer = makeTimer(this, "Timer1", 1000);
    connect(m_backupCheckTimer, &QTimer::timeout, this, &MainWindow::backupCheckTick);
    m_endTimer = makeTimer(this, "Timer2", 500);
    connect(m_endTimer, &QTimer::timeout, this, &MainWindow::endTick);
    m_hideHintsTimer = makeTimer(this, "Timer3", 3000);
    connect(m_hideHintsTimer, &QTimer::timeout, this, &MainWindow::hideHintsTick);
    m_showHintsTimer = makeTimer(this, "Timer4", 100);
    connect(m_showHintsTimer, &QTimer::timeout, this, &MainWindow::showHintsTick);
    // The hints blink from the moment the window exists.
    m_hideHintsTimer->start();
    m_showHintsTimer->start();
}

void MainWindow::setOuterHeightTwips(int twips)
{
    m_outerHeightTwips = twips;
    const int menuHeight = menuBar()->sizeHint().height();
    const int visible = twips <= kCollapsedHeight ? kTopStripHeight : std::min(twips - kFrameHeight, kClientHeight);
    setFixedSize(Twips::toPixels(kClientWidth), menuHeight + Twips::toPixels(visible));
}

void MainWindow::placeWindow(const StoreValues& values)
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect screenArea = screen->geometry();
    const double centredLeft = Twips::fromPixels(screenArea.left()) +
                               (Twips::fromPixels(screenArea.width()) - Twips::fromPixels(frameGeometry().width())) / 2;
    const double centredTop =
        Twips::fromPixels(screenArea.top()) + (Twips::fromPixels(screenArea.height()) - kFullHeight) / 2;

    // A stored value that is no number, or beyond any screen's coordinates, reads as the centred position.
    double left = values.number(Layout::winPosX()).value_or(centredLeft);
    double top = values.number(Layout::winPosY()).value_or(centredTop);

    // The window has no close box: lying wholly off every screen it could never be reached.
    const QRect wanted(Twips::toPixels(left), Twips::toPixels(top), frameGeometry().width(),
                       menuBar()->sizeHint().height() + Twips::toPixels(kClientHeight));
    const QList<QScreen*> screens = QGuiApplication::screens();
    const bool visible = std::any_of(screens.begin(), screens.end(),
                                     [&wanted](const QScreen* s) { return s->geometry().intersects(wanted); });
    if (!visible) {
        left = centredLeft;
        top = centredTop;
    }
    move(Twips::toPixels(left), Twips::toPixels(top));
}

void MainWindow::load()
{
    const StoreValues values = m_services.store.readSections(startUpSections());
    placeWindow(values);
    setOuterHeightTwips(kFullHeight);
    const ExitPreferences preferences = ExitPreferences::from(values);
    m_confirmBackupOnExit->setChecked(ExitPreferences::isOn(preferences.confirmBackup));
    m_saveWinPosOnExit->setChecked(ExitPreferences::isOn(preferences.saveWindowPosition));

    // No default stored: the first cabinet; one that is no cabinet's: the second.
    Selection& selection = m_services.selection;
    const int cabinet = static_cast<int>(values.number(Layout::defaultCabinet()).value_or(0));
    selection.activeCabinet = cabinet < 0 || cabinet >= CabinetSnapshot::kCabinets ? 1 : cabinet;
    selection.activeShelf = 1;
    showSnapshot(CabinetSnapshot(selection.activeCabinet, selection.activeShelf, values));

    setOuterHeightTwips(kCollapsedHeight);
    m_backupCheckTimer->start();
    m_locations->markLocation(1);
    update();
}

void MainWindow::reload()
{
    const Selection& selection = m_services.selection;
    showSnapshot(CabinetModel(m_services.store).read(selection.activeCabinet, selection.activeShelf));
}

void MainWindow::showSnapshot(const CabinetSnapshot& snapshot)
{
    Selection& selection = m_services.selection;
    selection.activeLocation = Selection::kNone;
    const int shelf = selection.activeShelf;
    m_selector->showEntries(snapshot, selection.activeCabinet);
    m_selector->showCaption();
    m_shelves->grid()->setAccessibleName(m_selector->caption()->text());
    m_shelves->showShelves(snapshot, shelf);
    m_shelves->moveArrow(shelf);
    m_locations->showCaption(shelf, snapshot.shelfName(shelf));
    m_locations->showTitles(snapshot);
    showCutMark();
}

void MainWindow::showCutMark()
{
    const Selection& selection = m_services.selection;
    const bool here = m_cut && m_cut->cabinet == selection.activeCabinet && m_cut->shelf == selection.activeShelf;
    m_locations->grid()->setCutMark(here ? m_cut->location : 0);
}

void MainWindow::undoable(const QString& name, const std::function<void()>& change)
{
    // A change made of others is one step.
    if (m_recording) {
        change();
        return;
    }
    const Selection where = m_services.selection;
    const StoreChange::Contents before = m_history.contents();
    m_recording = true;
    change();
    m_recording = false;
    m_history.record(name, {where.activeCabinet, where.activeShelf}, before);
    showUndoItems();
}

void MainWindow::undoChange()
{
    if (!m_history.canUndo())
        return;
    showHistoryOutcome(m_history.undo(), QStringLiteral("Undo"));
}

void MainWindow::redoChange()
{
    if (!m_history.canRedo())
        return;
    showHistoryOutcome(m_history.redo(), QStringLiteral("Redo"));
}

void MainWindow::showHistoryOutcome(ChangeHistory::Outcome outcome, const QString& title)
{
    switch (outcome) {
    case ChangeHistory::Outcome::Done: {
        // What was undone or redone is shown where it was made.
        Selection& selection = m_services.selection;
        selection.activeCabinet = m_history.place().cabinet;
        selection.activeShelf = m_history.place().shelf;
        m_cut.reset();
        break;
    }
    case ChangeHistory::Outcome::NotStored:
        StoreAlerts::reportNotStored(m_services.store, m_services.dialogs);
        break;
    case ChangeHistory::Outcome::ChangedSince:
        m_services.dialogs.message(QStringLiteral("The cabinets were changed since, so this change can no longer be "
                                                  "undone or redone."),
                                   title, Dialogs::Buttons::Ok, Dialogs::Icon::Exclamation);
        break;
    }
    showUndoItems();
    reload();
}

void MainWindow::showUndoItems()
{
    m_undo->setEnabled(m_history.canUndo());
    m_undo->setText(m_history.canUndo() ? QStringLiteral("&Undo ") + m_history.undoName() : QStringLiteral("&Undo"));
    m_redo->setEnabled(m_history.canRedo());
    m_redo->setText(m_history.canRedo() ? QStringLiteral("&Redo ") + m_history.redoName() : QStringLiteral("&Redo"));
}

void MainWindow::restoreFromBackup()
{
    const Selection where = m_services.selection;
    const StoreChange::Contents before = m_history.contents();
    Restoring(m_services, m_folderChecker, this).restoreFromBackup([this, where, before] {
        // Everything before a restore belongs to cabinets that are gone; the restore itself can be undone.
        m_history.clear();
        m_history.record(kRestore, {where.activeCabinet, 1}, before);
        m_cut.reset();
        showUndoItems();
        refresh(Refresh::WindowFromShelf1);
    });
}

void MainWindow::refresh(Refresh refresh)
{
    switch (refresh) {
    case Refresh::None:
        return;
    case Refresh::WindowFromShelf1:
        m_services.selection.activeShelf = 1;
        break;
    case Refresh::Window:
        break;
    }
    reload();
}

// ---- Cabinet selector ----

void MainWindow::pickCabinet(int index)
{
    Selection& selection = m_services.selection;
    selection.activeCabinet = index >= 0 && index < CabinetSnapshot::kCabinets ? index : 0;
    selection.activeShelf = 1;
    reload();
}

void MainWindow::saveSelectedAsDefault()
{
    // No selection stands for the first cabinet.
    const int index = m_selector->currentIndex();
    const int cabinet = index >= 0 && index < CabinetSnapshot::kCabinets ? index : 0;
    m_services.selection.activeCabinet = cabinet;
    if (!CabinetModel(m_services.store).saveDefaultCabinet(cabinet))
        StoreAlerts::reportNotStored(m_services.store, m_services.dialogs);
}

// ---- Shelf column ----

void MainWindow::pressShelf(int shelf, Qt::MouseButton button, const QPoint& globalPos)
{
    m_services.selection.activeShelf = shelf;
    const CabinetSnapshot snapshot = CabinetModel(m_services.store).read(m_services.selection.activeCabinet, shelf);
    showSnapshot(snapshot);
    // The shelf just clicked shows its name as stored: nothing at all when it has none.
    m_shelves->setShelfText(shelf, snapshot.shelfName(shelf));
    if (button == Qt::RightButton)
        m_shelfMenu->popup(globalPos);
}

// ---- Folder-location panel ----

void MainWindow::showLocationInTitle(int location)
{
    const Selection& selection = m_services.selection;
    const QString path =
        CabinetModel(m_services.store).locationPath(selection.activeCabinet, selection.activeShelf, location);
    m_locations->markLocation(location);
    m_locations->grid()->setSelected(location);
    setWindowTitle(kTitle + QStringLiteral(" [") + path + QStringLiteral("]"));
}

void MainWindow::pressLocation(int location, Qt::MouseButton button, const QPoint& globalPos)
{
    m_services.selection.activeLocation = location;
    showLocationInTitle(location);
    if (button == Qt::RightButton)
        m_locationMenu->popup(globalPos);
}

void MainWindow::doubleClickLocation(int location)
{
    m_services.selection.activeLocation = location;
    showLocationInTitle(location);
    openLocation();
}

namespace {

// Where a key opens a cell's pop-up menu: at its middle.
QPoint menuPosition(const QWidget* cell)
{
    return cell->mapToGlobal(cell->rect().center());
}

} // namespace

void MainWindow::commandShelf(int shelf, CellGrid::Command command)
{
    switch (command) {
    case CellGrid::Command::Rename:
        m_renameShelf->trigger();
        break;
    case CellGrid::Command::Remove:
        m_deleteShelf->trigger();
        break;
    case CellGrid::Command::Menu:
        pressShelf(shelf, Qt::RightButton, menuPosition(m_shelves->label(shelf)));
        break;
    case CellGrid::Command::Open:
    case CellGrid::Command::Insert:
    case CellGrid::Command::Cut:
    case CellGrid::Command::Paste:
        break;
    }
}

void MainWindow::commandLocation(int location, CellGrid::Command command)
{
    if (command == CellGrid::Command::Open) {
        doubleClickLocation(location);
        return;
    }
    if (command == CellGrid::Command::Menu) {
        pressLocation(location, Qt::RightButton, menuPosition(m_locations->label(location)));
        return;
    }
    // As the menu's items are reached: the folder-location is made active first.
    pressLocation(location, Qt::LeftButton, QPoint());
    switch (command) {
    case CellGrid::Command::Rename:
        m_renameLocation->trigger();
        break;
    case CellGrid::Command::Remove:
        m_removeLocation->trigger();
        break;
    case CellGrid::Command::Insert:
        m_newLocation->trigger();
        break;
    case CellGrid::Command::Cut:
        cutLocation(location);
        break;
    case CellGrid::Command::Paste:
        pasteLocation(location);
        break;
    case CellGrid::Command::Open:
    case CellGrid::Command::Menu:
        break;
    }
}

bool MainWindow::confirmReplacing(int location, const QString& oldTitle, const QString& newTitle)
{
    return m_services.dialogs.message(
               QStringLiteral("Folder-Location %1 already holds ''%2''.").arg(location).arg(oldTitle) + kCrLf + kCrLf +
                   QStringLiteral("Replace it with ''%1''?").arg(newTitle),
               QStringLiteral("Replace Folder-Location"), Dialogs::Buttons::YesNoDefaultNo,
               Dialogs::Icon::Question) == Dialogs::Answer::Yes;
}

void MainWindow::storeFolder(int s, int l, const QMimeData& mime)
{
    const FolderDrop drop = FolderDrop::from(mime);
    if (!drop.ok()) {
        m_services.dialogs.message(drop.error, kStoreTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Exclamation);
        return;
    }
    // A folder on a share that hangs counts as not there once its check has had no answer in time.
    const FolderOutcome outcome = FolderChecks::outcomes(m_folderChecker, {drop.path}).constFirst();
    if (outcome.kind != FolderOutcome::Kind::There) {
        m_services.dialogs.message(FolderDrop::notFound(drop.path, outcome.file), kStoreTitle, Dialogs::Buttons::Ok,
                                   Dialogs::Icon::Exclamation);
        return;
    }
    const int c = m_services.selection.activeCabinet;
    const bool named = ShelfNameCheck(m_services).isNamed(c, s, Dialogs::Icon::Critical);
    reload();
    if (!named)
        return;
    CabinetModel model(m_services.store);
    const CabinetSnapshot snapshot = model.read(c, s);
    for (int free = 1; l == 0 && free <= CabinetSnapshot::kLocations; ++free) {
        if (snapshot.path(free).isEmpty())
            l = free;
    }
    if (l == 0) {
        m_services.dialogs.message(QStringLiteral("This shelf is full."), kStoreTitle, Dialogs::Buttons::Ok,
                                   Dialogs::Icon::Exclamation);
        return;
    }
    const QString title = FolderDrop::proposedTitle(drop.path);
    if (!snapshot.path(l).isEmpty() && !confirmReplacing(l, snapshot.title(l), title))
        return;
    if (!model.storeLocation(c, s, l, title, drop.path))
        StoreAlerts::reportNotStored(m_services.store, m_services.dialogs);
    reload();
    if (s == m_services.selection.activeShelf)
        pressLocation(l, Qt::LeftButton, QPoint());
}

void MainWindow::cutLocation(int location)
{
    const Selection& selection = m_services.selection;
    const LocationSlot slot{selection.activeCabinet, selection.activeShelf, location};
    // An empty folder-location has nothing to move.
    if (CabinetModel(m_services.store).locationPath(slot.cabinet, slot.shelf, slot.location).isEmpty())
        m_cut.reset();
    else
        m_cut = slot;
    showCutMark();
}

void MainWindow::pasteLocation(int location)
{
    const Selection& selection = m_services.selection;
    const LocationSlot to{selection.activeCabinet, selection.activeShelf, location};
    CabinetModel model(m_services.store);
    // What was cut may have been removed since: then the clipboard's folder is pasted.
    if (m_cut && model.locationPath(m_cut->cabinet, m_cut->shelf, m_cut->location).isEmpty())
        m_cut.reset();
    if (!m_cut) {
        const QMimeData nothing;
        const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
        undoable(kStoreTitle, [&] { storeFolder(to.shelf, to.location, clipboard ? *clipboard : nothing); });
        return;
    }
    if (*m_cut == to)
        return;
    const bool named = ShelfNameCheck(m_services).isNamed(to.cabinet, to.shelf, Dialogs::Icon::Critical);
    reload();
    if (!named)
        return;
    const CabinetSnapshot target = model.read(to.cabinet, to.shelf);
    const CabinetSnapshot source = model.read(m_cut->cabinet, m_cut->shelf);
    if (!target.path(location).isEmpty() &&
        !confirmReplacing(location, target.title(location), source.title(m_cut->location))) {
        pressLocation(location, Qt::LeftButton, QPoint());
        return;
    }
    undoable(kMoveLocation, [&] {
        if (model.moveLocation(*m_cut, to))
            m_cut.reset();
        else
            StoreAlerts::reportNotStored(m_services.store, m_services.dialogs);
    });
    reload();
    pressLocation(location, Qt::LeftButton, QPoint());
}

void MainWindow::swapLocation(int location, int neighbour)
{
    const Selection& selection = m_services.selection;
    undoable(kMoveLocation, [&] {
        swapSlots({selection.activeCabinet, selection.activeShelf, location},
                  {selection.activeCabinet, selection.activeShelf, neighbour});
    });
}

void MainWindow::swapSlots(const LocationSlot& here, const LocationSlot& there)
{
    if (here == there)
        return;
    int follow = here.location;
    if (CabinetModel(m_services.store).swapLocations(here, there)) {
        follow = there.location;
        followCut(here, there, true);
    } else {
        StoreAlerts::reportNotStored(m_services.store, m_services.dialogs);
    }
    reload();
    m_locations->grid()->setCurrent(follow);
    pressLocation(follow, Qt::LeftButton, QPoint());
}

void MainWindow::followCut(const LocationSlot& from, const LocationSlot& to, bool swapped)
{
    if (m_cut == from)
        m_cut = to;
    else if (swapped && m_cut == to)
        m_cut = from;
}

void MainWindow::startDrag(CellDrag::Kind kind, int number)
{
    const Selection& selection = m_services.selection;
    const bool shelf = kind == CellDrag::Kind::Shelf;
    const CellDrag dragged{kind, {selection.activeCabinet, shelf ? number : selection.activeShelf, shelf ? 1 : number}};
    // An empty folder-location has nothing to move.
    if (!shelf && CabinetModel(m_services.store)
                      .locationPath(dragged.slot.cabinet, dragged.slot.shelf, dragged.slot.location)
                      .isEmpty())
        return;
    auto* drag = new QDrag(shelf ? m_shelves->label(number) : m_locations->label(number));
    drag->setMimeData(dragged.toMimeData());
    drag->exec(Qt::MoveAction);
}

void MainWindow::dropOnLocation(int location, const QMimeData& mime)
{
    const Selection& selection = m_services.selection;
    const std::optional<CellDrag> dragged = CellDrag::from(mime);
    if (!dragged) {
        undoable(kStoreTitle, [&] { storeFolder(selection.activeShelf, location, mime); });
        return;
    }
    // A shelf has no place among the folder-locations.
    if (dragged->kind == CellDrag::Kind::Location)
        undoable(kMoveLocation, [&] {
            swapSlots(dragged->slot, {selection.activeCabinet, selection.activeShelf, location});
        });
}

void MainWindow::dropOnShelf(int shelf, const QMimeData& mime)
{
    const std::optional<CellDrag> dragged = CellDrag::from(mime);
    if (!dragged)
        undoable(kStoreTitle, [&] { storeFolder(shelf, 0, mime); });
    else if (dragged->kind == CellDrag::Kind::Shelf)
        undoable(kMoveShelf, [&] { swapShelves(dragged->slot.shelf, shelf); });
    else
        undoable(kMoveLocation, [&] { moveToShelf(dragged->slot, shelf); });
}

void MainWindow::moveToShelf(const LocationSlot& from, int shelf)
{
    const int c = m_services.selection.activeCabinet;
    if (from.cabinet == c && from.shelf == shelf)
        return;
    const bool named = ShelfNameCheck(m_services).isNamed(c, shelf, Dialogs::Icon::Critical);
    reload();
    if (!named)
        return;
    CabinetModel model(m_services.store);
    const CabinetSnapshot target = model.read(c, shelf);
    int free = 1;
    while (free <= CabinetSnapshot::kLocations && !target.path(free).isEmpty())
        ++free;
    if (free > CabinetSnapshot::kLocations) {
        m_services.dialogs.message(QStringLiteral("This shelf is full."), kStoreTitle, Dialogs::Buttons::Ok,
                                   Dialogs::Icon::Exclamation);
        return;
    }
    const LocationSlot to{c, shelf, free};
    if (model.moveLocation(from, to))
        followCut(from, to, false);
    else
        StoreAlerts::reportNotStored(m_services.store, m_services.dialogs);
    reload();
}

void MainWindow::swapShelves(int a, int b)
{
    if (a == b)
        return;
    Selection& selection = m_services.selection;
    const int c = selection.activeCabinet;
    if (CabinetModel(m_services.store).swapShelves(c, a, b)) {
        // The active shelf, and what Ctrl+X picked up, go where their shelf went.
        if (selection.activeShelf == a || selection.activeShelf == b)
            selection.activeShelf = selection.activeShelf == a ? b : a;
        if (m_cut && m_cut->cabinet == c && (m_cut->shelf == a || m_cut->shelf == b))
            m_cut->shelf = m_cut->shelf == a ? b : a;
    } else {
        StoreAlerts::reportNotStored(m_services.store, m_services.dialogs);
    }
    pressShelf(selection.activeShelf, Qt::LeftButton, QPoint());
}

void MainWindow::cycleFocus(bool backwards)
{
    QWidget* top = m_selector->comboBox();
    const std::array<QWidget*, 3> regions{top, m_shelves->grid(), m_locations->grid()};
    QWidget* focus = QApplication::focusWidget();
    // Anything but the two views belongs to the top strip.
    std::size_t at = 0;
    if (focus == regions[1])
        at = 1;
    else if (focus == regions[2])
        at = 2;
    regions[(at + (backwards ? 2 : 1)) % regions.size()]->setFocus(Qt::OtherFocusReason);
}

void MainWindow::openLocation()
{
    const Selection& selection = m_services.selection;
    openFolder(CabinetModel(m_services.store)
                   .locationPath(selection.activeCabinet, selection.activeShelf, selection.activeLocation));
}

void MainWindow::openFolder(const QString& path)
{
    if (!path.isEmpty()) {
        // The file manager is not started for a folder that does not exist, so that failure is
        // reported here.
        m_services.launcher.openFolder(path, Launcher::WindowState::NormalWithFocus, this,
                                       [this, path](int error) { reportFolderNotOpened(path, error); });
        return;
    }
    m_services.dialogs.message(
        QStringLiteral("The Folder-Location was found empty.") + kCrLf + kCrLf +
            QStringLiteral("To memorize a new folder-path in this Folder-Location, right-click on this "
                           "Folder-Location again and choose ''New Folder Location...''"),
        QStringLiteral("Open Location"), Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
}

void MainWindow::reportFolderNotOpened(const QString& path, int error)
{
    QString reason;
    switch (error) {
    case Launcher::kPathNotFound:
    case Launcher::kFileNotFound:
        reason = QStringLiteral("It was not found: it may have been moved, renamed or deleted.");
        break;
    case Launcher::kNoAssociation:
    case Launcher::kCannotStart:
        reason = QStringLiteral("No file manager could be started to show it.");
        break;
    default:
        reason = QStringLiteral("The file manager reported error %1.").arg(error);
        break;
    }
    m_services.dialogs.message(QStringLiteral("The folder of this Folder-Location could not be opened:") + kCrLf +
                                   path + kCrLf + kCrLf + reason,
                               QStringLiteral("Open Location"), Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
}

void MainWindow::findLocation()
{
    FindWindow window(LocationFinder::read(m_services.store), this);
    window.move(pos());
    m_services.dialogs.exec(window);
    const std::optional<FindWindow::Choice> choice = window.choice();
    if (!choice)
        return;
    if (choice->action == FindWindow::Choice::Action::Open) {
        openFolder(CabinetModel(m_services.store).locationPath(choice->cabinet, choice->shelf, choice->location));
        return;
    }
    // As the user would reach it: the cabinet picked, the shelf clicked, the folder-location clicked.
    pickCabinet(choice->cabinet);
    pressShelf(choice->shelf, Qt::LeftButton, QPoint());
    pressLocation(choice->location, Qt::LeftButton, QPoint());
    m_locations->grid()->setFocus(Qt::OtherFocusReason);
}

void MainWindow::setNewFolderLocation()
{
    const Selection target = m_services.selection;
    const bool named = ShelfNameCheck(m_services).activeIsNamed(Dialogs::Icon::Critical);
    // Looking at the shelf's name shows the shelves and captions anew.
    reload();
    if (!named)
        return;
    const std::optional<FolderPicker::Choice> choice = LocationPicking::choose(m_services, this);
    if (!choice)
        return;
    if (!CabinetModel(m_services.store)
             .storeLocation(target.activeCabinet, target.activeShelf, target.activeLocation, choice->title,
                            choice->path))
        StoreAlerts::reportNotStored(m_services.store, m_services.dialogs);
    reload();
}

void MainWindow::setFolderChecker(std::shared_ptr<const FolderChecker> checker)
{
    m_folderChecker = checker;
    m_locations->setFolderChecker(std::move(checker));
}

void MainWindow::showCheckAllWindow()
{
    CheckAllWindow window(m_services, m_folderChecker, this);
    // Each change the window makes is a step of its own, noted once it is made.
    StoreChange::Contents before = m_history.contents();
    connect(&window, &CheckAllWindow::storeChanged, this, [this, &before](const QString& change) {
        const Selection& selection = m_services.selection;
        before = m_history.record(change, {selection.activeCabinet, selection.activeShelf}, before);
        showUndoItems();
        reload();
    });
    m_services.dialogs.exec(window);
}

void MainWindow::showSettingsWindow()
{
    SettingsWindow window(m_services, this);
    m_services.dialogs.exec(window);
    const std::optional<PreferenceChanges> changes = window.changes();
    if (!changes)
        return;
    if (!changes->store(m_services.store))
        StoreAlerts::reportNotStored(m_services.store, m_services.dialogs);
    loadExitPreferences();
}

void MainWindow::loadExitPreferences()
{
    const ExitPreferences preferences = ExitPreferences::read(m_services.store);
    m_confirmBackupOnExit->setChecked(ExitPreferences::isOn(preferences.confirmBackup));
    m_saveWinPosOnExit->setChecked(ExitPreferences::isOn(preferences.saveWindowPosition));
}

void MainWindow::flipPreference(const Setting& setting, QAction* item)
{
    // The item has toggled its mark already: it was checked when it is clear now.
    const bool wasChecked = !item->isChecked();
    if (!m_services.store.save(setting, wasChecked ? QStringLiteral("0") : QStringLiteral("1")))
        StoreAlerts::reportNotStored(m_services.store, m_services.dialogs);
    loadExitPreferences();
}

void MainWindow::openHelpFile()
{
    HelpPages(m_services, this, QCoreApplication::applicationDirPath()).openHelpFile();
}

// ---- Leaving ----

void MainWindow::exitAppOnRequest()
{
    m_askingToExit = true;
    const Dialogs::Answer answer = m_services.dialogs.message(QStringLiteral("Are you sure you want to exit Orvanta?"),
                                                              QStringLiteral("Exit Orvanta 1.0"),
                                                              Dialogs::Buttons::YesNo, Dialogs::Icon::Question);
    m_askingToExit = false;
    if (answer != Dialogs::Answer::Yes)
        return;
    const ExitPreferences preferences = ExitPreferences::read(m_services.store);
    const auto leave = [this, preferences] {
        if (preferences.saveWindowPosition == 1 &&
            !ExitPreferences::storeWindowPosition(m_services.store, Twips::fromPixels(x()), Twips::fromPixels(y())))
            StoreAlerts::reportNotStored(m_services.store, m_services.dialogs);
        setOuterHeightTwips(kCollapsedHeight);
        m_ending = true;
        m_endTimer->start();
    };
    // "Confirm Backup on Exit": the backup is offered before the window collapses, which waits for
    // its file to be written.
    if (ExitPreferences::isOn(preferences.confirmBackup))
        BackupCommands(m_services, this).backupNow(leave);
    else
        leave();
}

void MainWindow::sessionEnding()
{
    m_services.ender.endProgram();
}

void MainWindow::endTick()
{
    m_endTimer->stop();
    m_services.ender.endProgram();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != this)
        return QMainWindow::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_F6 && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
        cycleFocus(modifiers == Qt::ShiftModifier);
        return true;
    }
    if (key->key() != Qt::Key_F4 || !(key->modifiers() & Qt::AltModifier))
        return QMainWindow::eventFilter(watched, event);
    // One request for each press, however long the keys are held.
    if (!key->isAutoRepeat()) {
        exitAppOnRequest();
        m_sinceExitKey.start();
    }
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The program ends only through its own sequence, never by the window closing.
    event->ignore();
    // A window manager turns Alt+F4 into a close request: that is the exit request, once. One made
    // of a key press already handled, or while the program asks or is ending, is passed over.
    if (m_askingToExit || m_ending || (m_sinceExitKey.isValid() && m_sinceExitKey.elapsed() < kCloseFollowsKeyMs))
        return;
    exitAppOnRequest();
}

// ---- Timers ----

void MainWindow::backupCheckTick()
{
    setOuterHeightTwips(kFullHeight);
    m_backupCheckTimer->stop();
    BackupCommands(m_services, this).startUpCheck();
}

void MainWindow::hideHintsTick()
{
    m_shelfHint->hide();
    m_locationHint->hide();
    m_showHintsTimer->start();
}

void MainWindow::showHintsTick()
{
    m_shelfHint->show();
    m_locationHint->show();
    m_showHintsTimer->stop();
}
