// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Preferences.h"

#include "store/Layout.h"
#include "store/SettingsStore.h"

ExitPreferences ExitPreferences::read(const SettingsStore& store)
{
    return from(store.readSections({Layout::startupSection()}));
}

ExitPreferences ExitPreferences::from(const StoreValues& values)
{
    ExitPreferences preferences;
    preferences.confirmBackup = values.number(Layout::promptBackupOnExit()).value_or(1);
    preferences.saveWindowPosition = values.number(Layout::saveWinPosOnExit()).value_or(0);
    return preferences;
}

int ExitPreferences::boxState(double value)
{
    if (value == 1 || value == 2)
        return static_cast<int>(value);
    return 0;
}

QString ExitPreferences::positionText(double twips)
{
    // Seven significant digits, as a single-precision number shows itself.
    return QString::number(static_cast<double>(static_cast<float>(twips)), 'g', 7);
}

bool ExitPreferences::storeWindowPosition(SettingsStore& store, double left, double top)
{
    SettingsStore::Transaction transaction(store);
    store.save(Layout::winPosX(), positionText(left));
    store.save(Layout::winPosY(), positionText(top));
    return transaction.commit();
}

bool PreferenceChanges::store(SettingsStore& store) const
{
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    SettingsStore::Transaction transaction(store);
    store.save(Layout::winPosX(), ExitPreferences::positionText(left));
    store.save(Layout::winPosY(), ExitPreferences::positionText(top));
    if (confirmBackup)
        store.save(Layout::promptBackupOnExit(), flag(*confirmBackup));
    store.save(Layout::saveWinPosOnExit(), flag(saveWindowPosition));
    return transaction.commit();
}
