// SPDX-License-Identifier: GPL-3.0-or-later
#include "picker/DriveList.h"

#include "picker/FolderBrowsing.h"
#include "store/FolderPath.h"
#include "ui/BlockingWork.h"
#include "ui/FolderChecks.h"

#include <QSignalBlocker>

#include <limits>

// The FolderChecks is parented to the list, so Qt deletes it together with the list.
DriveList::DriveList(QWidget* parent) : QComboBox(parent), m_checks(new FolderChecks(FolderChecks::fileSystem(), this))
{
    addItem(QStringLiteral("/"));
    // Rank -1 keeps "/" ahead of every candidate, since candidate ranks start at 0.
    m_ranks.insert(QStringLiteral("/"), -1);
    connect(m_checks, &FolderChecks::checked, this, &DriveList::addRoot);
    // The candidate roots are gathered off the drawing thread within kGiveUpMs. With no list
    // returned (nullopt), only "/" stays.
    BlockingWork::run<QStringList>(this, FolderChecks::kGiveUpMs, &FolderBrowsing::rootsToCheck,
                                   [this](std::optional<QStringList> roots) {
                                       if (!roots)
                                           return;
                                       m_candidates = *roots;
                                       QList<std::pair<int, QString>> round;
                                       // Each candidate's rank is its index. It is passed along
                                       // with the check so that addRoot can find the root in
                                       // m_candidates.
                                       for (int i = 0; i < m_candidates.size(); ++i) {
                                           m_ranks.insert(m_candidates[i], i);
                                           round.append({i, m_candidates[i]});
                                       }
                                       m_checks->start(round);
                                   });
}

void DriveList::addRoot(int rank, const FolderOutcome& outcome)
{
    if (outcome.kind != FolderOutcome::Kind::There)
        return;
    const QString& root = m_candidates[rank];
    // A root already listed, such as "/" when it is among the candidates, is not added twice.
    if (findText(root) >= 0)
        return;
    // The root is inserted before the first item of higher rank, and texts with no rank count as
    // last. With "/" (-1) and rank 2 listed, a root of rank 1 goes to index 1.
    int at = count();
    for (int i = 0; i < count(); ++i) {
        if (m_ranks.value(itemText(i), std::numeric_limits<int>::max()) > rank) {
            at = i;
            break;
        }
    }
    {
        // The chosen root moves down the list but stays chosen: nothing changed for the user.
        const QSignalBlocker blocker(this);
        insertItem(at, root);
    }
    Q_EMIT rootAdded(root);
}

QString DriveList::driveOf(const QString& path) const
{
    const QString folder = FolderBrowsing::normalized(path);
    QString best;
    if (folder.isEmpty())
        return best;
    for (int i = 0; i < count(); ++i) {
        const QString root = itemText(i);
        // The longest root that holds the path is kept: for /home/u/docs, with "/" and "/home/u"
        // listed, /home/u wins.
        if (FolderPath::isUnder(folder, root) && root.size() > best.size())
            best = root;
    }
    return best;
}

int DriveList::setDrive(const QString& root)
{
    // Matches the exact text. setCurrentIndex emits currentIndexChanged when the index actually
    // changes.
    const int index = findText(root);
    if (index < 0)
        return FolderBrowsing::kDeviceUnavailable;
    setCurrentIndex(index);
    return FolderBrowsing::kOk;
}
