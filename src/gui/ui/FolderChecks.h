// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "folders/FolderCheck.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>
#include <utility>

class QTimer;

// Checks a round of folders off the thread that draws the windows and reports each outcome as it
// comes. A check without an answer after kGiveUpMs counts as not reachable; its thread may go on
// hanging, and what it answers later is dropped, as is everything of a round that a newer round
// has replaced.
class FolderChecks : public QObject {
    Q_OBJECT

public:
    static constexpr int kGiveUpMs = 2000;

    FolderChecks(std::shared_ptr<const FolderChecker> checker, QObject* parent);
    ~FolderChecks() override;

    // Which of the paths are folders that are there, asked as a round of its own while the windows go
    // on being drawn; an empty path, or one whose check gives no answer in time, is not there.
    static QSet<QString> foldersThere(const std::shared_ptr<const FolderChecker>& checker, const QStringList& paths);
    // The outcome of each path, in their order, asked the same way; an empty path is gone.
    static QList<FolderOutcome> outcomes(const std::shared_ptr<const FolderChecker>& checker, const QStringList& paths);

    void setChecker(std::shared_ptr<const FolderChecker> checker);
    // Starts a new round of (number, path) pairs; the numbers come back with the outcomes.
    void start(const QList<std::pair<int, QString>>& folders);
    // Drops the round under way.
    void stop();
    bool running() const { return m_pending > 0; }

Q_SIGNALS:
    void checked(int number, const FolderOutcome& outcome);
    // Every check of the round has answered or been given up.
    void finished();

private:
    void answer(int round, int number, const FolderOutcome& outcome);

    std::shared_ptr<const FolderChecker> m_checker;
    QTimer* m_giveUpTimer;
    int m_round = 0;
    int m_pending = 0;
    QList<int> m_unanswered;
};
