// SPDX-License-Identifier: GPL-3.0-or-later
#include "browser/TrayMenu.h"

#include "folders/LocationFinder.h"
#include "store/Layout.h"
#include "store/SettingsStore.h"
#include "store/StoreValues.h"
#include "store/TextRules.h"
#include "ui/FolderChecks.h"

#include <QAction>
#include <QApplication>
#include <QSystemTrayIcon>

#include <utility>

namespace {

// A menu item's text shows an ampersand as written, not as a mnemonic.
QString literal(QString text)
{
    // Every '&' is doubled: "A&B" becomes "A&&B", which the menu draws as "A&B".
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A stored title, or nothing for the placeholder and blanks.
QString titled(const QString& text)
{
    return text == Layout::kPlaceholder || text.trimmed().isEmpty() ? QString() : text;
}

} // namespace

// m_checks is a child of this menu. fill runs on each aboutToShow, and each folder answer goes to
// showOutcome.
TrayMenu::TrayMenu(SettingsStore& store, std::shared_ptr<const FolderProbe> probe, QWidget* parent)
    : QMenu(parent), m_store(store), m_checks(new FolderChecks(std::move(probe), this))
{
    setObjectName(QStringLiteral("mnuTray"));
    setTitle(QStringLiteral("Orvanta"));
    connect(this, &QMenu::aboutToShow, this, &TrayMenu::fill);
    connect(m_checks, &FolderChecks::checked, this, &TrayMenu::showOutcome);
}

void TrayMenu::setFolderProbe(std::shared_ptr<const FolderProbe> probe)
{
    // The checks that start at the next opening use the new probe.
    m_checks->setProbe(std::move(probe));
}

void TrayMenu::showIcon(const QIcon& icon)
{
    // A later call does nothing once a tray icon child exists, and nothing is made where the
    // desktop has no tray.
    if (findChild<QSystemTrayIcon*>() || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    auto* trayIcon = new QSystemTrayIcon(icon, this);
    trayIcon->setObjectName(QStringLiteral("trayIcon"));
    trayIcon->setToolTip(QStringLiteral("Orvanta"));
    // The icon's context menu is this menu, so opening it from the icon runs fill through
    // aboutToShow.
    trayIcon->setContextMenu(this);
    connect(trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a plain click asks for the window; the other activation reasons are left to the
        // menu.
        if (reason == QSystemTrayIcon::Trigger)
            Q_EMIT showRequested();
    });
    trayIcon->show();
}

void TrayMenu::fill()
{
    // The previous opening's checks are stopped before its items go, and their numbers would index
    // the old list.
    m_checks->stop();
    m_locationItems.clear();
    clear();
    // Submenus made last time go with their items.
    for (QMenu* old : findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        old->deleteLater();

    // A box the user has to answer first stands over the windows: nothing else is started meanwhile.
    const bool free = QApplication::activeModalWidget() == nullptr;
    // A single read of every section the finder uses, so the whole menu shows one state of the
    // store.
    const StoreValues values = m_store.readSections(LocationFinder::sections());
    QList<std::pair<int, QString>> folders;
    for (int c = 0; c < CabinetSnapshot::kCabinets; ++c) {
        QMenu* cabinet = addMenu(literal(CabinetSnapshot::entryFor(c, values.read(Layout::cabinetName(c)))));
        cabinet->setObjectName(QStringLiteral("mnuTrayCabinet%1").arg(c + 1));
        for (int s = 1; s <= CabinetSnapshot::kShelves; ++s) {
            const QString shelfName = values.read(Layout::shelfName(c, s));
            // Shelves that TextRules does not count as named get no submenu at all.
            if (!TextRules::isNamedShelf(shelfName))
                continue;
            QMenu* shelf = cabinet->addMenu(literal(shelfName));
            shelf->setToolTipsVisible(true);
            shelf->setObjectName(QStringLiteral("mnuTrayCabinet%1Shelf%2").arg(c + 1).arg(s));
            for (int l = 1; l <= CabinetSnapshot::kLocations; ++l) {
                const QString path = values.read(Layout::locationPath(c, s, l));
                if (path.isEmpty())
                    continue;
                const QString title = titled(values.read(Layout::locationTitle(c, s, l)));
                // A folder-location with no title, or only the placeholder, is shown by its path.
                QAction* item = shelf->addAction(literal(title.isEmpty() ? path : title));
                item->setObjectName(QStringLiteral("mnuTrayLocation%1_%2_%3").arg(c + 1).arg(s).arg(l));
                item->setData(path);
                item->setToolTip(path);
                // While a box is waiting to be answered, the folder-location items and Find are
                // greyed; Show stays usable.
                item->setEnabled(free);
                const LocationSlot slot{c, s, l};
                // The slot is captured by value, so the item still names its folder-location after
                // fill has returned.
                connect(item, &QAction::triggered, this, [this, slot] { Q_EMIT openRequested(slot); });
                // The number is the item's index in m_locationItems; the checks report it back
                // with the answer, and showOutcome uses it to find the item.
                folders.append({static_cast<int>(m_locationItems.size()), path});
                m_locationItems.append(item);
            }
            // A named shelf with no filled folder-location still appears, greyed; a cabinet with
            // no such shelf is greyed the same way.
            shelf->setEnabled(!shelf->isEmpty());
        }
        cabinet->setEnabled(!cabinet->isEmpty());
    }
    addSeparator()->setObjectName(QStringLiteral("mnuTraySep"));
    QAction* show = addAction(QStringLiteral("&Show Orvanta"));
    show->setObjectName(QStringLiteral("mnuTrayShow"));
    connect(show, &QAction::triggered, this, &TrayMenu::showRequested);
    QAction* find = addAction(QStringLiteral("&Find Folder-Location..."));
    find->setObjectName(QStringLiteral("mnuTrayFind"));
    find->setEnabled(free);
    connect(find, &QAction::triggered, this, &TrayMenu::findRequested);
    // The checks start only once every item exists, so each number they report already has its
    // item.
    m_checks->start(folders);
}

void TrayMenu::showOutcome(int number, const FolderOutcome& outcome)
{
    // Numbers outside the list, and items already deleted (the QPointer reads null), are ignored.
    if (number < 0 || number >= m_locationItems.size() || !m_locationItems[number])
        return;
    QAction* item = m_locationItems[number];
    QFont font = item->font();
    // Both flags are set on each answer, so an item whose folder is there again loses any
    // strike-through or italics.
    font.setStrikeOut(outcome.kind == FolderOutcome::Kind::Gone);
    font.setItalic(outcome.kind == FolderOutcome::Kind::NotReachable);
    item->setFont(font);
    const QString path = item->data().toString();
    const QString why = outcome.description();
    // The tooltip is the path, with the outcome's description on a second line when it has one.
    item->setToolTip(why.isEmpty() ? path : path + QLatin1Char('\n') + why);
}
