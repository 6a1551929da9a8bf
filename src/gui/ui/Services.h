// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class Dialogs;
class Launcher;
class ProgramEnder;
class SettingsStore;
struct Selection;

// What every window works with: the store, the selection state and the platform's edges.
struct Services {
    SettingsStore& store;
    Selection& selection;
    Dialogs& dialogs;
    Launcher& launcher;
    ProgramEnder& ender;
};
