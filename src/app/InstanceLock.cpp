// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Whether a live process holds the file: a running instance keeps its lock file locked.
bool heldByLiveProcess(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd); // also lets go of the lock just taken
    return held;
}

} // namespace

InstanceLock::InstanceLock(const QString& filePath) : m_lock(filePath)
{
    // Only a dead holder makes a lock stale: a running instance keeps it however long it runs.
    m_lock.setStaleLockTime(0);
    if (m_lock.tryLock(0))
        return;
    // A folder that cannot hold the lock must not keep the user out; only a lock that a running
    // instance holds counts.
    if (m_lock.error() != QLockFile::LockFailedError)
        return;
    qint64 pid = 0;
    QString host;
    QString application;
    if (m_lock.getLockInfo(&pid, &host, &application) || heldByLiveProcess(filePath)) {
        m_anotherInstanceRunning = true;
        return;
    }
    // A lock file that names no holder (empty, garbage, a folder in its place) and that no live
    // process holds is left from something else: it goes, and the lock is taken anew.
    if (QFileInfo(filePath).isDir())
        QDir().rmdir(filePath);
    else
        QFile::remove(filePath);
    m_lock.tryLock(0);
}

QString InstanceLock::defaultFilePath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) // still one per user
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(folder);
    return folder + QStringLiteral("/Orvanta1_0.lock");
}
