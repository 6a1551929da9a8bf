// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InstanceGuard.h"

#include "app/ApplicationAdaptor.h"

#include <QCryptographicHash>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>

#include <atomic>

namespace {

// The running copy answers from its event loop; one that has not answered in this time counts as
// one that could not be told.
constexpr int kReachMs = 2000;

// Numbers each guard's connection, which Qt knows by name.
std::atomic<int> nextConnection{0};

} // namespace

InstanceGuard::InstanceGuard(const QString& name, QObject* parent)
    : QObject(parent), m_connectionName(QStringLiteral("orvanta-instance-%1").arg(nextConnection.fetch_add(1))),
      m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName)), m_name(name)
{
    if (!m_bus.isConnected()) {
        m_failure = tr("No session bus could be reached: %1").arg(m_bus.lastError().message());
        return;
    }
    // The object answers before the name is taken, so that a copy started a moment later finds it.
    auto* adaptor = new ApplicationAdaptor(m_bus, this);
    connect(adaptor, &ApplicationAdaptor::activated, this, &InstanceGuard::showRequested);
    const QString path = objectPathFor(name);
    if (!m_bus.registerObject(path, this, QDBusConnection::ExportAdaptors)) {
        m_failure = tr("The bus object %1 could not be made.").arg(path);
        return;
    }
    // Taken at once or not at all: the bus neither queues this copy behind the holder nor lets a
    // later copy take the name over.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = m_bus.interface()->registerService(
        name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        m_failure = tr("The name %1 could not be asked for: %2").arg(name, reply.error().message());
        return;
    }
    switch (reply.value()) {
    case QDBusConnectionInterface::ServiceRegistered:
        m_standing = Standing::Only;
        m_held = true;
        break;
    case QDBusConnectionInterface::ServiceNotRegistered:
        m_standing = Standing::AnotherRunning;
        break;
    case QDBusConnectionInterface::ServiceQueued:
        m_failure = tr("The name %1 was queued for instead of taken.").arg(name);
        break;
    }
}

InstanceGuard::~InstanceGuard()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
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
    if (!m_held)
        return;
    m_bus.interface()->unregisterService(m_name);
    m_bus.unregisterObject(objectPathFor(m_name));
    m_held = false;
}

bool InstanceGuard::askRunningCopyToShow()
{
    if (m_standing != Standing::AnotherRunning)
        return false;
    QDBusMessage activate = QDBusMessage::createMethodCall(
        m_name, objectPathFor(m_name), QStringLiteral("org.freedesktop.Application"), QStringLiteral("Activate"));
    activate << QVariantMap();
    // A copy that has just ended is not started again by the bus.
    activate.setAutoStartService(false);
    return m_bus.call(activate, QDBus::Block, kReachMs).type() == QDBusMessage::ReplyMessage;
}
