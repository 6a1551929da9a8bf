// SPDX-License-Identifier: GPL-3.0-or-later
#include "browser/MainWindow.h"

#include "access/GuardedActions.h"
#include "browser/Backdrop.h"
#include "browser/BrowserCommands.h"
#include "browser/CabinetSelector.h"
#include "browser/FindCommand.h"
#include "browser/HelpPages.h"
#include "browser/LocationPanel.h"
#include "browser/Palette.h"
#include "browser/ShelfColumn.h"
#include "browser/TrayMenu.h"
#include "browser/WindowPlacement.h"
#include "operations/FolderOpening.h"
#include "operations/OperationResult.h"
#include "prefs/BackupCommands.h"
#include "prefs/PreferenceItems.h"
#include "store/Layout.h"
#include "store/Preferences.h"
#include "store/SettingsStore.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/FolderChecks.h"
#include "ui/ProgramEnder.h"
#include "ui/Selection.h"
#include "ui/StoreAlerts.h"
#include "ui/Twips.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDrag>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

namespace {

// How soon after an exit request by Alt+F4 a close request counts as made of the same key press.
constexpr int kCloseFollowsKeyMs = 1000;

// The outer frame's share of the full height: title bar, menu and borders.
constexpr int kFrameHeight = MainWindow::kFullHeight - MainWindow::kClientHeight;
// The black strip at the top, all that the collapsed window shows.
constexpr int kTopStripHeight = 1335;

// The timer is owned by the window and is only configured here, not started. The interval is in
// milliseconds.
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
    // For each cabinet only the sections of shelf 1 are gathered, since the start-up always shows
    // shelf 1. Repeats among the lists are dropped, so each section is named once in the read.
    QStringList sections{Layout::startupSection(), Layout::cabinetSettingsSection()};
    for (int c = 0; c < CabinetSnapshot::kCabinets; ++c)
        sections += CabinetSnapshot::sections(c, 1);
    sections.removeDuplicates();
    return sections;
}

// The keys of them that the start-up reads: the window's place, the exit preferences, the default
// cabinet and each cabinet's first shelf. A section may hold many more, which the start-up leaves
// unread.
QStringList startUpKeys()
{
    QStringList keys;
    for (const Setting& setting : {Layout::winPosX(), Layout::winPosY(), Layout::promptBackupOnExit(),
                                   Layout::saveWinPosOnExit(), Layout::defaultCabinet()})
        keys.append(setting.key);
    // Shelf 1's keys for every cabinet, matching the sections above, so whichever cabinet turns
    // out to be the default its first shelf is already read.
    for (int c = 0; c < CabinetSnapshot::kCabinets; ++c)
        keys += CabinetSnapshot::keys(c, 1);
    keys.removeDuplicates();
    return keys;
}

} // namespace

