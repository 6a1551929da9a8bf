// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Services.h"

class QAction;
class QWidget;
struct Setting;

// The Settings menu's two marked items and the settings window: each change is stored at once, and
// the marks then show what is stored.
class PreferenceItems {
public:
    PreferenceItems(const Services& services, QWidget* window, QAction* confirmBackupOnExit, QAction* saveWinPosOnExit);

    // Marks the items as the store has them.
    void load();
    // The item has toggled its mark: the opposite of what it showed is stored.
    void flip(const Setting& setting, QAction* item);
    void showSettingsWindow();

private:
    Services m_services;
    QWidget* m_window;
    QAction* m_confirmBackupOnExit;
    QAction* m_saveWinPosOnExit;
};
