// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "operations/CutMark.h"
#include "operations/OperationContext.h"
#include "operations/OperationResult.h"

// Moves folder-locations and shelves: a swap of two folder-locations (Alt and an arrow, a drag), a
// folder-location dragged onto a shelf, a cut one pasted, two shelves traded. What Ctrl+X picked up
// goes where its folder-location went.
class Moving {
public:
    Moving(OperationContext context, CutMark& cut) : m_context(std::move(context)), m_cut(cut) {}

    // Two folder-locations trade places; the one at there is then active, the keyboard on it.
    OperationResult swap(const LocationSlot& here, const LocationSlot& there);
    // To the first empty folder-location of shelf s of cabinet c.
    OperationResult moveToShelf(const LocationSlot& from, int c, int s);
    // What Ctrl+X picked up, to the slot to, after asking when that holds a folder-location.
    OperationResult pasteCut(const LocationSlot& to);
    // Shelves a and b of cabinet c trade places; shown, the shelf the window shows, goes with its shelf.
    OperationResult swapShelves(int c, int a, int b, int shown);

private:
    void reportNotStored();

    OperationContext m_context;
    CutMark& m_cut;
};
