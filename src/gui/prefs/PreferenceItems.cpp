// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/PreferenceItems.h"

#include "prefs/SettingsWindow.h"
#include "store/Preferences.h"
#include "store/SettingsStore.h"
#include "ui/Dialogs.h"
#include "ui/StoreAlerts.h"

#include <QAction>

#include <optional>

PreferenceItems::PreferenceItems(const Services& services, QWidget* window, QAction* confirmBackupOnExit,
                                 QAction* saveWinPosOnExit)
    : m_services(services), m_window(window), m_confirmBackupOnExit(confirmBackupOnExit),
      m_saveWinPosOnExit(saveWinPosOnExit)
{
}

void PreferenceItems::load()
{
    // Both marks come from one read of the store, so they always show the same stored state.
    const ExitPreferences preferences = ExitPreferences::read(m_services.store);
    m_confirmBackupOnExit->setChecked(ExitPreferences::isOn(preferences.confirmBackup));
    m_saveWinPosOnExit->setChecked(ExitPreferences::isOn(preferences.saveWindowPosition));
}

void PreferenceItems::flip(const Setting& setting, QAction* item)
{
    // The item has toggled its mark already: it was checked when it is clear now.
    const bool wasChecked = !item->isChecked();
    // It stores "0" when the item was checked and "1" when it was clear. On a failure the user is
    // told, and the reload below puts the mark back to what the store still holds.
    if (!m_services.store.save(setting, wasChecked ? QStringLiteral("0") : QStringLiteral("1")))
        StoreAlerts::reportNotStored(m_services.store, m_services.dialogs);
    load();
}

void PreferenceItems::showSettingsWindow()
{
    // The window is built on the stack and exec blocks until it is closed, so changes() is read
    // only after the user has left it.
    SettingsWindow window(m_services, m_window);
    m_services.dialogs.exec(window);
    const std::optional<PreferenceChanges> changes = window.changes();
    // When the window was left other than by "Close", there is nothing to store and the marks stay
    // as they are.
    if (!changes)
        return;
    if (!changes->store(m_services.store))
        StoreAlerts::reportNotStored(m_services.store, m_services.dialogs);
    // Both marks are reloaded, since the window may have changed either of them.
    load();
}
