#include "browser/Form1.h"

#include "access/GuardedActions.h"
#include "picker/Form3.h"
#include "prefs/ExitPreferences.h"
#include "prefs/frmSettings.h"
#include "shared/TextTests.h"
#include "store/Selection.h"
#include "store/SettingsStore.h"
#include "store/StoreKeys.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/Launcher.h"
#include "ui/Twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

namespace {

const QString kTitle = QStringLiteral(" Orvanta 1.0");
const QString kCrLf = QStringLiteral("\r\n");
const QString kCabinetSettings = QStringLiteral("CabinetSettings");
const QString kDefaultCabinet = QStringLiteral("DefaultCabinet");

constexpr std::array<int, 8> kShelfTopsLeft = {2220, 2704, 3183, 3662, 4141, 4620, 5099, 5580};
constexpr std::array<int, 8> kShelfTopsRight = {2220, 2700, 3180, 3660, 4140, 4620, 5100, 5580};
constexpr std::array<int, 8> kLocationTopsLeft = {2190, 2674, 3153, 3632, 4111, 4590, 5069, 5550};
constexpr std::array<int, 8> kLocationTopsRight = {2190, 2670, 3150, 3630, 4110, 4590, 5070, 5550};
constexpr int kLabelWidth = 1935;
constexpr int kArrowHeight = 195;
constexpr int kMarkerSize = 77;

// The outer frame's share of the full height: title bar, menu and borders.
constexpr int kFrameHeight = Form1::kFullHeight - Form1::kClientHeight;
// The black strip at the top, all that the collapsed window shows.
constexpr int kTopStripHeight = 1335;

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

QLabel* makeLabel(QWidget* parent, const char* name, double left, double top, double width, double height)
{
    return Controls::label(parent, name, QString(), left, top, width, height);
}

QLabel* makePicture(QWidget* parent, const char* name, const QString& resource, double left, double top)
{
    QLabel* picture = makeLabel(parent, name, left, top, 480, 480);
    picture->setPixmap(QPixmap(resource));
    picture->setScaledContents(true);
    return picture;
}

QFrame* makeLine(QWidget* parent, const char* name, double x1, double y, double x2)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    Twips::place(line, x1, y, x2 - x1, Twips::kPerPixel);
    Controls::setColors(line, kWhite, kWhite);
    return line;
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

} // namespace

Form1::Form1(Services services, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint),
      m_services(services)
{
    // No close box and no maximise box: the window offers no close command of its own.
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kTitle);
    setWindowIcon(QIcon(QStringLiteral(":/resources/orvanta.png")));
    buildControls();
    buildMenus();

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(1000);
    connect(m_timer1, &QTimer::timeout, this, &Form1::Timer1Tick);
    m_timer2 = new QTimer(this);
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    m_timer2->setInterval(500);
    m_timer3 = new QTimer(this);
    m_timer3->setObjectName(QStringLiteral("Timer3"));
    m_timer3->setInterval(3000);
    connect(m_timer3, &QTimer::timeout, this, &Form1::Timer3Tick);
    m_timer4 = new QTimer(this);
    m_timer4->setObjectName(QStringLiteral("Timer4"));
    m_timer4->setInterval(100);
    connect(m_timer4, &QTimer::timeout, this, &Form1::Timer4Tick);
    // The hints blink from the moment the window exists.
    m_timer3->start();
    m_timer4->start();

    setOuterHeightTwips(kFullHeight);
}

Form1::~Form1() = default;

