// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "folders/FolderProbe.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QThread>

#include <atomic>

// Stands for the file system's edge: answers from a table (there, for a path it does not hold).
// Shut, it blocks every check as a hung network share does, until opened or for at most
// kLongestBlockMs, so that a test never leaves a thread hanging for long; a held path blocks the
// same way, open or shut, until it is let go.
class TableProbe : public FolderProbe {
public:
    static constexpr int kLongestBlockMs = 10000;

    explicit TableProbe(QHash<QString, FolderOutcome> table = {}, bool shut = false)
        : m_table(std::move(table)), m_shut(shut)
    {
    }

    FolderOutcome check(const QString& path) const override
    {
        const QDeadlineTimer deadline(kLongestBlockMs);
        while ((m_shut || held(path)) && !deadline.hasExpired())
            QThread::msleep(5);
        ++m_answered;
        QMutexLocker lock(&m_mutex);
        return m_table.value(path, FolderOutcome::there());
    }

    void open() { m_shut = false; }
    void hold(const QString& path)
    {
        QMutexLocker lock(&m_mutex);
        m_held.insert(path);
    }
    void letGo(const QString& path)
    {
        QMutexLocker lock(&m_mutex);
        m_held.remove(path);
    }
    void shut() { m_shut = true; }
    void set(const QString& path, const FolderOutcome& outcome)
    {
        QMutexLocker lock(&m_mutex);
        m_table.insert(path, outcome);
    }
    // How many checks have returned their answer.
    int answered() const { return m_answered; }

private:
    bool held(const QString& path) const
    {
        QMutexLocker lock(&m_mutex);
        return m_held.contains(path);
    }

    mutable QMutex m_mutex;
    QHash<QString, FolderOutcome> m_table;
    QSet<QString> m_held;
    std::atomic<bool> m_shut;
    mutable std::atomic<int> m_answered = 0;
};
