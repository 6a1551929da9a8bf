// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/CheckAllWindow.h"

#include "ui/FolderChecks.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

// FolderChecks has the window as its parent and goes with it; the probe is shared with the caller.
CheckAllWindow::CheckAllWindow(const Services& services, std::shared_ptr<const FolderProbe> probe, QWidget* parent)
    : QDialog(parent), m_services(services), m_checks(new FolderChecks(std::move(probe), this))
{
    setObjectName(QStringLiteral("frmCheckAll"));
    setWindowTitle(QStringLiteral(" Check All Folder-Locations"));
    resize(760, 360);

    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("lblCheckState"));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lstFolderLocations"));
    m_list->setHeaderLabels({QStringLiteral("Cabinet"), QStringLiteral("Shelf"), QStringLiteral("Title"),
                             QStringLiteral("Path"), QStringLiteral("Outcome")});
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setAccessibleName(QStringLiteral("Folder-locations whose folder is gone or not reachable"));
    m_state->setBuddy(m_list);

    m_pointElsewhere = new QPushButton(QStringLiteral("Point Elsewhere..."), this);
    m_pointElsewhere->setObjectName(QStringLiteral("cmdPointElsewhere"));
    m_remove = new QPushButton(QStringLiteral("Remove"), this);
    m_remove->setObjectName(QStringLiteral("cmdRemove"));
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setObjectName(QStringLiteral("cmdClose"));
    // None of these buttons becomes the dialog's default when it takes the focus.
    for (QPushButton* button : {m_pointElsewhere, m_remove, m_close})
        button->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pointElsewhere);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_state);
    layout->addWidget(m_list);
    layout->addLayout(buttons);

    connect(m_checks, &FolderChecks::checked, this, &CheckAllWindow::keepOutcome);
    connect(m_checks, &FolderChecks::finished, this, &CheckAllWindow::showFound);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &CheckAllWindow::updateButtons);
    connect(m_pointElsewhere, &QPushButton::clicked, this,
            [this] { request(&CheckAllWindow::pointElsewhereRequested); });
    connect(m_remove, &QPushButton::clicked, this, [this] { request(&CheckAllWindow::removeRequested); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // The first check starts as soon as the window is built.
    recheck();
}

void CheckAllWindow::recheck()
{
    // The old rows and outcomes are dropped before the new check, and the buttons are disabled at
    // once.
    m_list->clear();
    m_found.clear();
    m_state->setText(QStringLiteral("Checking…"));
    updateButtons();
    // The locations are read anew from the store on every check, so a change the caller made after
    // a request is seen.
    m_checked = CabinetModel(m_services.store).storedLocations();
    QList<std::pair<int, QString>> folders;
    for (int i = 0; i < m_checked.size(); ++i)
        folders.append({i, m_checked[i].path});
    m_checks->start(folders);
}

void CheckAllWindow::keepOutcome(int index, const FolderOutcome& outcome)
{
    // Only outcomes other than There are kept for the list.
    if (outcome.kind != FolderOutcome::Kind::There)
        m_found.append({m_checked[index], outcome});
}

void CheckAllWindow::showFound()
{
    // Answers come in any order; the list goes cabinet by cabinet, shelf by shelf.
    std::sort(m_found.begin(), m_found.end(), [](const auto& a, const auto& b) {
        // Sorted by cabinet, then shelf, then location, all ascending: (0,3,2) comes before
        // (1,1,1).
        return std::tuple(a.first.cabinet, a.first.shelf, a.first.location) <
               std::tuple(b.first.cabinet, b.first.shelf, b.first.location);
    });
    const int count = int(m_found.size());
    if (count == 0)
        m_state->setText(QStringLiteral("Every folder-location's folder is there."));
    else if (count == 1)
        m_state->setText(QStringLiteral("1 folder-location's folder is gone or not reachable:"));
    else
        m_state->setText(QStringLiteral("%1 folder-locations' folders are gone or not reachable:").arg(count));
    // Rows are added in m_found's sorted order, so row i is m_found[i], as chosen() assumes.
    for (const auto& [location, outcome] : m_found) {
        new QTreeWidgetItem(m_list, {location.cabinetEntry,
                                     QStringLiteral("Shelf %1: ").arg(location.shelf) + location.shelfName,
                                     location.title, location.path, outcome.description()});
    }
    if (count > 0) {
        // The row chosen before the last request is chosen again, clamped to the last row when the
        // list shrank: if row 4 was chosen and 4 rows remain, row 3 is chosen.
        m_list->setCurrentItem(m_list->topLevelItem(std::min(m_rowAfterCheck, count - 1)));
        m_list->header()->resizeSections(QHeaderView::ResizeToContents);
    }
    updateButtons();
}

void CheckAllWindow::updateButtons()
{
    const bool one = chosen() != nullptr;
    m_pointElsewhere->setEnabled(one);
    m_remove->setEnabled(one);
}

const StoredLocation* CheckAllWindow::chosen() const
{
    // Nothing is chosen while the check runs, since m_found is still filling and is not yet
    // matched to rows.
    if (m_checks->running())
        return nullptr;
    // -1 when there is no current item, which the range check below turns into nothing.
    const int row = m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1;
    if (row < 0 || row >= m_found.size())
        return nullptr;
    return &m_found[row].first;
}

void CheckAllWindow::request(void (CheckAllWindow::*signal)(const StoredLocation&))
{
    const StoredLocation* found = chosen();
    if (!found)
        return;
    // The row is remembered before the signal, so that a recheck made by the receiver chooses it
    // again.
    m_rowAfterCheck = m_list->indexOfTopLevelItem(m_list->currentItem());
    // Emitted through a member pointer, so that one method serves both buttons.
    Q_EMIT(this->*signal)(*found);
}