// The flags leave a title bar and a minimise box. The command object gets reload() as its
// callback, so it can make the views show the store again.
MainWindow::MainWindow(const Services& services, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint),
      m_services(services), m_commands(new BrowserCommands(services, this, [this] { reload(); }))
{
    // No close box and no maximise box: the window offers no close command of its own.
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Browsing::kTitle);
    setWindowIcon(QIcon(QStringLiteral(":/resources/orvanta.png")));
    // Order matters here. The controls must exist before Browsing, which takes the selector,
    // shelves and location panel. The menus must exist before PreferenceItems and Browsing, which
    // take their items. connectTray must create the tray before setFolderProbe or showEvent use
    // it.
    buildControls();
    m_menus = std::make_unique<MainMenus>(this);
    m_preferences =
        std::make_unique<PreferenceItems>(m_services, this, m_menus->confirmBackupOnExit, m_menus->saveWinPosOnExit);
    m_browsing = std::make_unique<Browsing>(m_services, this, Browsing::Views{m_selector, m_shelves, m_locations},
                                            *m_menus, *m_commands);
    connectMenus();
    connectLocationMenus();
    showUndoItems();
    buildTimers();
    connectTray();
    Controls::fitCaptions(this);
    // Runs after the menus exist, because the height includes the menu bar's size hint.
    setOuterHeightTwips(kFullHeight);
    // After each command the Undo and Redo captions are refreshed first, then the outcome is
    // shown.
    connect(m_commands, &BrowserCommands::shown, this, [this](const OperationResult& outcome) {
        showUndoItems();
        m_browsing->showResult(outcome);
    });
    // Key presses reach the window before its controls.
    qApp->installEventFilter(this);
    // When the session ends the program is ended straight away, with no question and no backup
    // offer.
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
    // The client's size is fixed from the design size in twips; setOuterHeightTwips later decides
    // how much of it the window shows.
    m_client->setGeometry(0, 0, Twips::toPixels(kClientWidth), Twips::toPixels(kClientHeight));
    Controls::paintBackground(m_client);
    // 8.25-point text throughout, in the platform's sans-serif.
    m_client->setFont(Controls::designFont());

    // Created from the bottom of the drawing order up.
    Backdrop::buildBelowControls(m_client);
    m_selector = new CabinetSelector(m_client, this);
    QPushButton* settings =
        Controls::button(m_client, "cmdSettings", QStringLiteral("Settings..."), 5040, 720, 1425, 465);
    QPushButton* help = Controls::button(m_client, "cmdHelp", QStringLiteral("&Help..."), 6600, 720, 1215, 465);
    QPushButton* exit = Controls::button(m_client, "cmdExit", QStringLiteral("Exit (Alt-F4)"), 7920, 705, 1215, 465);
    connect(settings, &QPushButton::clicked, this, [this] { m_preferences->showSettingsWindow(); });
    connect(help, &QPushButton::clicked, this, &MainWindow::openHelpFile);
    connect(exit, &QPushButton::clicked, this, &MainWindow::exitAppOnRequest);
    Backdrop::buildAboveControls(m_client);
    m_shelfHint = Controls::label(m_client, "lblShelfCaption", QStringLiteral("Single Click / Right-Click a Shelf:"),
                                  555, 1920, 2340, 195);
    m_locationHint =
        Controls::label(m_client, "lblFolderLocCaption",
                        QStringLiteral("Double-Click / Right-Click a Folder-Location:"), 5175, 1920, 3150, 195);
    for (QLabel* hint : {m_shelfHint, m_locationHint}) {
        Controls::setColors(hint, Palette::kBlack, Palette::kWhite);
        // Shrinks each hint to its text once its colours are set.
        hint->adjustSize();
    }

    // The folder-locations lie under the arrow, which lies under the shelves; the first
    // folder-location and the marker lie above it.
    m_locations = new LocationPanel(m_client, this);
    m_shelves = new ShelfColumn(m_client, this);
    // The marker is raised after folder-location 1, so it ends up topmost, above that label.
    m_locations->label(1)->raise();
    m_locations->marker()->raise();
    // The lambdas use m_browsing, which the constructor only creates after this returns. That is
    // fine because they run only when a view emits a signal.
    connectViews();
    Controls::setTabOrder({m_selector->comboBox(), m_selector->defaultCabinetButton(), m_selector->renameButton(),
                           m_selector->deleteButton(), settings, help, exit, m_shelves->grid(), m_locations->grid()});
}

