// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ReaderEvents.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QWidget>

namespace {

// The name Qt's AT-SPI bridge gives its connection to the accessibility bus, and the paths it
// answers for: the application, and every accessible object by its unique id.
const QString kBridgeConnection = QStringLiteral("a11y");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kObjectPrefix = QStringLiteral("/org/a11y/atspi/accessible/");

QString pathOf(QAccessibleInterface* object)
{
    return kObjectPrefix + QString::number(QAccessible::uniqueId(object));
}

// An AT-SPI object reference: the bus name of the program and the object's path, "(so)".
QVariant reference(const QDBusConnection& bus, const QString& path)
{
    QDBusArgument argument;
    argument.beginStructure();
    argument << bus.baseService() << QDBusObjectPath(path);
    argument.endStructure();
    return QVariant::fromValue(argument);
}

} // namespace

namespace ReaderEvents {

void activeDescendant(QWidget* focused, QAccessibleInterface* item, int index)
{
    if (!QAccessible::isActive() || !focused || !focused->hasFocus() || !item || !item->isValid())
        return;
    const QDBusConnection bus(kBridgeConnection);
    QAccessibleInterface* source = QAccessible::queryAccessibleInterface(focused);
    if (!bus.isConnected() || !source)
        return;
    // As the bridge sends its events: kind, two numbers, the data, and the application.
    QDBusMessage signal = QDBusMessage::createSignal(pathOf(source), QStringLiteral("org.a11y.atspi.Event.Object"),
                                                     QStringLiteral("ActiveDescendantChanged"));
    signal.setArguments({QString(), index, 0, QVariant::fromValue(QDBusVariant(reference(bus, pathOf(item)))),
                         reference(bus, kRootPath)});
    bus.send(signal);
}

} // namespace ReaderEvents
