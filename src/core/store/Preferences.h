// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

class SettingsStore;
class StoreValues;

// The two preferences about leaving the program, as stored: "PromptBackupOnExit" (missing: 1) and
// "SaveWinPosOnExit" (missing: 0). A stored text that is no number has no value: it turns nothing on.
struct ExitPreferences {
    std::optional<double> confirmBackup = 1;
    std::optional<double> saveWindowPosition = 0;

    static ExitPreferences read(const SettingsStore& store);
    static ExitPreferences from(const StoreValues& values);

    // As a menu's check mark reads them: any number but 0 is on.
    static bool isOn(std::optional<double> value) { return value && *value != 0; }
    // As a check box takes them: 0 clear, 1 checked, 2 grayed; any other number, or none, leaves it clear.
    static int boxState(std::optional<double> value);

    // Stores the main window's left and top edge in twips ("WinPosX", "WinPosY"), each as the
    // decimal text of a single-precision number, halves kept.
    static bool storeWindowPosition(SettingsStore& store, double left, double top);
    static QString positionText(double twips);
};

// What the settings window's "Close" stores, in one transaction: the window position, and both
// preferences; "PromptBackupOnExit" only when its box is not grayed.
struct PreferenceChanges {
    double left = 0;
    double top = 0;
    std::optional<bool> confirmBackup;
    bool saveWindowPosition = false;

    bool store(SettingsStore& store) const;
    bool operator==(const PreferenceChanges&) const = default;
};
