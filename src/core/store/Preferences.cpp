// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Preferences.h"

#include "store/Layout.h"
#include "store/SettingsStore.h"
#include "store/StoreValues.h"

#include <limits>

ExitPreferences ExitPreferences::read(const SettingsStore& store)
{
    // Only the startup section is read; both preferences are then taken from it by from().
    return from(store.readSections({Layout::startupSection()}));
}

namespace {

// The default when missing; nothing when the stored text is no plain decimal number. A number of
// any size counts, for a menu's check mark reads every number but 0 as on.
std::optional<double> preference(const StoreValues& values, const Setting& setting)
{
    const std::optional<QString> stored = values.value(setting.section, setting.key);
    if (!stored)
        return setting.number(std::nullopt);
    // A copy of the setting with the widest range and no default text, so that the stored number
    // is read as it stands; the setting itself stays as it is.
    Setting anyNumber = setting;
    anyNumber.minimum = std::numeric_limits<double>::lowest();
    anyNumber.maximum = std::numeric_limits<double>::max();
    anyNumber.defaultText.clear();
    return anyNumber.number(stored);
}

} // namespace

ExitPreferences ExitPreferences::from(const StoreValues& values)
{
    ExitPreferences preferences;
    preferences.confirmBackup = preference(values, Layout::promptBackupOnExit());
    preferences.saveWindowPosition = preference(values, Layout::saveWinPosOnExit());
    return preferences;
}

int ExitPreferences::boxState(std::optional<double> value)
{
    // An empty optional equals neither number, so none gives 0; 1 gives 1, 2 gives 2, while 3 or
    // 1.5 give 0.
    if (value == 1 || value == 2)
        return static_cast<int>(*value);
    return 0;
}

QString ExitPreferences::positionText(double twips)
{
    // Seven significant digits, as a single-precision number shows itself.
    return QString::number(static_cast<double>(static_cast<float>(twips)), 'g', 7);
}

bool ExitPreferences::storeWindowPosition(SettingsStore& store, double left, double top)
{
    // Both edges are saved in one transaction: if either save fails, commit() rolls both back and
    // returns false.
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
    // An empty confirmBackup (the grayed box) leaves the stored text as it was.
    if (confirmBackup)
        store.save(Layout::promptBackupOnExit(), flag(*confirmBackup));
    store.save(Layout::saveWinPosOnExit(), flag(saveWindowPosition));
    return transaction.commit();
}