void Form1::buildControls()
{
    // The client area keeps its design size; collapsing the window only hides its lower part.
    auto* viewport = new QWidget(this);
    setCentralWidget(viewport);
    m_client = new QWidget(viewport);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setGeometry(0, 0, Twips::toPixels(kClientWidth), Twips::toPixels(kClientHeight));
    QPalette background = m_client->palette();
    background.setBrush(QPalette::Window, QBrush(QPixmap(QStringLiteral(":/resources/background.png"))));
    m_client->setPalette(background);
    m_client->setAutoFillBackground(true);
    // The design's text size throughout, in the platform's sans-serif.
    m_client->setFont(Controls::designFont());

    // Created from the bottom of the drawing order to the top.
    m_label3 = makeLabel(m_client, "Label3", -120, 0, 9690, 1335);
    Controls::setColors(m_label3, kBlack, kWhite);
    makeLine(m_client, "Line1", 0, 1320, 9700);
    Controls::setColors(makeLabel(m_client, "Label34", 480, 1395, 3750, 4470), kBlack, kWhite);
    Controls::setColors(makeLabel(m_client, "Label4", 5145, 1395, 3780, 885), kBlack, kWhite);
    m_lblFolderBG = makeLabel(m_client, "lblFolderBG", 4920, 2400, 4215, 3465);
    Controls::setColors(m_lblFolderBG, Twips::colorFromBgr(m_highlightColor), kBlack);

    m_label1 = makeLabel(m_client, "Label1", 360, 195, 3120, 195);
    m_label1->setText(QStringLiteral("Select a Cabinet to see its contents:"));
    m_label1->setFont(Controls::designFont(8.25, true));
    Controls::setColors(m_label1, kBlack, kWhite);
    m_label1->setAutoFillBackground(false);
    m_label1->adjustSize();

    m_cmbCabinets = new QComboBox(m_client);
    m_cmbCabinets->setObjectName(QStringLiteral("cmbCabinets"));
    m_cmbCabinets->setEditable(true);
    m_cmbCabinets->setInsertPolicy(QComboBox::NoInsert);
    m_cmbCabinets->setCompleter(nullptr);
    m_cmbCabinets->setEditText(QStringLiteral("Combo1"));
    Twips::place(m_cmbCabinets, 330, 425, 3870, 315);
    // A pick from the list is a selection: only the click handling runs. Typing is a text
    // change: only the change handling runs, and typed text selects nothing.
    connect(m_cmbCabinets, &QComboBox::activated, this, &Form1::cmbCabinetsClick);
    connect(m_cmbCabinets->lineEdit(), &QLineEdit::textEdited, this, [this] {
        {
            const QSignalBlocker blocker(m_cmbCabinets);
            m_cmbCabinets->setCurrentIndex(-1);
        }
        cmbCabinetsChange();
    });

    m_cmdDefaultCabinet =
        Controls::button(m_client, "cmdDefaultCabinet", QStringLiteral("Set As &Default"), 330, 840, 1215, 350);
    m_cmdRenameCabinet =
        Controls::button(m_client, "cmdRenameCabinet", QStringLiteral("&Rename..."), 1665, 840, 1215, 350);
    m_cmdDeleteCabinet =
        Controls::button(m_client, "cmdDeleteCabinet", QStringLiteral("Delete..."), 3000, 840, 1200, 350);
    m_cmdSettings = Controls::button(m_client, "cmdSettings", QStringLiteral("Settings..."), 5040, 720, 1425, 465);
    m_cmdHelp = Controls::button(m_client, "cmdHelp", QStringLiteral("&Help..."), 6600, 720, 1215, 465);
    m_cmdExit = Controls::button(m_client, "cmdExit", QStringLiteral("Exit (Alt-F4)"), 7920, 705, 1215, 465);
    connect(m_cmdDefaultCabinet, &QPushButton::clicked, this, &Form1::saveSelectedAsDefault);
    connect(m_cmdSettings, &QPushButton::clicked, this, [this] { m_services.dialogs.exec(SettingsWindow()); });
    connect(m_cmdRenameCabinet, &QPushButton::clicked, this, &Form1::RenameCabinet);
    Controls::setTabOrder({m_cmbCabinets, m_cmdDefaultCabinet, m_cmdRenameCabinet, m_cmdDeleteCabinet, m_cmdSettings,
                           m_cmdHelp, m_cmdExit});

    QLabel* label5 = makeLabel(m_client, "Label5", 6911, 90, 495, 495);
    QLabel* label2 = makeLabel(m_client, "Label2", 6960, 120, 495, 495);
    for (auto [label, color] : {std::pair{label5, QColor(224, 224, 224)}, std::pair{label2, QColor(128, 128, 128)}}) {
        label->setText(QStringLiteral("?"));
        label->setFont(Controls::designFont(24, true));
        label->setAlignment(Qt::AlignCenter);
        Controls::setColors(label, kWhite, color);
    }
    makePicture(m_client, "Image1", QStringLiteral(":/resources/cabinet.png"), 5520, 120);
    makePicture(m_client, "Image3", QStringLiteral(":/resources/folder.png"), 8280, 120);

    m_lblActiveCabinetName = makeLabel(m_client, "lblActiveCabinetName", 555, 1440, 3600, 220);
    m_lblActiveShelfName = makeLabel(m_client, "lblActiveShelfName", 5205, 1440, 3660, 220);
    Controls::setColors(m_lblActiveCabinetName, kBlack, kWhite);
    Controls::setColors(m_lblActiveShelfName, kBlack, kWhite);
    makePicture(m_client, "imgShelves", QStringLiteral(":/resources/shelf.png"), 3800, 1680);
    makePicture(m_client, "imgLocations", QStringLiteral(":/resources/folder.png"), 8577, 1666);
    makeLine(m_client, "Line2", 480, 1800, 3900);
    makeLine(m_client, "Line3", 5160, 1800, 8633);
    m_lblShelfCaption = makeLabel(m_client, "lblShelfCaption", 555, 1920, 2340, 195);
    m_lblShelfCaption->setText(QStringLiteral("Single Click / Right-Click a Shelf:"));
    m_lblFolderLocCaption = makeLabel(m_client, "lblFolderLocCaption", 5175, 1920, 3150, 195);
    m_lblFolderLocCaption->setText(QStringLiteral("Double-Click / Right-Click a Folder-Location:"));
    for (QLabel* caption : {m_lblShelfCaption, m_lblFolderLocCaption}) {
        Controls::setColors(caption, kBlack, kWhite);
        caption->adjustSize();
    }

    const auto makeLocation = [this](int l) {
        const QRectF r = locationLabelGeometry(l);
        QLabel* label = makeLabel(m_client, "", r.left(), r.top(), r.width(), r.height());
        label->setObjectName(QStringLiteral("lblLocation%1").arg(l));
        label->setFrameShape(QFrame::Box);
        label->setAlignment(Qt::AlignCenter);
        Controls::setColors(label, QColor(255, 255, 128), palette().color(QPalette::WindowText));
        label->installEventFilter(this);
        m_locations[l - 1] = label;
    };
    for (int l = 2; l <= 16; ++l)
        makeLocation(l);

    m_lblArrow = makeLabel(m_client, "lblArrow", 2250, 2400, 2685, kArrowHeight);
    m_lblArrow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Controls::setColors(m_lblArrow, Twips::colorFromBgr(m_highlightColor), kBlack);

    for (int s = 1; s <= 16; ++s) {
        const QRectF r = shelfLabelGeometry(s);
        QLabel* label = makeLabel(m_client, "", r.left(), r.top(), r.width(), r.height());
        label->setObjectName(QStringLiteral("lblShelf%1").arg(s));
        label->setFrameShape(QFrame::Box);
        label->setAlignment(Qt::AlignCenter);
        Controls::setColors(label, Twips::colorFromBgr(m_shelfBackColor), kWhite);
        label->installEventFilter(this);
        m_shelves[s - 1] = label;
    }
    makeLocation(1);

    m_lblActiveLocationMark = makeLabel(m_client, "lblActiveLocationMark", 6960, 2160, kMarkerSize, kMarkerSize);
    Controls::setColors(m_lblActiveLocationMark, QColor(0, 0, 255), kWhite);
}

