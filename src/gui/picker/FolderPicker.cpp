// SPDX-License-Identifier: GPL-3.0-or-later
#include "picker/FolderPicker.h"

#include "picker/DriveList.h"
#include "picker/FileList.h"
#include "picker/FolderBrowsing.h"
#include "picker/FolderList.h"
#include "store/FolderPath.h"
#include "store/LineBreak.h"
#include "store/TextRules.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/Twips.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// The window's borders: the outer width less the client width.
constexpr int kBorderWidth = FolderPicker::kFolderLocationWidth - FolderPicker::kClientWidth;
constexpr int kFolderLocationListHeight = 2565;
constexpr int kBackupFolderListHeight = 3690;
constexpr int kFolderLocationLabelWidth = 7935;
constexpr int kBackupFolderLabelWidth = 4200;

QString& selectedFolder()
{
    static QString path;
    return path;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, double left, double top, double width,
                  double height)
{
    QLabel* label = Controls::label(parent, name, caption, left, top, width, height);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

FolderPicker::FolderPicker(Mode mode, const QString& startFolder, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_mode(mode), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral(" Double-Click a Folder to select it."));
    // 8.25-point text in the platform's sans-serif, as in the main window.
    setFont(Controls::designFont());
    buildControls();
    setOuterWidthTwips(kFolderLocationWidth);

    connect(m_drive1, &QComboBox::currentIndexChanged, this, &FolderPicker::driveChanged);
    connect(m_drive1, &DriveList::rootAdded, this, &FolderPicker::rootAdded);
    connect(m_dir1, &FolderList::pathChanged, this, &FolderPicker::folderChanged);
    connect(m_dir1, &FolderList::readingChanged, this, &FolderPicker::readingChanged);
    // A store asked for while a folder was read meant that folder: it is dropped when that fails.
    connect(m_dir1, &FolderList::readFailed, this, [this] { m_storeWhenRead = false; });
    m_dir1->installEventFilter(this);

    m_drive1->setFocus();
    // The lists start on the process's current folder, as far as it can be shown; then the opening
    // step moves them to startFolder.
    m_opening = true;
    openFirst({QDir::currentPath(), QDir::homePath(), QStringLiteral("/")}, startFolder);
    // In backup-folder mode the path label shows its instruction until the user changes the folder.
    applyLayout();
    Controls::fitCaptions(this);
}

FolderPicker::~FolderPicker() = default;

void FolderPicker::buildControls()
{
    // Created in tab order.
    m_drive1 = new DriveList(this);
    m_drive1->setObjectName(QStringLiteral("Drive1"));
    Twips::place(m_drive1, 240, 840, 4215, 315);

    m_dir1 = new FolderList(this);
    m_dir1->setObjectName(QStringLiteral("Dir1"));
    Twips::place(m_dir1, 240, 1320, 4215, kFolderLocationListHeight);

    m_txtNewFolderPathTitle = new QLineEdit(this);
    m_txtNewFolderPathTitle->setObjectName(QStringLiteral("txtNewFolderPathTitle"));
    m_txtNewFolderPathTitle->setMaxLength(TextRules::kTitleLength);
    Twips::place(m_txtNewFolderPathTitle, 240, 4680, 4200, 375);

    m_cmdRegisterFolderPath = Controls::button(this, "cmdRegisterFolderPath",
                                               QStringLiteral("Store This Folder Location"), 240, 5160, 2895, 375);
    m_cmdRegisterFolderPath->setDefault(true);
    m_cmdRegisterDefaltLocation =
        Controls::button(this, "cmdRegisterDefaltLocation", QStringLiteral("Always Display the Folder Opened Above"),
                         240, 4000, 4215, 285);

    m_file1 = new FileList(this);
    m_file1->setObjectName(QStringLiteral("File1"));
    Twips::place(m_file1, 4920, 1320, 3255, 4185);

    m_cmdClose = Controls::button(this, "cmdClose", QStringLiteral("Close"), 3240, 5160, 1215, 375);

    m_lblShowPath = makeLabel(this, "lblShowPath", QString(), 240, 240, kFolderLocationLabelWidth, 410);
    m_lblShowPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lblFileLists = makeLabel(this, "lblFileLists",
                               QStringLiteral("Contents of the selected Folder-Location: (only for viewing purpose)"),
                               4995, 780, 3195, 495);
    m_lblComment1 =
        makeLabel(this, "lblComment1", QStringLiteral("Folder-Location Title: (will not change the real folder name)"),
                  240, 4440, 4215, 255);
    // One line: the title box lies right below it.
    m_lblComment1->setWordWrap(false);

    // For screen readers: the captions name the controls below them (they hold no "&", so no key
    // comes with them). A list takes no name from its caption, so the file list is given its
    // caption's text too; the drive and folder lists have no caption and are named here.
    m_lblFileLists->setBuddy(m_file1);
    m_file1->setAccessibleName(m_lblFileLists->text());
    m_lblComment1->setBuddy(m_txtNewFolderPathTitle);
    m_drive1->setAccessibleName(QStringLiteral("Drive"));
    m_dir1->setAccessibleName(QStringLiteral("Folders"));

    Controls::setTabOrder({m_drive1, m_dir1, m_txtNewFolderPathTitle, m_cmdRegisterFolderPath,
                           m_cmdRegisterDefaltLocation, m_file1, m_cmdClose});

    connect(m_cmdRegisterFolderPath, &QPushButton::clicked, this, &FolderPicker::store);
    connect(m_cmdRegisterDefaltLocation, &QPushButton::clicked, this,
            [this] { Q_EMIT startFolderChosen(m_dir1->path()); });
    connect(m_cmdClose, &QPushButton::clicked, this, &FolderPicker::reject);
}

