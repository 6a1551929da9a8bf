// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Services.h"

class Browsing;
class QWidget;

namespace FindCommand {

// Shows the find window over window, read afresh from the store, and does what the user chose in
// it: opens the folder, starts a terminal in it, copies its path, or shows the folder-location in
// the main window as the user would reach it, the keyboard then on locationGrid.
void run(const Services& services, QWidget* window, Browsing& browsing, QWidget* locationGrid);

} // namespace FindCommand
