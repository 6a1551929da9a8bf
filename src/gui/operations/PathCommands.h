// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Services.h"

#include <QString>

class QMimeData;
class QWidget;

// A folder-location's folder taken elsewhere: a terminal opened in it, its path put on the
// clipboard. An empty folder-location, or a terminal that cannot be started, is reported.
class PathCommands {
public:
    // window: what the report of a failure, which may come later, lives no longer than.
    PathCommands(const Services& services, QWidget* window) : m_services(services), m_window(window) {}

    void openTerminal(const QString& path);
    void copyPath(const QString& path);

    // The path as text, and as a file URI for programs that take dropped or pasted files.
    static QMimeData* clipboardData(const QString& path);

private:
    // False, after saying so, when the folder-location holds no folder.
    bool holdsFolder(const QString& path, const QString& title);

    Services m_services;
    QWidget* m_window;
};
