// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "operations/Refresh.h"
#include "ui/Dialogs.h"
#include "ui/Services.h"

// Renames the active cabinet, the active shelf and the active folder-location's title: asks for
// the new text, holds it to its rules, stores it. The caller refreshes the window as told.
class Renaming {
public:
    explicit Renaming(const Services& services) : m_services(services) {}

    Refresh renameCabinet();
    Refresh renameActiveShelf();
    Refresh renameFolderLocation();

private:
    void about();
    void reportNotStored();

    Services m_services;
};
