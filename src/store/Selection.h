#pragma once

// What the main window shows and acts on; one instance for the program run, never stored.
struct Selection {
    int ActiveCabinet = 0;  // 0..2
    int ActiveShelf = 1;    // 1..16
    int ActiveLocation = 0; // 1..16, or kNone after the titles were reloaded

    static constexpr int kNone = 0;
};
