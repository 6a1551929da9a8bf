// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// What the main window's client area shows that the user never acts on: the black panels, the white
// lines, the heading, the question marks and the pictures. In two layers, so that the controls made
// between them lie in the drawing order where they always have.
class Backdrop {
public:
    // The panels, the line under the top strip and the heading.
    static void buildBelowControls(QWidget* client);
    // The question marks, the pictures and the lines over the two lists.
    static void buildAboveControls(QWidget* client);
};