void MainWindow::connectViews()
{
    connect(m_selector, &CabinetSelector::cabinetPicked, this, [this](int index) {
        m_browsing->pickCabinet(index);
        m_selector->announcePick();
    });
    // Typed text chooses no cabinet: the first one is shown.
    connect(m_selector, &CabinetSelector::textTyped, this, [this] { m_browsing->pickCabinet(0); });
    // The cabinet to make default is the one currently shown in the selector's box.
    connect(m_selector, &CabinetSelector::setDefaultRequested, this,
            [this] { m_commands->setDefaultCabinet(m_selector->currentIndex()); });
    connect(m_selector, &CabinetSelector::renameRequested, m_commands, &BrowserCommands::renameCabinet);
    connect(m_selector, &CabinetSelector::deleteRequested, m_commands, &BrowserCommands::deleteCabinet);

    CellGrid* shelfGrid = m_shelves->grid();
    CellGrid* locationGrid = m_locations->grid();
    connect(shelfGrid, &CellGrid::cellPressed, this,
            [this](int shelf, Qt::MouseButton button, const QPoint& at) { m_browsing->pressShelf(shelf, button, at); });
    // Moving with the keys is handled as a plain left press with no point, the same as clicking
    // the shelf.
    connect(shelfGrid, &CellGrid::moved, this,
            [this](int shelf) { m_browsing->pressShelf(shelf, Qt::LeftButton, QPoint()); });
    connect(shelfGrid, &CellGrid::commanded, this,
            [this](int shelf, CellGrid::Command command) { m_browsing->commandShelf(shelf, command); });
    connect(locationGrid, &CellGrid::cellPressed, this, [this](int location, Qt::MouseButton button, const QPoint& at) {
        m_browsing->pressLocation(location, button, at);
    });
    connect(locationGrid, &CellGrid::cellDoubleClicked, this,
            [this](int location) { m_browsing->doubleClickLocation(location); });
    connect(locationGrid, &CellGrid::moved, this,
            [this](int location) { m_browsing->pressLocation(location, Qt::LeftButton, QPoint()); });
    connect(locationGrid, &CellGrid::commanded, this,
            [this](int location, CellGrid::Command command) { m_browsing->commandLocation(location, command); });
    connect(locationGrid, &CellGrid::swapRequested, m_commands, &BrowserCommands::swapLocation);
    connect(locationGrid, &CellGrid::cellDropped, m_commands,
            [this](int location, const QMimeData* mime) { m_commands->dropOnLocation(location, *mime); });
    connect(shelfGrid, &CellGrid::cellDropped, m_commands,
            [this](int shelf, const QMimeData* mime) { m_commands->dropOnShelf(shelf, *mime); });
    connect(locationGrid, &CellGrid::cellDragStarted, this,
            [this](int location) { m_browsing->startDrag(CellDrag::Kind::Location, location); });
    connect(shelfGrid, &CellGrid::swapRequested, this, [this](int shelf, int neighbour) {
        m_commands->swapShelves(shelf, neighbour);
        // The keyboard stays on the shelf it moved.
        m_shelves->grid()->setCurrent(m_services.selection.activeShelf);
    });
    connect(shelfGrid, &CellGrid::cellDragStarted, this,
            [this](int shelf) { m_browsing->startDrag(CellDrag::Kind::Shelf, shelf); });
}

void MainWindow::connectMenus()
{
    const MainMenus& menus = *m_menus;
    connect(menus.changeAccessCode, &QAction::triggered, this,
            [this] { GuardedActions(m_services, this).changeAccessCode(); });
    connect(menus.deleteAllInfo, &QAction::triggered, this,
            [this] { GuardedActions(m_services, this).verifyAccessForDeleteAll(); });
    connect(menus.exit, &QAction::triggered, this, &MainWindow::exitAppOnRequest);
    // The selector's buttons and these items ask for the same.
    connect(menus.setDefault, &QAction::triggered, m_selector, &CabinetSelector::setDefaultRequested);
    connect(menus.renameCabinet, &QAction::triggered, m_selector, &CabinetSelector::renameRequested);
    connect(menus.deleteCabinet, &QAction::triggered, m_selector, &CabinetSelector::deleteRequested);
    connect(menus.find, &QAction::triggered, this, &MainWindow::findLocation);
    connect(menus.checkAll, &QAction::triggered, m_commands, &BrowserCommands::checkAll);
    // false walks the history back (undo), true walks it forth (redo).
    connect(menus.undo, &QAction::triggered, m_commands, [this] { m_commands->walkHistory(false); });
    connect(menus.redo, &QAction::triggered, m_commands, [this] { m_commands->walkHistory(true); });
    // A BackupCommands object is made for each use and lives only for this call.
    connect(menus.backupNow, &QAction::triggered, this, [this] { BackupCommands(m_services, this).backupNow(); });
    connect(menus.restore, &QAction::triggered, m_commands, &BrowserCommands::restoreFromBackup);
    connect(menus.openBackupFolder, &QAction::triggered, this,
            [this] { BackupCommands(m_services, this).openBackupFolder(); });
    connect(menus.setBackupLocation, &QAction::triggered, this,
            [this] { BackupCommands(m_services, this).setBackupLocation(); });
    // The preference is flipped together with the item that shows its check mark.
    connect(menus.confirmBackupOnExit, &QAction::triggered, this,
            [this] { m_preferences->flip(Layout::promptBackupOnExit(), m_menus->confirmBackupOnExit); });
    connect(menus.saveWinPosOnExit, &QAction::triggered, this,
            [this] { m_preferences->flip(Layout::saveWinPosOnExit(), m_menus->saveWinPosOnExit); });
    connect(menus.guide, &QAction::triggered, this, &MainWindow::openHelpFile);
}

