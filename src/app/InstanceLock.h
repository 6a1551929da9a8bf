// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#ifdef Q_OS_WIN
#include <QLockFile>
#endif

// Tells whether another instance of the program was running for this user when this one started.
// The answer is fixed when the object is made; the lock is held until release() or the object goes.
// The lock is the system's own lock on the file: it goes with the process that holds it, however
// that process ends, and whatever the file holds.
class InstanceLock {
public:
    explicit InstanceLock(const QString& filePath);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // In the user's runtime folder.
    static QString defaultFilePath();

    bool anotherInstanceRunning() const { return m_anotherInstanceRunning; }
    bool held() const;
    void release();

private:
    QString m_filePath;
    bool m_anotherInstanceRunning = false;
#ifdef Q_OS_WIN
    QLockFile m_lock;
#else
    int m_fd = -1;
#endif
};
