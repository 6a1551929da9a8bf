// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "operations/Refresh.h"
#include "ui/Services.h"

class QWidget;

// Deletes the active cabinet's contents, a shelf, or the active folder-location, each after its
// questions, as one transaction. The caller refreshes the window as told.
class Deleting {
public:
    // window: the main window, over which the access gate re-checks the code.
    Deleting(const Services& services, QWidget* window) : m_services(services), m_window(window) {}

    // After the access code again, a question and a typed confirmation number.
    Refresh deleteCabinet();
    // After a question.
    Refresh deleteActiveShelf(int shelf);
    Refresh removeActiveLocation();

private:
    Services m_services;
    QWidget* m_window;
};
