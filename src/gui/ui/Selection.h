// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the main window shows and acts on; one instance for the program run, never stored.
struct Selection {
    static constexpr int kNone = 0;

    int activeCabinet = 0;      // 0..2
    int activeShelf = 1;        // 1..16
    int activeLocation = kNone; // 1..16, or none after the titles were shown anew
};
