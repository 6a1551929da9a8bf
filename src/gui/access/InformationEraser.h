// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Services.h"

// Deletes everything the program stores, for a user who asks for it or has forgotten the code.
class InformationEraser {
public:
    explicit InformationEraser(const Services& services) : m_services(services) {}

    // Deletes every stored setting after a warning and a typed confirmation number, then ends the
    // program. Returns when the user backs out; nothing has changed then.
    void deleteAllInformation();

private:
    Services m_services;
};
