// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "folders/FolderProbe.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

// Checks a round of folders off the thread that draws the windows and reports each outcome as it
// comes. A check without an answer in time (kGiveUpMs after it began, unless the probe's maker set
// another time) counts as not reachable; its thread may
// go on hanging, and what it answers later is dropped, as is everything of a round that a newer
// round has replaced. At most one check of a folder runs at a time in the whole program: a round
// that asks for a folder whose check is under way waits for that check's answer, and a folder
// whose check was given up and still hangs is not reachable at once, without a new check. So is
// any folder while as many checks hang as the program lets hang (BlockingWork::kMostHanging).
class FolderChecks : public QObject {
    Q_OBJECT

public:
    static constexpr int kGiveUpMs = 2000;

    FolderChecks(std::shared_ptr<const FolderProbe> probe, QObject* parent);
    ~FolderChecks() override;

    // The file system's own probe, one for the whole program, so that its checks of one folder
    // are never made twice at once.
    static std::shared_ptr<const FolderProbe> fileSystem();
    // How long every check made through probe may go without an answer before it is given up, as
    // set by whoever made the probe; kGiveUpMs for a probe never set. Kept as long as the probe is.
    static void setGiveUpMs(const std::shared_ptr<const FolderProbe>& probe, int giveUpMs);
    static int giveUpMs(const std::shared_ptr<const FolderProbe>& probe);

    // Which of the paths are folders that are there, asked as a round of its own: then is called with
    // them once every check has answered or been given up, never before this returns. An empty path,
    // or one whose check gives no answer in time, is not there. Nothing is called once context is gone.
    static void foldersThere(const std::shared_ptr<const FolderProbe>& probe, const QStringList& paths,
                             QObject* context, std::function<void(const QSet<QString>&)> then);
    // The outcome of each path, in their order, asked the same way; an empty path is gone.
    static void outcomes(const std::shared_ptr<const FolderProbe>& probe, const QStringList& paths, QObject* context,
                         std::function<void(const QList<FolderOutcome>&)> then);

    void setProbe(std::shared_ptr<const FolderProbe> probe);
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

    std::shared_ptr<const FolderProbe> m_probe;
    int m_round = 0;
    int m_pending = 0;
    QList<int> m_unanswered;
    QList<QMetaObject::Connection> m_waits;
};
