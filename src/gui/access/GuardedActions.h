// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Services.h"

class QWidget;

// The actions that ask for the access code again before they run: the gate is shown modally over
// the window that asked, with its Reset... button disabled.
class GuardedActions {
public:
    GuardedActions(const Services& services, QWidget* window) : m_services(services), m_window(window) {}

    // How a re-check ended: the right code typed at the gate, or refused there (a wrong code, Escape,
    // the close box). When the store cannot be read, the user has been told and the program ended:
    // the caller returns at once, with nothing more shown.
    enum class Recheck { Accepted, Refused, ProgramEnded };
    Recheck recheckAccess();

    // Removes the stored access code after a confirmation and a re-check, then ends the program;
    // the new code is entered at the next start.
    void changeAccessCode();
    // Re-checks the code, then deletes all information; a refused re-check ends the program.
    void verifyAccessForDeleteAll();

private:
    Services m_services;
    QWidget* m_window;
};
