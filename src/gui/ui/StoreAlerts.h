// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class Dialogs;
class QString;
class SettingsStore;

namespace StoreAlerts {

// Tells the user that a change was not stored, and why.
void reportNotStored(const SettingsStore& store, Dialogs& dialogs);

// Tells the user that the store could not be read, and why; the program ends after it.
void reportNotRead(const SettingsStore& store, Dialogs& dialogs);

// Tells the user how the store was found when it was opened. False when it could not be read at
// all: the program must not go on with it.
bool reportOpening(const SettingsStore& store, Dialogs& dialogs);

// Takes over the settings file of the earlier form, if there is one to take over. False, after
// telling the user, when it could not be taken over: the program must not go on without it.
bool importEarlierSettings(SettingsStore& store, const QString& iniPath, Dialogs& dialogs);

} // namespace StoreAlerts