void Form1::buildMenus()
{
    menuBar()->setNativeMenuBar(false);

    QMenu* file = addMenu(this, "mnuFile", QStringLiteral("&File"));
    QAction* changeAccessCode = addItem(file, "mnuChangeAccessCode", QStringLiteral("Change Access-Code..."));
    QAction* deleteAllInfo = addItem(file, "mnuDeleteAllInfo", QStringLiteral("Delete All Information..."));
    connect(changeAccessCode, &QAction::triggered, this, [this] { ChangeAccessCode(*this); });
    // The re-check disables the gate's Reset... button before it shows the gate.
    connect(deleteAllInfo, &QAction::triggered, this, [this] { VerifyAccessForDeleteAll(*this); });
    file->addSeparator()->setObjectName(QStringLiteral("mnuSep1"));
    addItem(file, "mnuExit", QStringLiteral("E&xit (Alt+F4)"));

    QMenu* cabinet = addMenu(this, "mnuCabinet", QStringLiteral("&Cabinet"));
    QAction* setDefault = addItem(cabinet, "mnuSetDefaultCabinet", QStringLiteral("Set As &Default"));
    QAction* renameCabinet = addItem(cabinet, "mnuRenameCabinet", QStringLiteral("&Rename..."));
    addItem(cabinet, "mnuDeleteCabinet", QStringLiteral("Delete..."));
    connect(setDefault, &QAction::triggered, this, &Form1::saveSelectedAsDefault);
    connect(renameCabinet, &QAction::triggered, this, &Form1::RenameCabinet);

    m_mnuShelves = addMenu(this, "mnuShelves", QStringLiteral("&Shelf"));
    QAction* renameShelf = addItem(m_mnuShelves, "mnuRenameShelf", QStringLiteral("&Rename..."));
    addItem(m_mnuShelves, "mnuDeleteShelf", QStringLiteral("Delete..."));
    connect(renameShelf, &QAction::triggered, this, &Form1::RenameActiveShelf);

    // Only ever shown as the pop-up menu of a folder-location.
    m_mnuContext = addMenu(this, "mnuContext", QStringLiteral("Folder-&Location"));
    QAction* newLocation =
        addItem(m_mnuContext, "mnuNewLocation", QStringLiteral("&New Folder-Location (Shortcut)..."));
    connect(newLocation, &QAction::triggered, this, &Form1::SetNewFolderLocation);
    QAction* renameLocation = addItem(m_mnuContext, "mnuRenameLocation", QStringLiteral("&Rename Title..."));
    addItem(m_mnuContext, "mnuRemoveFolderLocation", QStringLiteral("Remove..."));
    connect(renameLocation, &QAction::triggered, this, &Form1::RenameFolderLocation);

    QMenu* settings = addMenu(this, "mnuSettings", QStringLiteral("S&ettings"));
    addItem(settings, "mnuBackupNow", QStringLiteral("Backup &Now..."));
    addItem(settings, "mnuOpenBackupFolder", QStringLiteral("&Open Backup Folder"));
    addItem(settings, "mnuSetBackupLocation", QStringLiteral("Set Backup &Location..."));
    m_mnuConfirmBackupOnExit = addItem(settings, "mnuConfirmBackupOnExit", QStringLiteral("&Confirm Backup on Exit"));
    settings->addSeparator()->setObjectName(QStringLiteral("mnuSep2"));
    m_mnuSaveWinPosOnExit = addItem(settings, "mnuSaveWinPosOnExit", QStringLiteral("&Save Window Position on Exit"));
    for (QAction* check : {m_mnuConfirmBackupOnExit, m_mnuSaveWinPosOnExit}) {
        check->setCheckable(true);
        check->setChecked(true);
    }

    QMenu* help = addMenu(this, "mnuHelp", QStringLiteral("Help"));
    addItem(help, "mnuOpenOrvantaGuide", QStringLiteral("Open Orvanta Guide"));

    for (QMenu* menu : {file, cabinet, m_mnuShelves, settings, help})
        menuBar()->addMenu(menu);
}

