// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/SettingsWindow.h"

#include "access/GuardedActions.h"
#include "prefs/BackupCommands.h"
#include "prefs/PreferenceBox.h"
#include "ui/Controls.h"
#include "ui/Twips.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

namespace {

// A caption in white bold on the background picture.
QLabel* makeCaption(QWidget* parent, const char* name, const QString& text, double left, double top, double width,
                    double height)
{
    // The numbers are the same left, top, width and height units that the rest of this file passes
    // to Twips::place.
    QLabel* label = Controls::label(parent, name, text, left, top, width, height);
    // 8.25-point bold.
    label->setFont(Controls::designFont(8.25, true));
    // On one line unless the caption is made two lines high.
    label->setWordWrap(height > 2 * 195);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The palette is copied, changed and set back, because only the text color is to change.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

} // namespace

// Tool together with CustomizeWindowHint leaves only the title bar and the close button.
SettingsWindow::SettingsWindow(const Services& services, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_services(services), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral(" Settings"));
    setFont(Controls::designFont());
    Controls::paintBackground(this);
    // The size is fixed, since every control is placed at a set position within it.
    setFixedSize(Twips::toPixels(kClientWidth), Twips::toPixels(kClientHeight));
    buildControls();
    // Captions are fitted only after buildControls has made all of them.
    Controls::fitCaptions(this);

    // The two windows share their top-left corner.
    move(m_mainWindow->pos());
    // The boxes start from what is stored; boxState may give 2, so a box can open grayed.
    const ExitPreferences preferences = ExitPreferences::read(m_services.store);
    m_chkAutoBackupOnExit->setState(ExitPreferences::boxState(preferences.confirmBackup));
    m_chkSaveWinPosOnExit->setState(ExitPreferences::boxState(preferences.saveWindowPosition));
}

