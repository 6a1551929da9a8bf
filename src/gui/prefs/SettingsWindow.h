// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Preferences.h"
#include "ui/Services.h"

#include <QDialog>

#include <optional>

class PreferenceBox;
class QLabel;
class QPushButton;

// The settings window: the two exit preferences, the backup commands and the guarded actions. Its
// boxes are stored only when the user leaves with "Close": it then returns what is to be stored,
// and its opener stores it.
class SettingsWindow : public QDialog {
    Q_OBJECT

public:
    // The client area, in twips.
    static constexpr int kClientWidth = 9420;
    static constexpr int kClientHeight = 3870;

    // mainWindow: the window it shares its top-left corner with, and whose position "Close" stores.
    SettingsWindow(const Services& services, QWidget* mainWindow);

    // What "Close" left to store; nothing when the window was left otherwise.
    std::optional<PreferenceChanges> changes() const { return m_changes; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void closeClicked();

    Services m_services;
    QWidget* m_mainWindow;
    std::optional<PreferenceChanges> m_changes;

    PreferenceBox* m_chkSaveWinPosOnExit = nullptr;
    PreferenceBox* m_chkAutoBackupOnExit = nullptr;
    QLabel* m_lblSaveWinPosOnExit = nullptr;
    QLabel* m_lblBackupOnExit = nullptr;
};
