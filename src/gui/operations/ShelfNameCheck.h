// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Dialogs.h"
#include "ui/Services.h"

// A folder-location can only be named or stored on a named shelf: the folder picker, a drop, a
// paste, a move, an import and a title's rename each look at the shelf's name first.
class ShelfNameCheck {
public:
    explicit ShelfNameCheck(const Services& services) : m_services(services) {}

    // False, after telling the user with the given icon, when shelf s of cabinet c has no usable name.
    bool isNamed(int c, int s, Dialogs::Icon icon);
    // The same for the active shelf.
    bool activeIsNamed(Dialogs::Icon icon);

private:
    Services m_services;
};
