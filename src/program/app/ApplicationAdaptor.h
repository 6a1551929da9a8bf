// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// org.freedesktop.Application on the running copy's bus object: how a desktop, or a later copy,
// asks Orvanta for its window. Another interface of the program's own goes beside it as an adaptor
// of the same object.
class ApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    // The connection the object is exported on, which carries the error replies.
    ApplicationAdaptor(const QDBusConnection& bus, QObject* parent);

public Q_SLOTS:
    // Brings up the window the user works in. The platform data (a startup id) is not needed: the
    // running copy raises its own window.
    void Activate(const QVariantMap& platformData);
    // Orvanta opens no files and has no actions of its own: both are answered with an error.
    void Open(const QStringList& uris, const QVariantMap& platformData, const QDBusMessage& call);
    void ActivateAction(const QString& name, const QVariantList& parameter, const QVariantMap& platformData,
                        const QDBusMessage& call);

Q_SIGNALS:
    void activated();

private:
    void refuse(const QDBusMessage& call, const QString& why);

    QDBusConnection m_bus;
};
