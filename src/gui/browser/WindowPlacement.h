// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;
class StoreValues;

// Where the main window goes at start: the stored position, or centred on its screen.
class WindowPlacement {
public:
    // fullHeight: the window's outer height in twips, shown whole; clientPixels: the height it needs
    // on a screen to be reached.
    static void place(QWidget* window, const StoreValues& values, int fullHeight, int clientPixels);
};
