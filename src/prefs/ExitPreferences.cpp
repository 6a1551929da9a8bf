#include "prefs/ExitPreferences.h"

#include "store/SettingsStore.h"
#include "store/StoreKeys.h"

#include <QAction>

namespace {

// Any number but 0 is on; a text that is no number reads as the preference's default.
bool readFlag(SettingsStore& store, const QString& key, bool defaultValue)
{
    bool isNumber = false;
    const double value = store.GetSetting(StoreKeys::kStartup, key).toDouble(&isNumber);
    return isNumber ? value != 0.0 : defaultValue;
}

} // namespace

void LoadExitPreferences(SettingsStore& store, QAction& confirmBackupOnExit, QAction& saveWinPosOnExit)
{
    confirmBackupOnExit.setChecked(readFlag(store, QStringLiteral("PromptBackupOnExit"), true));
    saveWinPosOnExit.setChecked(readFlag(store, QStringLiteral("SaveWinPosOnExit"), false));
}
