// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Launcher.h"

#include <QList>
#include <QString>

// Records what would be started; can be told to fail the next start with an error number.
class RecordingLauncher : public Launcher {
public:
    struct Start {
        QString kind; // "folder", "document" or "terminal"
        QString path;
        WindowState state = WindowState::NormalWithFocus;
        bool operator==(const Start&) const = default;
    };

    void openFolder(const QString& path, WindowState state, QObject* context, FailureHandler onFailure) override;
    void openDocument(const QString& path, QObject* context, FailureHandler onFailure) override;
    void openTerminal(const QString& folder, QObject* context, FailureHandler onFailure) override;

    QList<Start> starts;
    int failNextWith = -1; // an error number to report for the next start, or -1
};
