// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Services.h"

#include <QString>

class QWidget;

// Opens a folder-location's folder in the file manager; an empty folder-location, or a folder that
// cannot be opened, is reported.
class FolderOpening {
public:
    // window: what the report of a failure, which may come later, lives no longer than.
    FolderOpening(const Services& services, QWidget* window) : m_services(services), m_window(window) {}

    void openFolder(const QString& path);

private:
    Services m_services;
    QWidget* m_window;
};
