// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SessionBus.h"

#include <QDBusConnection>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";
// An address of no transport libdbus knows: a connection to it fails at once, and nothing is started.
const QByteArray kNoBus = QByteArrayLiteral("orvanta-no-bus:");

bool stoodIn = false;

// The bytes a D-Bus address takes as they are; every other byte is written %XX.
QString escaped(const QByteArray& value)
{
    QString out;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            byte == '-' || byte == '_' || byte == '/' || byte == '.' || byte == '\\' || byte == '*')
            out += QLatin1Char(c);
        else
            out += QStringLiteral("%%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return out;
}

// The user's own bus socket in the runtime folder, as the user's bus manager makes it.
QByteArray runtimeSocket()
{
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        return {};
    const QByteArray socket = folder + "/bus";
    struct stat info {};
    if (::stat(socket.constData(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != ::getuid())
        return {};
    return socket;
}

} // namespace

QString SessionBus::address()
{
    const QByteArray given = qgetenv(kAddressVariable);
    if (!given.isEmpty() && given != kNoBus)
        return QString::fromLocal8Bit(given);
    const QByteArray socket = runtimeSocket();
    return socket.isEmpty() ? QString() : QStringLiteral("unix:path=") + escaped(socket);
}

QString SessionBus::whyNone()
{
    return QStringLiteral("DBUS_SESSION_BUS_ADDRESS is not set and there is no bus socket in XDG_RUNTIME_DIR");
}

void SessionBus::settle()
{
    const QString found = address();
    stoodIn = found.isEmpty();
    // The found address is the one the user's other programs use too, so it is passed on to them.
    ::setenv(kAddressVariable, stoodIn ? kNoBus.constData() : found.toLocal8Bit().constData(), 1);
}

void SessionBus::seal()
{
    if (!stoodIn)
        return;
    // Qt keeps its session connection once made, failed or not, and never asks libdbus again.
    (void)QDBusConnection::sessionBus();
    ::unsetenv(kAddressVariable);
    stoodIn = false;
}