void SettingsWindow::buildControls()
{
    // The arguments are left, top, width and height.
    makeCaption(this, "Label4", QStringLiteral("General:"), 720, 240, 735, 195);
    QPushButton* changeCode =
        Controls::button(this, "cmdChangeAccessCode", QStringLiteral("&Change Access Code..."), 1080, 600, 2175, 465);
    QPushButton* deleteAll =
        Controls::button(this, "cmdDeleteAll", QStringLiteral("Delete All Information..."), 1080, 1185, 2175, 465);
    m_chkSaveWinPosOnExit = new PreferenceBox(this);
    m_chkSaveWinPosOnExit->setObjectName(QStringLiteral("chkSaveWinPosOnExit"));
    Twips::place(m_chkSaveWinPosOnExit, 1080, 1800, 225, 244);
    m_lblSaveWinPosOnExit = makeCaption(
        this, "lblSaveWinPosOnExit", QStringLiteral("Save Application Window Position on Exit"), 1425, 1830, 2370, 525);

    makeCaption(this, "Label1", QStringLiteral("User-Information Backup:"), 5400, 240, 2175, 195);
    QPushButton* backupNow =
        Controls::button(this, "cmdBackupNow", QStringLiteral("Backup Now..."), 5760, 600, 2175, 465);
    QPushButton* openFolder =
        Controls::button(this, "cmdOpenBackupFolder", QStringLiteral("Open Backup Folder"), 5760, 1185, 2175, 495);
    QPushButton* setLocation = Controls::button(this, "cmdDefaultRegBackupLoc",
                                                QStringLiteral("Set Backup Location..."), 5760, 1800, 2175, 495);
    m_chkAutoBackupOnExit = new PreferenceBox(this);
    m_chkAutoBackupOnExit->setObjectName(QStringLiteral("chkAutoBackupOnExit"));
    Twips::place(m_chkAutoBackupOnExit, 5760, 2400, 225, 244);
    m_lblBackupOnExit =
        makeCaption(this, "lblBackupOnExit", QStringLiteral("Confirm Backup on Exit"), 6105, 2430, 1995, 195);

    // The line and the band below it share the same top. The band is made later and would cover
    // the line, which is why line->raise() comes afterwards.
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    // One pixel high, given in twips.
    Twips::place(line, 0, 2880, 9340, Twips::kPerPixel);
    Controls::setColors(line, Qt::white, Qt::white);
    QLabel* band = Controls::label(this, "Label2", QString(), 0, 2880, 9315, 975);
    Controls::setColors(band, Qt::black, Qt::white);
    line->raise();
    QPushButton* close = Controls::button(this, "cmdClose", QStringLiteral("Close"), 3480, 3120, 2295, 495);

    // The tab order differs from the order of creation, and it starts at "Delete All
    // Information...", which also takes the focus.
    Controls::setTabOrder({deleteAll, changeCode, backupNow, m_chkAutoBackupOnExit, m_chkSaveWinPosOnExit, openFolder,
                           setLocation, close});
    deleteAll->setFocus();

    // The boxes have no text of their own: the captions beside them name them to screen readers.
    // The captions hold no "&", so no key comes with them.
    m_lblSaveWinPosOnExit->setBuddy(m_chkSaveWinPosOnExit);
    m_lblBackupOnExit->setBuddy(m_chkAutoBackupOnExit);
    // With the filter installed, a caption's mouse presses reach eventFilter before the label
    // handles them.
    for (QLabel* caption : {m_lblSaveWinPosOnExit, m_lblBackupOnExit})
        caption->installEventFilter(this);
    connect(close, &QPushButton::clicked, this, &SettingsWindow::closeClicked);
    // Each click builds a fresh BackupCommands for the same services and main window; backupNow is
    // called without a then.
    connect(backupNow, &QPushButton::clicked, this, [this] { BackupCommands(m_services, m_mainWindow).backupNow(); });
    connect(openFolder, &QPushButton::clicked, this,
            [this] { BackupCommands(m_services, m_mainWindow).openBackupFolder(); });
    connect(setLocation, &QPushButton::clicked, this,
            [this] { BackupCommands(m_services, m_mainWindow).setBackupLocation(); });
    connect(changeCode, &QPushButton::clicked, this,
            [this] { GuardedActions(m_services, m_mainWindow).changeAccessCode(); });
    connect(deleteAll, &QPushButton::clicked, this,
            [this] { GuardedActions(m_services, m_mainWindow).verifyAccessForDeleteAll(); });
}

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A caption's click flips the box beside it.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Returning true swallows the press, so the caption does nothing else with it. Every other
        // event goes on to QDialog.
        if (watched == m_lblSaveWinPosOnExit) {
            m_chkSaveWinPosOnExit->flip();
            return true;
        }
        if (watched == m_lblBackupOnExit) {
            m_chkAutoBackupOnExit->flip();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SettingsWindow::closeClicked()
{
    // Fields of changes that are not set below stay as PreferenceChanges starts them.
    PreferenceChanges changes;
    // Kept where it is, or centred on its screen at its present size, as the box says now.
    const QRect frame = m_mainWindow->frameGeometry();
    // When the box is checked, the main window's present frame corner is what gets stored.
    if (m_chkSaveWinPosOnExit->checkState() == Qt::Checked) {
        changes.left = Twips::fromPixels(frame.x());
        changes.top = Twips::fromPixels(frame.y());
    } else {
        // A window not yet on any screen falls back to the primary screen.
        const QScreen* screen = m_mainWindow->screen() ? m_mainWindow->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen->geometry();
        // left is the screen's left plus half the difference between the screen width and the
        // frame width. For example, a screen at 0 that is 28800 wide and a frame 12000 wide give 0
        // + (28800 - 12000) / 2 = 8400.
        changes.left =
            Twips::fromPixels(area.x()) + (Twips::fromPixels(area.width()) - Twips::fromPixels(frame.width())) / 2;
        changes.top =
            Twips::fromPixels(area.y()) + (Twips::fromPixels(area.height()) - Twips::fromPixels(frame.height())) / 2;
    }
    // A box still grayed has not been clicked, so confirmBackup is left unset.
    if (m_chkAutoBackupOnExit->checkState() != Qt::PartiallyChecked)
        changes.confirmBackup = m_chkAutoBackupOnExit->checkState() == Qt::Checked;
    // A grayed position box counts as off here.
    changes.saveWindowPosition = m_chkSaveWinPosOnExit->checkState() == Qt::Checked;
    // m_changes is set before accept, so changes() returns it; leaving the window any other way
    // leaves m_changes empty.
    m_changes = changes;
    accept();
}