QRectF Form1::shelfLabelGeometry(int shelf)
{
    const int row = (shelf - 1) % 8;
    const bool left = shelf <= 8;
    const int top = left ? kShelfTopsLeft[row] : kShelfTopsRight[row];
    return QRectF(left ? 345 : 2385, top, kLabelWidth, row == 0 ? 455 : 450);
}

QRectF Form1::locationLabelGeometry(int location)
{
    const int row = (location - 1) % 8;
    const bool left = location <= 8;
    const int top = left ? kLocationTopsLeft[row] : kLocationTopsRight[row];
    return QRectF(left ? 5055 : 7095, top, kLabelWidth, row == 0 ? 455 : 450);
}

void Form1::setOuterHeightTwips(int twips)
{
    m_outerHeightTwips = twips;
    const int menuHeight = menuBar()->sizeHint().height();
    const int visible = twips <= kCollapsedHeight ? kTopStripHeight : std::min(twips - kFrameHeight, kClientHeight);
    setFixedSize(Twips::toPixels(kClientWidth), menuHeight + Twips::toPixels(visible));
}

void Form1::placeWindow()
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect screenArea = screen->geometry();
    const double centredLeft = Twips::fromPixels(screenArea.left()) +
                               (Twips::fromPixels(screenArea.width()) - Twips::fromPixels(frameGeometry().width())) / 2;
    const double centredTop =
        Twips::fromPixels(screenArea.top()) + (Twips::fromPixels(screenArea.height()) - kFullHeight) / 2;

    // A stored value that is no number reads as the centred position.
    SettingsStore& store = m_services.store;
    bool leftIsNumber = false;
    bool topIsNumber = false;
    double left = store.GetSetting(StoreKeys::kStartup, QStringLiteral("WinPosX")).toDouble(&leftIsNumber);
    double top = store.GetSetting(StoreKeys::kStartup, QStringLiteral("WinPosY")).toDouble(&topIsNumber);
    if (!leftIsNumber)
        left = centredLeft;
    if (!topIsNumber)
        top = centredTop;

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