void FolderPicker::setOuterWidthTwips(int twips)
{
    m_outerWidthTwips = twips;
    setFixedSize(Twips::toPixels(twips - kBorderWidth), Twips::toPixels(kClientHeight));
}

void FolderPicker::applyLayout()
{
    const bool folderLocation = m_mode == Mode::FolderLocation;
    if (folderLocation) {
        setOuterWidthTwips(kFolderLocationWidth);
        setWindowTitle(QStringLiteral(
            " Double-Click a folder to select it.   Press ENTER to accept, or ESCAPE to close this window."));
        m_cmdRegisterFolderPath->setText(QStringLiteral("Store This Folder Location"));
    } else {
        // The folder list reaches down over the title box and its caption, which have no part here;
        // the file list lies beyond the narrower window.
        setOuterWidthTwips(kBackupFolderWidth);
        setWindowTitle(QStringLiteral(" Set Default Backup Location"));
        m_lblShowPath->setText(
            QStringLiteral("Please select a folder where Orvanta will backup all the data for future recovery."));
        m_cmdRegisterFolderPath->setText(QStringLiteral("Store as Default Backup Location"));
    }
    Twips::place(m_dir1, 240, 1320, 4215, folderLocation ? kFolderLocationListHeight : kBackupFolderListHeight);
    for (QWidget* widget : std::initializer_list<QWidget*>{m_cmdRegisterDefaltLocation, m_txtNewFolderPathTitle,
                                                           m_lblComment1, m_file1, m_lblFileLists})
        widget->setVisible(folderLocation);
    const QRectF label = Twips::geometry(m_lblShowPath);
    Twips::place(m_lblShowPath, label.left(), label.top(),
                 folderLocation ? kFolderLocationLabelWidth : kBackupFolderLabelWidth, label.height());
}

QString FolderPicker::lastFolderName(const QString& path)
{
    // A root is proposed whole: "/", and the drive forms "C:", "C:\" of paths stored on Windows.
    // A short absolute path ("/ab") is a folder below the root, proposed like any other.
    if (path.size() >= 1 && path.size() <= 3 && !(path.size() > 1 && path.startsWith(QLatin1Char('/'))))
        return path;
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    if (cut < 0)
        return QString();
    return path.mid(cut + 1);
}

QString FolderPicker::selectedFolderPath()
{
    return selectedFolder();
}

void FolderPicker::resetSelectedFolderPath()
{
    selectedFolder().clear();
}

bool FolderPicker::busy() const
{
    return m_opening || m_dir1->reading();
}

void FolderPicker::readingChanged()
{
    if (busy()) {
        setCursor(Qt::BusyCursor);
        return;
    }
    unsetCursor();
    if (m_storeWhenRead) {
        m_storeWhenRead = false;
        store();
    }
}

void FolderPicker::openFirst(QStringList starts, const QString& folder)
{
    if (starts.isEmpty()) {
        openAt(folder);
        return;
    }
    const QString start = starts.takeFirst();
    m_dir1->setPath(start, [this, starts, folder](int code) {
        // The user browsing already ends the opening.
        if (code == FolderList::kReplaced)
            opened();
        else if (code == FolderBrowsing::kOk)
            openAt(folder);
        else
            openFirst(starts, folder);
    });
}

void FolderPicker::moveTo(const QString& folder, const std::function<void(int code)>& done)
{
    const QString drive = m_drive1->driveOf(folder);
    if (drive.isEmpty()) {
        done(FolderBrowsing::kDeviceUnavailable);
        return;
    }
    if (drive == m_drive1->drive()) {
        m_dir1->setPath(folder, done);
        return;
    }
    // The drive first, which moves the folder list to that drive, then the folder itself.
    {
        const QSignalBlocker blocker(m_drive1);
        m_drive1->setDrive(drive);
    }
    m_dir1->setPath(drive, [this, folder, done](int code) {
        if (code == FolderList::kReplaced) {
            done(code);
            return;
        }
        if (code != FolderBrowsing::kOk)
            reportDeviceError(FolderBrowsing::kDeviceUnavailable);
        m_dir1->setPath(folder, done);
    });
}

void FolderPicker::openAt(const QString& folder)
{
    // The starting folder counts as reported, so the store button never stores a path the user
    // was not shown.
    folderChanged();
    if (folder.isEmpty()) {
        opened();
        return;
    }
    moveTo(folder, [this](int code) {
        if (code != FolderList::kReplaced)
            reportOpening(code);
        opened();
    });
}

