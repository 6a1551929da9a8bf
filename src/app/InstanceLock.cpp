// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

#ifdef Q_OS_WIN

InstanceLock::InstanceLock(const QString& filePath) : m_filePath(filePath), m_lock(filePath)
{
    // Only a dead holder makes a lock stale: a running instance keeps it however long it runs.
    m_lock.setStaleLockTime(0);
    if (!m_lock.tryLock(0))
        m_anotherInstanceRunning = m_lock.error() == QLockFile::LockFailedError;
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::held() const
{
    return m_lock.isLocked();
}

void InstanceLock::release()
{
    m_lock.unlock();
}

#else

InstanceLock::InstanceLock(const QString& filePath) : m_filePath(filePath)
{
    const QByteArray name = QFile::encodeName(filePath);
    m_fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    // A folder in the file's place locks as well as a file.
    if (m_fd < 0 && errno == EISDIR)
        m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    // A place that cannot hold the lock must not keep the user out.
    if (m_fd < 0)
        return;
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        return;
    m_anotherInstanceRunning = errno == EWOULDBLOCK;
    ::close(m_fd);
    m_fd = -1;
}

InstanceLock::~InstanceLock()
{
    release();
}

bool InstanceLock::held() const
{
    return m_fd >= 0;
}

void InstanceLock::release()
{
    if (m_fd < 0)
        return;
    // Gone before it is let go of, so that the next instance makes its own.
    if (QFileInfo(m_filePath).isDir())
        QDir().rmdir(m_filePath);
    else
        QFile::remove(m_filePath);
    ::close(m_fd);
    m_fd = -1;
}

#endif

QString InstanceLock::defaultFilePath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) // still one per user
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(folder);
    return folder + QStringLiteral("/Orvanta1_0.lock");
}
