// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ShellRequest.h"

#include "app/InstanceGuard.h"
#include "app/LocationsAdaptor.h"
#include "app/SessionBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QFile>

#include <cstdio>

namespace {

// The running copy answers from its event loop; one that has not answered in this time counts as
// one that could not be asked.
constexpr int kAnswerMs = 5000;

void say(const QString& text)
{
    std::fputs(qPrintable(QStringLiteral("orvanta: ") + text + QLatin1Char('\n')), stderr);
}

QString whyUnanswered(const QDBusError& error)
{
    // The bus says "no owner" for a name it knows of no program by.
    if (error.type() == QDBusError::ServiceUnknown ||
        error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return QStringLiteral("Orvanta is not running. Start it and type its access code first.");
    switch (error.type()) {
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return QStringLiteral("The running Orvanta did not answer.");
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
        return QStringLiteral("The running Orvanta does not take this request; it may be an older version.");
    default:
        break;
    }
    // Our own refusals say what went wrong in words for the user.
    if (error.name() == QLatin1String(LocationsAdaptor::kLockedError) ||
        error.name() == QLatin1String(LocationsAdaptor::kNoMatchError))
        return error.message();
    return QStringLiteral("The running Orvanta could not be asked: %1").arg(error.message());
}

// The bus's own types, known before its thread reads the first message: otherwise a message that
// arrives while they are being made known in this thread is read with a type not yet whole, and
// Qt warns of it on the error output the shell reads.
void registerBusTypes()
{
    qRegisterMetaType<QDBusVariant>();
    qRegisterMetaType<QDBusObjectPath>();
    qRegisterMetaType<QDBusSignature>();
    qRegisterMetaType<QDBusUnixFileDescriptor>();
    qRegisterMetaType<QDBusArgument>();
    qRegisterMetaType<QDBusMessage>();
    qRegisterMetaType<QDBusError>();
}

} // namespace

std::optional<ShellRequest> ShellRequest::from(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return std::nullopt;
    const QString& option = arguments.constFirst();
    if (option == QLatin1String("--path"))
        return ShellRequest(Kind::Path, arguments.mid(1));
    if (option == QLatin1String("--open"))
        return ShellRequest(Kind::Open, arguments.mid(1));
    return std::nullopt;
}

int ShellRequest::run(const QString& instanceName) const
{
    if (m_words.join(QString()).trimmed().isEmpty()) {
        say(QStringLiteral("%1 needs words of the folder-location's title or path.")
                .arg(m_kind == Kind::Path ? QStringLiteral("--path") : QStringLiteral("--open")));
        return 2;
    }
    // A connection of its own, let go of before the program ends: the bus's messages then stop
    // arriving while the application goes.
    const QString address = SessionBus::address();
    if (address.isEmpty()) {
        say(QStringLiteral("No session bus was found, so no running Orvanta can be asked (%1).")
                .arg(SessionBus::whyNone()));
        return 1;
    }
    const QString connection = QStringLiteral("orvanta-shell-request");
    registerBusTypes();
    // By its address, so that libdbus never starts a bus of its own to find one.
    const int exitCode = ask(QDBusConnection::connectToBus(address, connection), instanceName);
    QDBusConnection::disconnectFromBus(connection);
    return exitCode;
}

int ShellRequest::ask(const QDBusConnection& bus, const QString& instanceName) const
{
    if (!bus.isConnected()) {
        say(QStringLiteral("No session bus could be reached, so no running Orvanta can be asked: %1")
                .arg(bus.lastError().message()));
        return 1;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        instanceName, InstanceGuard::objectPathFor(instanceName), QLatin1String(LocationsAdaptor::kInterface),
        m_kind == Kind::Path ? QStringLiteral("Path") : QStringLiteral("Open"));
    call << m_words;
    // Nothing is started to answer: only a copy the user started and unlocked is asked.
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kAnswerMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        say(whyUnanswered(QDBusError(reply)));
        return 1;
    }
    if (m_kind == Kind::Path)
        std::fputs(QFile::encodeName(reply.arguments().constFirst().toString() + QLatin1Char('\n')).constData(),
                   stdout);
    return 0;
}