void FolderPicker::opened()
{
    m_opening = false;
    readingChanged();
}

void FolderPicker::reportOpening(int code)
{
    if (m_mode == Mode::FolderLocation) {
        if (code == FolderBrowsing::kPathNotFound) {
            m_dialogs.message(
                QStringLiteral("The ''default disk Access Location'' registered earlier, was not found.") + kCrLf +
                    kCrLf + QStringLiteral("You may register a new Default Location in the next dialog box."),
                QStringLiteral("Default disk Location Not Found."), Dialogs::Buttons::Ok, Dialogs::Icon::Information);
            proposeTitle(m_dir1->path());
        }
        return;
    }
    if (code == FolderBrowsing::kOk || code == FolderBrowsing::kDeviceUnavailable)
        return;
    if (code == FolderBrowsing::kPathNotFound) {
        m_dialogs.message(QStringLiteral("The ''Backup Folder'' registered earlier, was not found.") + kCrLf + kCrLf +
                              QStringLiteral("Please register a new Default Backup Location."),
                          QStringLiteral("Backup Folder Not Found."), Dialogs::Buttons::Ok, Dialogs::Icon::Exclamation);
        proposeTitle(m_dir1->path());
        return;
    }
    m_dialogs.message(QStringLiteral("Unknown Error! # %1").arg(code), QStringLiteral(" Orvanta 1.0"),
                      Dialogs::Buttons::Ok, Dialogs::Icon::Exclamation);
}

void FolderPicker::reportDeviceError(int code)
{
    if (code != FolderBrowsing::kDeviceUnavailable)
        return;
    m_dialogs.message(QStringLiteral("The selected device is not available"), QStringLiteral("Device Unavailable"),
                      Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
}

void FolderPicker::driveChanged()
{
    // A root that cannot be entered means the device is not available; the folder list stays.
    m_dir1->setPath(m_drive1->drive(), [this](int code) {
        if (code == FolderList::kReplaced)
            return;
        if (code != FolderBrowsing::kOk)
            reportDeviceError(FolderBrowsing::kDeviceUnavailable);
        m_drive1->update();
    });
}

void FolderPicker::followFolder()
{
    // The folder list can climb above the chosen root or into another one: the drive list follows
    // it, so the two always agree.
    const QSignalBlocker blocker(m_drive1);
    m_drive1->setDrive(m_drive1->driveOf(m_dir1->path()));
}

void FolderPicker::rootAdded(const QString& root)
{
    // A root found later that holds the folder shown more closely than the drive chosen is its drive.
    const QString drive = m_drive1->drive();
    if (FolderPath::isUnder(m_dir1->path(), root) && FolderPath::isUnder(root, drive) && root != drive)
        followFolder();
}

void FolderPicker::folderChanged()
{
    const QString path = m_dir1->path();
    followFolder();
    selectedFolder() = path;
    if (!(m_opening && m_mode == Mode::BackupFolder))
        m_lblShowPath->setText(path);
    m_file1->setNames(m_dir1->files());
    proposeTitle(path);
}

void FolderPicker::proposeTitle(const QString& path)
{
    // The box holds at most a title's length; a long name is cut here, never inside a character.
    m_txtNewFolderPathTitle->setText(TextRules::firstCharacters(lastFolderName(path), TextRules::kTitleLength));
}

bool FolderPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_dir1 || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QDialog::eventFilter(watched, event);
    // For the keyboard the highlighted folder is the chosen one: it is entered as a double-click
    // enters it, title proposal and all, before Enter goes on to the store button.
    QTreeWidgetItem* item = m_dir1->currentItem();
    const QString highlighted = item ? item->data(0, FolderList::kPathRole).toString() : QString();
    if (highlighted.isEmpty() || highlighted == m_dir1->path())
        return false;
    Q_EMIT m_dir1->itemDoubleClicked(item, 0);
    // The folder is being read: the store button waits for it, and a folder that cannot be
    // entered is not stored in its place.
    return false;
}

void FolderPicker::store()
{
    // Pressed while a folder is read: it is meant for that folder, once it is shown.
    if (busy()) {
        m_storeWhenRead = true;
        return;
    }
    if (m_mode == Mode::BackupFolder) {
        m_choice = Choice{selectedFolder(), QString()};
        selectedFolder().clear();
        accept();
        return;
    }

    QString title = m_txtNewFolderPathTitle->text();
    if (TextRules::isAllSpaces(title)) {
        m_dialogs.message(QStringLiteral("A blank name is not allowed"), QStringLiteral("Orvanta"),
                          Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
        m_txtNewFolderPathTitle->setFocus();
        return;
    }
    if (title.size() > TextRules::kTitleLength) {
        title = TextRules::firstCharacters(title, TextRules::kTitleLength);
        m_txtNewFolderPathTitle->setText(title);
    }
    m_choice = Choice{selectedFolder(), title};
    accept();
}
