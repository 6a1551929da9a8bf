#pragma once

class Dialogs;
class QObject;
class SettingsStore;

namespace StoreAlerts {

// Tells the user, in a message box, each time the store cannot write its file.
void watch(SettingsStore& store, Dialogs& dialogs, QObject* context);

// Tells the user that a change was not stored, and why.
void reportNotStored(const SettingsStore& store, Dialogs& dialogs);

// Tells the user how the store file was found when it was opened. False when it could not be
// read at all: the program must not go on with it.
bool reportOpening(const SettingsStore& store, Dialogs& dialogs);

} // namespace StoreAlerts