void Form1::Load()
{
    placeWindow();
    setOuterHeightTwips(kFullHeight);
    m_shelfBackColor = kShelfBackColor;
    m_highlightColor = kHighlightColor;
    Controls::setColors(m_lblFolderBG, Twips::colorFromBgr(m_highlightColor), kBlack);
    LoadExitPreferences(m_services.store, *m_mnuConfirmBackupOnExit, *m_mnuSaveWinPosOnExit);

    m_formLoading = true;
    LoadCabinets();

    Selection& selection = m_services.selection;
    bool isNumber = false;
    const QString stored = m_services.store.GetSetting(kCabinetSettings, kDefaultCabinet);
    int cabinet = stored.toInt(&isNumber);
    if (!isNumber) // missing, empty, or written by someone else in another format
        cabinet = 0;
    if (cabinet < 0 || cabinet > 2)
        cabinet = 1;
    selection.ActiveCabinet = cabinet;

    {
        const QSignalBlocker blocker(m_cmbCabinets);
        m_cmbCabinets->setEditText(m_cmbCabinets->itemText(cabinet));
    }
    cmbCabinetsChange();

    selection.ActiveShelf = 1;
    selection.ActiveLocation = 1;
    LoadShelfNames();
    LoadLocationTitles();
    m_formLoading = false;

    setOuterHeightTwips(kCollapsedHeight);
    m_timer1->start();
    ResetShelfLabels();
    HighlightActiveShelf();
    MarkActiveLocation(1);
    update();
}

// ---- Cabinet selector ----

int Form1::selectedCabinetIndex() const
{
    return m_cmbCabinets->currentIndex();
}

void Form1::saveSelectedAsDefault()
{
    // No selection stands for the first cabinet.
    const int index = selectedCabinetIndex();
    SaveDefaultCabinet(index >= 0 && index <= 2 ? index : 0);
}

void Form1::selectCabinetEntry(int index)
{
    {
        const QSignalBlocker blocker(m_cmbCabinets);
        m_cmbCabinets->setCurrentIndex(index);
    }
    cmbCabinetsClick();
}

void Form1::setSelectorText(const QString& text)
{
    if (m_cmbCabinets->currentText() == text)
        return;
    {
        const QSignalBlocker blocker(m_cmbCabinets);
        m_cmbCabinets->setEditText(text);
    }
    cmbCabinetsChange();
}

void Form1::LoadCabinets()
{
    SettingsStore& store = m_services.store;
    {
        const QSignalBlocker blocker(m_cmbCabinets);
        m_cmbCabinets->clear();
        for (int c = 0; c < 3; ++c) {
            m_cmbCabinets->addItem(QStringLiteral("Cabinet%1: ").arg(c + 1) +
                                   store.GetSetting(StoreKeys::kCabinetNames, StoreKeys::cabinetNameKey(c)));
        }
    }
    const int active = m_services.selection.ActiveCabinet;
    selectCabinetEntry(active >= 0 && active <= 2 ? active : 0);
}

void Form1::cmbCabinetsClick()
{
    if (!m_formLoading) {
        const int index = selectedCabinetIndex();
        if (index < 0 || index > 2)
            selectCabinetEntry(0);
        m_services.selection.ActiveCabinet = selectedCabinetIndex();
    }
    ShowShelf1Location1();
    ShowActiveCaptions();
    MoveShelfArrow(1, 1);
}

void Form1::cmbCabinetsChange()
{
    if (!m_formLoading) {
        const int index = selectedCabinetIndex();
        if (index < 0 || index > 2)
            selectCabinetEntry(0);
    }
    LoadCabinets();
    if (!m_formLoading)
        m_services.selection.ActiveCabinet = selectedCabinetIndex();
    ShowShelf1Location1();
    ShowActiveCaptions();
    MoveShelfArrow(1, 1);
}