// Wires the Shelf menu's items as well as the folder-location pop-up's, all straight to the
// command object.
void MainWindow::connectLocationMenus()
{
    const MainMenus& menus = *m_menus;
    connect(menus.renameShelf, &QAction::triggered, m_commands, &BrowserCommands::renameShelf);
    connect(menus.deleteShelf, &QAction::triggered, m_commands, &BrowserCommands::deleteShelf);
    connect(menus.importBookmarks, &QAction::triggered, m_commands, &BrowserCommands::importBookmarks);
    connect(menus.exportBookmarks, &QAction::triggered, m_commands, &BrowserCommands::exportBookmarks);
    connect(menus.newLocation, &QAction::triggered, m_commands, &BrowserCommands::newLocation);
    connect(menus.renameLocation, &QAction::triggered, m_commands, &BrowserCommands::renameLocation);
    connect(menus.removeLocation, &QAction::triggered, m_commands, &BrowserCommands::removeLocation);
    connect(menus.openTerminal, &QAction::triggered, m_commands, &BrowserCommands::openTerminal);
    connect(menus.copyPath, &QAction::triggered, m_commands, &BrowserCommands::copyPath);
}

void MainWindow::connectTray()
{
    // The tray starts with the file system's own probe; setFolderProbe replaces it later together
    // with the others.
    m_tray = new TrayMenu(m_services.store, FolderChecks::fileSystem(), this);
    connect(m_tray, &TrayMenu::openRequested, this, &MainWindow::openFolderOf);
    connect(m_tray, &TrayMenu::showRequested, this, &MainWindow::bringToFront);
    // The window is brought up first, so the find window opens over it.
    connect(m_tray, &TrayMenu::findRequested, this, [this] {
        bringToFront();
        findLocation();
    });
}

void MainWindow::buildTimers()
{
    // Timer1 fires once, 1 s after load() starts it. Timer2 ends the program 500 ms after an exit
    // is accepted.
    m_backupCheckTimer = makeTimer(this, "Timer1", 1000);
    connect(m_backupCheckTimer, &QTimer::timeout, this, &MainWindow::backupCheckTick);
    m_endTimer = makeTimer(this, "Timer2", 500);
    connect(m_endTimer, &QTimer::timeout, this, &MainWindow::endTick);
    // Timer3 repeats every 3 s, and each tick starts Timer4, which shows the hints again 100 ms
    // later and stops itself. So from start-up the hints are hidden for 3000–3100 ms, 6000–6100
    // ms, and so on.
    m_hideHintsTimer = makeTimer(this, "Timer3", 3000);
    connect(m_hideHintsTimer, &QTimer::timeout, this, &MainWindow::hideHintsTick);
    m_showHintsTimer = makeTimer(this, "Timer4", 100);
    connect(m_showHintsTimer, &QTimer::timeout, this, &MainWindow::showHintsTick);
    // The hints blink from the moment the window exists.
    m_hideHintsTimer->start();
    m_showHintsTimer->start();
}

void MainWindow::reload()
{
    m_browsing->reload();
}

