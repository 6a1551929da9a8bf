// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "picker/FolderPicker.h"
#include "ui/Services.h"

#include <optional>

class QWidget;

// The folder picker as every window that stores a folder-location runs it: starting where the last
// folder was chosen, over the window that asks, keeping the start folder the user moves to.
class LocationPicking {
public:
    // The folder and title chosen; nothing when the user closed the picker.
    static std::optional<FolderPicker::Choice> choose(const Services& services, QWidget* over);
};
