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
