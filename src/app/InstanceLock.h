// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLockFile>
#include <QString>

// Tells whether another instance of the program was running for this user when this one started.
// The answer is fixed when the object is made; the lock is held until release() or the object goes.
class InstanceLock {
public:
    explicit InstanceLock(const QString& filePath);

    // In the user's runtime folder.
    static QString defaultFilePath();

    bool anotherInstanceRunning() const { return m_anotherInstanceRunning; }
    bool held() const { return m_lock.isLocked(); }
    void release() { m_lock.unlock(); }

private:
    QLockFile m_lock;
    bool m_anotherInstanceRunning = false;
};