void Form1::ShowShelf1Location1()
{
    m_services.selection.ActiveShelf = 1;
    m_services.selection.ActiveLocation = 1;
    LoadShelfNames();
    LoadLocationTitles();
}

void Form1::ShowActiveCaptions()
{
    const Selection& selection = m_services.selection;
    m_lblActiveCabinetName->setText(QStringLiteral("Shelves of ") + m_cmbCabinets->currentText());
    m_lblActiveShelfName->setText(QStringLiteral("Locations of Shelf %1: ").arg(selection.ActiveShelf) +
                                  m_services.store.GetSetting(StoreKeys::shelvesSection(selection.ActiveCabinet),
                                                              StoreKeys::shelfNameKey(selection.ActiveShelf)));
    ResetShelfLabels();
    HighlightActiveShelf();
}

void Form1::SaveDefaultCabinet(int cabinet)
{
    m_services.selection.ActiveCabinet = cabinet;
    m_services.store.SaveSetting(kCabinetSettings, kDefaultCabinet, QString::number(cabinet));
    MarkSettingsSaved(m_services.store);
}

// ---- Shelf column ----

QString Form1::GetShelfName(int cabinet, int shelf)
{
    const QString name =
        m_services.store.GetSetting(StoreKeys::shelvesSection(cabinet), StoreKeys::shelfNameKey(shelf));
    ShowActiveCaptions();
    return name;
}

void Form1::HighlightActiveShelf()
{
    const int shelf = m_services.selection.ActiveShelf;
    if (shelf < 1 || shelf > 16)
        return;
    Controls::setColors(m_shelves[shelf - 1], Twips::colorFromBgr(m_highlightColor), kBlack);
}

void Form1::ResetShelfLabels()
{
    for (QLabel* label : m_shelves)
        Controls::setColors(label, Twips::colorFromBgr(m_shelfBackColor), kWhite);
    LoadShelfNames();
}

void Form1::LoadShelfNames()
{
    const QString section = StoreKeys::shelvesSection(m_services.selection.ActiveCabinet);
    for (int s = 1; s <= 16; ++s)
        m_shelves[s - 1]->setText(
            m_services.store.GetSetting(section, StoreKeys::shelfNameKey(s), StoreKeys::kPlaceholder));
}

double Form1::shelfArrowTop(int shelf)
{
    const int row = shelf <= 8 ? shelf : shelf - 8;
    return shelfLabelGeometry(row).top() + shelfLabelGeometry(1).height() / 2.0 - kArrowHeight / 2.0;
}

void Form1::MoveShelfArrow(int shelf, int column)
{
    Controls::setColors(m_lblArrow, Twips::colorFromBgr(m_highlightColor), kBlack);
    const double left = column == 1 ? 2285 : 4300;
    const double width = column == 1 ? 2800 : 780;
    m_lblArrow->setText(QStringLiteral("Shelf %1  ").arg(m_services.selection.ActiveShelf));
    Twips::place(m_lblArrow, left, shelfArrowTop(shelf), width, kArrowHeight);
}

void Form1::shelfMouseDown(int shelf, Qt::MouseButton button, const QPoint& globalPos)
{
    Selection& selection = m_services.selection;
    selection.ActiveShelf = shelf;
    ResetShelfLabels();
    HighlightActiveShelf();
    const QString name = GetShelfName(selection.ActiveCabinet, selection.ActiveShelf);
    m_shelves[shelf - 1]->setText(name);
    LoadLocationTitles();
    MoveShelfArrow(selection.ActiveShelf, shelf <= 8 ? 1 : 2);
    if (button == Qt::RightButton)
        m_mnuShelves->popup(globalPos);
}

// ---- Folder-location panel ----

QString Form1::ActiveLocationPath()
{
    const Selection& selection = m_services.selection;
    const QString path = m_services.store.GetSetting(
        StoreKeys::locationsSection(selection.ActiveCabinet, selection.ActiveShelf),
        StoreKeys::locationPathKey(selection.ActiveCabinet, selection.ActiveShelf, selection.ActiveLocation));
    MarkActiveLocation(selection.ActiveLocation);
    return kTitle + QStringLiteral(" [") + path + QStringLiteral("]");
}

