// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LocationsAdaptor.h"

#include "folders/LocationFinder.h"

#include <utility>

LocationsAdaptor::LocationsAdaptor(const QDBusConnection& bus, Hooks hooks, QObject* parent)
    : QDBusAbstractAdaptor(parent), m_bus(bus), m_hooks(std::move(hooks))
{
}

QString LocationsAdaptor::Path(const QStringList& words, const QDBusMessage& call)
{
    const std::optional<FoundLocation> match = bestMatch(words, call);
    return match ? match->path : QString();
}

QString LocationsAdaptor::Open(const QStringList& words, const QDBusMessage& call)
{
    const std::optional<FoundLocation> match = bestMatch(words, call);
    if (!match)
        return {};
    m_hooks.openLocation(LocationSlot{match->cabinet, match->shelf, match->location});
    return match->path;
}

std::optional<FoundLocation> LocationsAdaptor::bestMatch(const QStringList& words, const QDBusMessage& call)
{
    SettingsStore* store = m_hooks.unlockedStore();
    if (!store) {
        refuse(call, kLockedError, QStringLiteral("Orvanta is waiting for its access code: type it first."));
        return std::nullopt;
    }
    const QString query = words.join(QLatin1Char(' '));
    const QList<FoundLocation> matches = LocationFinder::read(*store).find(query);
    // A title without a folder is no place to go: the best match that holds one.
    for (const FoundLocation& match : matches) {
        if (!match.path.isEmpty())
            return match;
    }
    refuse(call, kNoMatchError, QStringLiteral("No folder-location matches \"%1\".").arg(query));
    return std::nullopt;
}

void LocationsAdaptor::refuse(const QDBusMessage& call, const char* error, const QString& why)
{
    // The reply goes out here, in place of the empty one a call otherwise gets.
    call.setDelayedReply(true);
    m_bus.send(call.createErrorReply(QLatin1String(error), why));
}
