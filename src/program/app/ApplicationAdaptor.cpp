// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ApplicationAdaptor.h"

ApplicationAdaptor::ApplicationAdaptor(const QDBusConnection& bus, QObject* parent)
    : QDBusAbstractAdaptor(parent), m_bus(bus)
{
}

void ApplicationAdaptor::Activate(const QVariantMap&)
{
    Q_EMIT activated();
}

void ApplicationAdaptor::Open(const QStringList&, const QVariantMap&, const QDBusMessage& call)
{
    refuse(call, QStringLiteral("Orvanta opens no files."));
}

void ApplicationAdaptor::ActivateAction(const QString& name, const QVariantList&, const QVariantMap&,
                                        const QDBusMessage& call)
{
    refuse(call, QStringLiteral("Orvanta has no action \"%1\".").arg(name));
}

void ApplicationAdaptor::refuse(const QDBusMessage& call, const QString& why)
{
    // The reply goes out here, in place of the empty one a call otherwise gets.
    call.setDelayedReply(true);
    m_bus.send(call.createErrorReply(QDBusError::NotSupported, why));
}
