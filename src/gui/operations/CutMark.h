// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/CabinetModel.h"

#include <optional>

// The folder-location Ctrl+X picked up, until Ctrl+V moves it; it follows the moves made meanwhile.
class CutMark {
public:
    const std::optional<LocationSlot>& slot() const { return m_slot; }
    void set(const LocationSlot& slot) { m_slot = slot; }
    void reset() { m_slot.reset(); }

    // A folder-location moved from from to to, or traded places with it when swapped.
    void follow(const LocationSlot& from, const LocationSlot& to, bool swapped)
    {
        if (m_slot == from)
            m_slot = to;
        else if (swapped && m_slot == to)
            m_slot = from;
    }
    // Shelves a and b of cabinet c traded places.
    void followShelves(int c, int a, int b)
    {
        if (m_slot && m_slot->cabinet == c && (m_slot->shelf == a || m_slot->shelf == b))
            m_slot->shelf = m_slot->shelf == a ? b : a;
    }

private:
    std::optional<LocationSlot> m_slot;
};
