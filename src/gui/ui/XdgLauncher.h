// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Launcher.h"

#include <QObject>

// Opens folders and documents with xdg-open, judging success by its exit code: xdg-open
// answers within a second, or is still running because it has become the viewer itself. Starts
// the desktop's terminal as TerminalStarter finds it.
class XdgLauncher : public QObject, public Launcher {
    Q_OBJECT

public:
    explicit XdgLauncher(QObject* parent = nullptr);

    void openFolder(const QString& path, WindowState state, QObject* context, FailureHandler onFailure) override;
    void openDocument(const QString& path, QObject* context, FailureHandler onFailure) override;
    void openTerminal(const QString& folder, QObject* context, FailureHandler onFailure) override;

private:
    void start(const QString& path, bool isDocument, QObject* context, FailureHandler onFailure);
};
