// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the main window shows anew after an operation.
enum class Refresh {
    None,            // nothing changed and nothing is to be shown anew
    Window,          // the active cabinet and shelf
    WindowFromShelf1 // the active cabinet, back on shelf 1
};