void Form1::OpenLocation()
{
    const Selection& selection = m_services.selection;
    const QString path = m_services.store.GetSetting(
        StoreKeys::locationsSection(selection.ActiveCabinet, selection.ActiveShelf),
        StoreKeys::locationPathKey(selection.ActiveCabinet, selection.ActiveShelf, selection.ActiveLocation));
    if (!path.isEmpty()) {
        // Here the file manager is not started for a folder that does not exist, so the failure is
        // reported by the program.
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

void Form1::reportFolderNotOpened(const QString& path, int error)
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

void Form1::LoadLocationTitles()
{
    Selection& selection = m_services.selection;
    const QString section = StoreKeys::locationsSection(selection.ActiveCabinet, selection.ActiveShelf);
    for (int l = 1; l <= 16; ++l) {
        selection.ActiveLocation = l;
        m_locations[l - 1]->setText(m_services.store.GetSetting(
            section, StoreKeys::locationTitleKey(selection.ActiveCabinet, selection.ActiveShelf, l),
            StoreKeys::kPlaceholder));
    }
    selection.ActiveLocation = Selection::kNone;
}

void Form1::MarkActiveLocation(int location)
{
    if (location < 1 || location > 16) {
        m_lblActiveLocationMark->hide();
        return;
    }
    const QRectF label = Twips::geometry(m_locations[location - 1]);
    const QRectF marker = Twips::geometry(m_lblActiveLocationMark);
    Twips::place(m_lblActiveLocationMark, label.left() + label.width() - marker.width(), label.top(), marker.width(),
                 marker.height());
}

void Form1::locationMouseDown(int location, Qt::MouseButton button, const QPoint& globalPos)
{
    m_services.selection.ActiveLocation = location;
    setWindowTitle(ActiveLocationPath());
    if (button == Qt::RightButton)
        m_mnuContext->popup(globalPos);
}

void Form1::locationDoubleClick(int location)
{
    m_services.selection.ActiveLocation = location;
    setWindowTitle(ActiveLocationPath());
    OpenLocation();
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return QMainWindow::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    for (int i = 0; i < 16; ++i) {
        if (watched == m_shelves[i] && event->type() == QEvent::MouseButtonPress) {
            shelfMouseDown(i + 1, mouse->button(), mouse->globalPosition().toPoint());
            return true;
        }
        if (watched == m_locations[i]) {
            if (event->type() == QEvent::MouseButtonPress)
                locationMouseDown(i + 1, mouse->button(), mouse->globalPosition().toPoint());
            else if (mouse->button() == Qt::LeftButton)
                locationDoubleClick(i + 1);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Renaming ----

void Form1::about()
{
    m_services.dialogs.message(QStringLiteral("Welcome to Orvanta. ") + kCrLf + kCrLf +
                                   QStringLiteral("Orvanta is written by the Orvanta developers.") + kCrLf + kCrLf +
                                   QStringLiteral("Comments and suggestions are welcome on the project's issue "
                                                  "tracker."),
                               QStringLiteral(" About Orvanta..."), Dialogs::Buttons::Ok, Dialogs::Icon::Information);
}

void Form1::RenameCabinet()
{
    SettingsStore& store = m_services.store;
    const QString key = StoreKeys::cabinetNameKey(m_services.selection.ActiveCabinet);
    for (;;) {
        const QString current = store.GetSetting(StoreKeys::kCabinetNames, key);
        QString entry = m_services.dialogs.input(QStringLiteral("Please enter the new name of the selected Cabinet"),
                                                 QStringLiteral("Rename Cabinet"), current);
        if (entry == QStringLiteral("718926tavrk597813")) {
            about();
            return;
        }
        entry = FirstCharacters(entry, 24);
        if (entry.isEmpty())
            break;
        if (entry.size() >= 3 && !IsAllSpaces(entry)) {
            store.SaveSetting(StoreKeys::kCabinetNames, key, entry);
            MarkSettingsSaved(store);
            break;
        }
        m_services.dialogs.message(QStringLiteral("The Cabinet name must be minimum 3 (& maximum 24) characters long, "
                                                  "and must not contain only spaces in it."),
                                   QStringLiteral("Invalid Cabinet Name"), Dialogs::Buttons::Ok,
                                   Dialogs::Icon::Critical);
    }
    LoadCabinets();
    setSelectorText(m_cmbCabinets->itemText(m_services.selection.ActiveCabinet));
}

void Form1::RenameActiveShelf()
{
    SettingsStore& store = m_services.store;
    const Selection& selection = m_services.selection;
    const QString section = StoreKeys::shelvesSection(selection.ActiveCabinet);
    const QString key = StoreKeys::shelfNameKey(selection.ActiveShelf);
    QString current = store.GetSetting(section, key);
    if (current == StoreKeys::kPlaceholder)
        current.clear();
    QString entry = m_services.dialogs.input(QStringLiteral("Enter new shelf name (up to 32 characters long):"),
                                             QStringLiteral("Rename Shelf %1").arg(selection.ActiveShelf), current);
    entry = FirstCharacters(entry, 32);
    if (!entry.isEmpty() && !IsAllSpaces(entry)) {
        store.SaveSetting(section, key, entry);
        LoadShelfNames();
        MarkSettingsSaved(store);
    } else {
        LoadLocationTitles();
    }
    ShowActiveCaptions();
}

bool Form1::activeShelfIsNamed(Dialogs::Icon icon)
{
    const Selection& selection = m_services.selection;
    const QString name = GetShelfName(selection.ActiveCabinet, selection.ActiveShelf);
    if (!name.isEmpty() && name != StoreKeys::kPlaceholder && !IsAllSpaces(name))
        return true;
    m_services.dialogs.message(
        QStringLiteral("This location's parent Shelf (i.e., Shelf %1) has not yet been given a name (or valid name).")
                .arg(selection.ActiveShelf) +
            kCrLf + kCrLf +
            QStringLiteral("Please Right-Click on the Shelf-Name you wish to Rename, and choose Rename..."),
        QStringLiteral("Shelf Name not registered"), Dialogs::Buttons::Ok, icon);
    return false;
}

void Form1::RenameFolderLocation()
{
    SettingsStore& store = m_services.store;
    const Selection& selection = m_services.selection;
    const int c = selection.ActiveCabinet;
    const int s = selection.ActiveShelf;
    const int l = selection.ActiveLocation;
    if (!activeShelfIsNamed(Dialogs::Icon::Exclamation))
        return;
    const QString section = StoreKeys::locationsSection(c, s);
    const QString key = StoreKeys::locationTitleKey(c, s, l);
    for (;;) {
        const QString current = store.GetSetting(section, key);
        const QString entry = m_services.dialogs.input(
            QStringLiteral("Please enter a new title for this Folder-Location:") + kCrLf + kCrLf +
                QStringLiteral("(This will not change the actual name of the folder)."),
            QStringLiteral("Rename Folder-Location Title"), current);
        if (entry.isEmpty())
            return;
        if (IsLengthInRange(entry, 3, 32) && !IsAllSpaces(entry)) {
            store.SaveSetting(section, key, entry);
            MarkSettingsSaved(store);
            LoadLocationTitles();
            return;
        }
        m_services.dialogs.message(QStringLiteral("The Folder-Location name must be minimum 3 (and maximum 32) "
                                                  "characters long, and must not contain only spaces in it."),
                                   QStringLiteral("Invalid Folder-Location Name"), Dialogs::Buttons::Ok,
                                   Dialogs::Icon::Critical);
    }
}

// ---- Folder picker ----

void Form1::SetNewFolderLocation()
{
    if (!activeShelfIsNamed(Dialogs::Icon::Critical))
        return;
    Form3 picker(*this);
    picker.applyFolderLocationLayout();
    picker.placeOnMainWindow();
    m_services.dialogs.exec(picker);
}

frmSettings& Form1::SettingsWindow()
{
    if (!m_frmSettings)
        m_frmSettings = new frmSettings(this);
    return *m_frmSettings;
}

// ---- Timers and closing ----

void Form1::Timer1Tick()
{
    setOuterHeightTwips(kFullHeight);
    m_timer1->stop();
}

void Form1::Timer3Tick()
{
    m_lblShelfCaption->hide();
    m_lblFolderLocCaption->hide();
    m_timer4->start();
}

void Form1::Timer4Tick()
{
    m_lblShelfCaption->show();
    m_lblFolderLocCaption->show();
    m_timer4->stop();
}

void Form1::closeEvent(QCloseEvent* event)
{
    // The program ends only through its own sequences, never by closing this window.
    event->ignore();
}