// The requested outer height is kept, but the window is sized from the client part it leaves. Any
// height at or below kCollapsedHeight shows only the top strip. Otherwise the frame's share is
// taken off and the result capped at the client height: kFullHeight gives exactly kClientHeight.
// The menu bar's pixel height is added on top, and the fixed size stops the user from resizing.
void MainWindow::setOuterHeightTwips(int twips)
{
    m_outerHeightTwips = twips;
    const int menuHeight = menuBar()->sizeHint().height();
    const int visible = twips <= kCollapsedHeight ? kTopStripHeight : std::min(twips - kFrameHeight, kClientHeight);
    setFixedSize(Twips::toPixels(kClientWidth), menuHeight + Twips::toPixels(visible));
}

void MainWindow::load()
{
    // One read of every start-up section and key. The placement, the preferences and the first
    // snapshot all come from these values.
    const StoreValues values = m_services.store.readKeys(startUpSections(), startUpKeys());
    WindowPlacement::place(this, values, kFullHeight, menuBar()->sizeHint().height() + Twips::toPixels(kClientHeight));
    setOuterHeightTwips(kFullHeight);
    const ExitPreferences preferences = ExitPreferences::from(values);
    m_menus->confirmBackupOnExit->setChecked(ExitPreferences::isOn(preferences.confirmBackup));
    m_menus->saveWinPosOnExit->setChecked(ExitPreferences::isOn(preferences.saveWindowPosition));

    // No default stored: the first cabinet; one that is no cabinet's: the second.
    Selection& selection = m_services.selection;
    // No stored default gives 0 through value_or. A stored number outside 0..kCabinets-1, for
    // example -1, selects cabinet 1.
    const int cabinet = static_cast<int>(values.number(Layout::defaultCabinet()).value_or(0));
    selection.activeCabinet = cabinet < 0 || cabinet >= CabinetSnapshot::kCabinets ? 1 : cabinet;
    selection.activeShelf = 1;
    // Only shelf 1's keys were read, which is why the active shelf is set to 1 before the snapshot
    // is built from the same values.
    m_browsing->showSnapshot(CabinetSnapshot(selection.activeCabinet, selection.activeShelf, values));

    // The window starts collapsed to the top strip. About a second later backupCheckTick restores
    // the full height and runs the start-up backup check.
    setOuterHeightTwips(kCollapsedHeight);
    m_backupCheckTimer->start();
    m_locations->markLocation(1);
    update();
}

void MainWindow::showUndoItems()
{
    const ChangeHistory& history = m_commands->history();
    QAction* undo = m_menus->undo;
    QAction* redo = m_menus->redo;
    undo->setEnabled(history.canUndo());
    // With a step to undo, the caption carries its name after "&Undo ". Otherwise it is "&Undo"
    // and the item is disabled.
    undo->setText(history.canUndo() ? QStringLiteral("&Undo ") + history.undoName() : QStringLiteral("&Undo"));
    redo->setEnabled(history.canRedo());
    redo->setText(history.canRedo() ? QStringLiteral("Re&do ") + history.redoName() : QStringLiteral("Re&do"));
}

// ---- The views ----

void MainWindow::findLocation()
{
    FindCommand::run(m_services, this, *m_browsing, m_locations->grid());
}

void MainWindow::setFolderProbe(std::shared_ptr<const FolderProbe> probe)
{
    // The same probe goes to all three users: copied to the first two and moved into the last.
    m_commands->setFolderProbe(probe);
    m_tray->setFolderProbe(probe);
    m_locations->setFolderProbe(std::move(probe));
}

void MainWindow::openFolderOf(const LocationSlot& slot)
{
    // The path is read from the store for the tray's slot when the request arrives.
    FolderOpening(m_services, this)
        .openFolder(CabinetModel(m_services.store).locationPath(slot.cabinet, slot.shelf, slot.location));
}

void MainWindow::bringToFront()
{
    Controls::bringUp(this);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Runs on every show, after the base handling, and hands the tray the window's icon.
    m_tray->showIcon(windowIcon());
}

void MainWindow::openHelpFile()
{
    HelpPages(m_services, this, QCoreApplication::applicationDirPath()).openHelpFile();
}

// ---- Leaving ----

