// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/CabinetModel.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>

#include <functional>
#include <optional>

class SettingsStore;
struct FoundLocation;

// org.orvanta.Orvanta.Locations on the running copy's bus object, beside org.freedesktop.Application:
// how `orvanta --path` and `--open` reach a folder-location from a shell. Both take words as the
// find window does and act on its best match that holds a folder. A copy still at its access gate
// answers with an error, as does one where nothing matches.
class LocationsAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvanta.Orvanta.Locations")

public:
    static constexpr const char* kInterface = "org.orvanta.Orvanta.Locations";
    static constexpr const char* kLockedError = "org.orvanta.Orvanta.Error.Locked";
    static constexpr const char* kNoMatchError = "org.orvanta.Orvanta.Error.NoMatch";

    struct Hooks {
        // The store, once the access code has been accepted; nothing before.
        std::function<SettingsStore*()> unlockedStore;
        // Opens the folder as a double-click on the folder-location does.
        std::function<void(const LocationSlot& slot)> openLocation;
    };

    // bus: the connection the object is exported on, which carries the error replies.
    LocationsAdaptor(const QDBusConnection& bus, Hooks hooks, QObject* parent);

public Q_SLOTS:
    // The path of the best match.
    QString Path(const QStringList& words, const QDBusMessage& call);
    // Opens the best match's folder, and gives its path.
    QString Open(const QStringList& words, const QDBusMessage& call);

private:
    // The best match; nothing after an error reply has been sent.
    std::optional<FoundLocation> bestMatch(const QStringList& words, const QDBusMessage& call);
    void refuse(const QDBusMessage& call, const char* error, const QString& why);

    QDBusConnection m_bus;
    Hooks m_hooks;
};
