// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InstanceGuard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Whether the process at the other end of a connected socket runs as this user. An abstract name
// can be taken by anyone on the machine: only our own user's copy counts, or is listened to.
bool peerIsThisUser(const QLocalSocket& socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::getuid();
}

const QByteArray kShowRequest = QByteArrayLiteral("show\n");
// The holder is local and answers from its event loop; a copy that cannot be reached in this time
// counts as one that could not be reached at all.
constexpr int kReachMs = 2000;
// A holder that ends between our listening and our connecting frees the name: try it again.
constexpr int kAttempts = 3;

} // namespace

InstanceGuard::InstanceGuard(const QString& name, QObject* parent) : QObject(parent)
{
    m_server.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    m_runningCopy.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (m_server.listen(name)) {
            m_standing = Standing::Only;
            connect(&m_server, &QLocalServer::newConnection, this, &InstanceGuard::acceptRequests);
            return;
        }
        m_failure = m_server.errorString();
        // The server reports whatever error it last saw for a name it cannot take at all, "in use"
        // among them: only a copy that answers is taken for a running one.
        if (m_server.serverError() != QAbstractSocket::AddressInUseError)
            return;
        m_runningCopy.connectToServer(name);
        if (m_runningCopy.waitForConnected(kReachMs)) {
            if (!peerIsThisUser(m_runningCopy)) {
                m_failure = tr("The name %1 is held by a program of another user.").arg(name);
                m_runningCopy.abort();
                return;
            }
            m_standing = Standing::AnotherRunning;
            m_failure.clear();
            return;
        }
        m_failure = m_runningCopy.errorString();
        m_runningCopy.abort();
    }
}

InstanceGuard::~InstanceGuard() = default;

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
    return QStringLiteral("Orvanta1_0-%1-%2").arg(::getuid()).arg(QString::fromLatin1(digest));
}

void InstanceGuard::release()
{
    m_server.close();
}

bool InstanceGuard::askRunningCopyToShow()
{
    if (m_runningCopy.state() != QLocalSocket::ConnectedState)
        return false;
    m_runningCopy.write(kShowRequest);
    const bool told = m_runningCopy.waitForBytesWritten(kReachMs);
    m_runningCopy.disconnectFromServer();
    return told;
}

void InstanceGuard::acceptRequests()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine() == kShowRequest)
                    Q_EMIT showRequested();
            }
            // Anyone on the machine can connect: a line longer than any request is not buffered on.
            if (socket->bytesAvailable() > kShowRequest.size())
                socket->abort();
        });
    }
}