void MainWindow::exitAppOnRequest()
{
    // The flag holds while the modal question is open, so a close request arriving meanwhile is
    // passed over by closeEvent.
    m_askingToExit = true;
    const Dialogs::Answer answer = m_services.dialogs.message(QStringLiteral("Are you sure you want to exit Orvanta?"),
                                                              QStringLiteral("Exit Orvanta 1.0"),
                                                              Dialogs::Buttons::YesNo, Dialogs::Icon::Question);
    m_askingToExit = false;
    if (answer != Dialogs::Answer::Yes)
        return;
    // The exit preferences are read from the store at this point, not from the menu check marks.
    const ExitPreferences preferences = ExitPreferences::read(m_services.store);
    const auto leave = [this, preferences] {
        if (preferences.saveWindowPosition == 1 &&
            !ExitPreferences::storeWindowPosition(m_services.store, Twips::fromPixels(x()), Twips::fromPixels(y())))
            StoreAlerts::reportNotStored(m_services.store, m_services.dialogs);
        setOuterHeightTwips(kCollapsedHeight);
        // From here on, close requests are ignored. Timer2 ends the program 500 ms after the
        // window collapses.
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
    // Stopped first so the end is requested only once.
    m_endTimer->stop();
    m_services.ender.endProgram();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses to widgets in this window are handled; other windows' keys, and all other
    // events, pass on.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != this)
        return QMainWindow::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is masked off, so the F-keys and Z match the same way whatever part of the
    // keyboard sends them.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_F6 && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
        // Shift+F6 cycles the focus backwards, F6 alone forwards. Both presses are consumed.
        m_browsing->cycleFocus(modifiers == Qt::ShiftModifier);
        return true;
    }
    if (key->key() == Qt::Key_F10 && modifiers == Qt::NoModifier) {
        m_menus->openFirst(menuBar());
        return true;
    }
    if (key->key() == Qt::Key_Z &&
        (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier)))
        return walkHistoryByKey(static_cast<QWidget*>(watched), modifiers & Qt::ShiftModifier);
    // Alt+F4 matches with any other modifiers held too, since only the Alt bit is tested.
    if (key->key() != Qt::Key_F4 || !(key->modifiers() & Qt::AltModifier))
        return QMainWindow::eventFilter(watched, event);
    // One request for each press, however long the keys are held.
    if (!key->isAutoRepeat()) {
        exitAppOnRequest();
        // Started after the question returns. A close request sent during the question is passed
        // over through m_askingToExit, and one within 1000 ms afterwards through this clock.
        m_sinceExitKey.start();
    }
    return true;
}

bool MainWindow::walkHistoryByKey(QWidget* target, bool forth)
{
    // The Undo and Redo items take the keys only while they are enabled, and the cabinet box takes
    // them first for its own typing: a key that reaches a control here would otherwise be lost
    // without a sound. A text box keeps it while it has typing of its own to undo or redo.
    const auto* combo = qobject_cast<const QComboBox*>(target);
    // A combo box is tested through its line edit. A non-editable one has none, so the key walks
    // the cabinet history. For example, Ctrl+Z in a writable text box with its own typing to undo
    // returns false and the box undoes it; in a read-only box the history is walked.
    const auto* text = combo ? combo->lineEdit() : qobject_cast<const QLineEdit*>(target);
    if (text && !text->isReadOnly() && (forth ? text->isRedoAvailable() : text->isUndoAvailable()))
        return false;
    m_commands->walkHistory(forth);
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
    // Fires once: the full height is restored and the timer stopped before the backup check runs.
    setOuterHeightTwips(kFullHeight);
    m_backupCheckTimer->stop();
    BackupCommands(m_services, this).startUpCheck();
}

void MainWindow::hideHintsTick()
{
    m_shelfHint->hide();
    m_locationHint->hide();
    // Starts the 100 ms timer that shows the hints again.
    m_showHintsTimer->start();
}

void MainWindow::showHintsTick()
{
    m_shelfHint->show();
    m_locationHint->show();
    // Stopping keeps the hints shown until the next Timer3 tick.
    m_showHintsTimer->stop();
}
