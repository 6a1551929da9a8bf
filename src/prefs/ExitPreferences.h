#pragma once

class QAction;
class SettingsStore;

// Sets the Settings menu's two check marks from the stored preferences: "PromptBackupOnExit"
// (missing: on) and "SaveWinPosOnExit" (missing: off), each read as a truth value.
void LoadExitPreferences(SettingsStore& store, QAction& confirmBackupOnExit, QAction& saveWinPosOnExit);
