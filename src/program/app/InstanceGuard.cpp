// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InstanceGuard.h"

#include "app/ApplicationAdaptor.h"
#include "app/SessionBus.h"
#include "store/SyncedFile.h"

#include <QCryptographicHash>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// The running copy answers from its event loop; one that has not answered in this time counts as
// one that could not be told.
constexpr int kReachMs = 2000;

// Numbers each guard's connection, which Qt knows by name.
std::atomic<int> nextConnection{0};

} // namespace

InstanceGuard::InstanceGuard(const QString& name, const QString& storePath, QObject* parent)
    : QObject(parent), m_connectionName(QStringLiteral("orvanta-instance-%1").arg(nextConnection.fetch_add(1))),
      m_bus(m_connectionName), m_name(name)
{
    lock(storePath);
    if (m_standing == Standing::Unsure)
        return;
    const QString address = SessionBus::address();
    if (address.isEmpty()) {
        m_failure = tr("No session bus: %1.").arg(SessionBus::whyNone());
        return;
    }
    // By its address, so that libdbus never starts a bus of its own to find one.
    m_bus = QDBusConnection::connectToBus(address, m_connectionName);
    if (!m_bus.isConnected()) {
        m_failure = tr("No session bus could be reached: %1").arg(m_bus.lastError().message());
        return;
    }
    if (m_standing == Standing::Only)
        announce();
}

void InstanceGuard::lock(const QString& storePath)
{
    const QString path = lockPathFor(storePath);
    const auto fail = [this, &path](int error) {
        m_failure =
            tr("The lock file %1 could not be taken: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
    };
    // The store's folder is made here when this is its first start, as the store would make it.
    if (!SyncedFile::makeFolder(QFileInfo(path).path()))
        return fail(errno);
    // Never through a link, and not passed on to the programs this one starts.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(errno);
    // Only a file of this user's own, readable by no one else.
    struct stat info {};
    int error = ::fstat(fd, &info) == 0 ? 0 : errno;
    if (error == 0 && (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()))
        error = EPERM;
    if (error == 0 && (info.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        return fail(error);
    }
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &whole) != 0) {
        error = errno;
        ::close(fd);
        if (error == EAGAIN || error == EACCES)
            m_standing = Standing::AnotherRunning;
        else
            fail(error);
        return;
    }
    m_lockFile = fd;
    m_standing = Standing::Only;
}

void InstanceGuard::announce()
{
    // The object answers before the name is taken, so that a copy started a moment later finds it.
    auto* adaptor = new ApplicationAdaptor(m_bus, this);
    connect(adaptor, &ApplicationAdaptor::activated, this, &InstanceGuard::showRequested);
    const QString path = objectPathFor(m_name);
    if (!m_bus.registerObject(path, this, QDBusConnection::ExportAdaptors)) {
        m_failure = tr("The bus object %1 could not be made.").arg(path);
        return;
    }
    // Taken at once or not at all: the bus neither queues this copy behind the holder nor lets a
    // later copy take the name over.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = m_bus.interface()->registerService(
        m_name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        m_failure = tr("The name %1 could not be asked for: %2").arg(m_name, reply.error().message());
        return;
    }
    switch (reply.value()) {
    case QDBusConnectionInterface::ServiceRegistered:
        m_held = true;
        break;
    case QDBusConnectionInterface::ServiceNotRegistered:
        // Something that takes no lock answers for this store (a copy of a build before the lock):
        // the store is left to it.
        m_standing = Standing::AnotherRunning;
        break;
    case QDBusConnectionInterface::ServiceQueued:
        m_failure = tr("The name %1 was queued for instead of taken.").arg(m_name);
        break;
    }
}

InstanceGuard::~InstanceGuard()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
    if (m_lockFile >= 0)
        ::close(m_lockFile);
}

QString InstanceGuard::lockPathFor(const QString& storePath)
{
    return storePath + QStringLiteral(".lock");
}

QString InstanceGuard::nameFor(const QString& storePath)
{
    // The real path of the folders that exist so far, so that a link names the same store before
    // and after the first start makes the store's folder.
    const QFileInfo store(QDir::cleanPath(QFileInfo(storePath).absoluteFilePath()));
    QString existing = store.path();
    QString rest = store.fileName();
    while (!QFileInfo::exists(existing)) {
        rest = QFileInfo(existing).fileName() + QLatin1Char('/') + rest;
        existing = QFileInfo(existing).path();
    }
    const QString place = QFileInfo(existing).canonicalFilePath() + QLatin1Char('/') + rest;
    const QByteArray digest = QCryptographicHash::hash(place.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    // A part of a bus name may not begin with a digit.
    return QStringLiteral("org.orvanta.Orvanta.Store_") + QString::fromLatin1(digest);
}

QString InstanceGuard::objectPathFor(const QString& name)
{
    QString path = QLatin1Char('/') + name;
    return path.replace(QLatin1Char('.'), QLatin1Char('/')).replace(QLatin1Char('-'), QLatin1Char('_'));
}

void InstanceGuard::release()
{
    if (m_held) {
        m_bus.interface()->unregisterService(m_name);
        m_bus.unregisterObject(objectPathFor(m_name));
        m_held = false;
    }
    // The file stays: removing it would let a copy lock a file that is about to go.
    if (m_lockFile >= 0) {
        ::close(m_lockFile);
        m_lockFile = -1;
    }
}

bool InstanceGuard::askRunningCopyToShow()
{
    if (m_standing != Standing::AnotherRunning || !m_bus.isConnected())
        return false;
    QDBusMessage activate = QDBusMessage::createMethodCall(
        m_name, objectPathFor(m_name), QStringLiteral("org.freedesktop.Application"), QStringLiteral("Activate"));
    activate << QVariantMap();
    // A copy that has just ended is not started again by the bus.
    activate.setAutoStartService(false);
    return m_bus.call(activate, QDBus::Block, kReachMs).type() == QDBusMessage::ReplyMessage;
}
