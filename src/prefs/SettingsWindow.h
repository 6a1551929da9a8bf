#pragma once

#include <QDialog>

// The settings window: the exit preferences, the backup commands and the guarded actions.
class SettingsWindow : public QDialog {
    Q_OBJECT

public:
    explicit SettingsWindow(QWidget* parent = nullptr);
};
