// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Services.h"

class QWidget;

// The actions that ask for the access code again before they run: the gate is shown modally over
// the window that asked, with its Reset... button disabled.
class GuardedActions {
public:
    GuardedActions(const Services& services, QWidget* window) : m_services(services), m_window(window) {}

    // Whether the right code was typed at the re-check gate.
    bool recheckAccess();

    // Removes the stored access code after a confirmation and a re-check, then ends the program;
    // the new code is entered at the next start.
    void changeAccessCode();
    // Re-checks the code, then deletes all information; a refused re-check ends the program.
    void verifyAccessForDeleteAll();

private:
    Services m_services;
    QWidget* m_window;
};
