#include "app/InstanceLock.h"

#include <QDir>
#include <QStandardPaths>

InstanceLock::InstanceLock(const QString& filePath) : m_lock(filePath)
{
    // Only a dead holder makes a lock stale: a running instance keeps it however long it runs.
    m_lock.setStaleLockTime(0);
    if (m_lock.tryLock(0))
        return;
    // A folder that cannot hold the lock must not keep the user out; only a lock that a running
    // instance holds counts.
    m_anotherInstanceRunning = m_lock.error() == QLockFile::LockFailedError;
}

QString InstanceLock::defaultFilePath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) // still one per user
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(folder);
    return folder + QStringLiteral("/Orvanta1_0.lock");
}
