// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "operations/ChangeHistory.h"
#include "operations/Refresh.h"
#include "store/CabinetModel.h"

#include <functional>
#include <optional>

// What an operation leaves for the window to show once it is over.
struct OperationResult {
    // Converts, so that an operation that only refreshes returns its Refresh.
    OperationResult(Refresh shown = Refresh::None) : refresh(shown) {}

    Refresh refresh;
    // A shelf to show as if clicked, where the window shows its cabinet: the shelf that moved.
    std::optional<ChangeHistory::Place> shelf;
    // The folder-location to make active where the window shows its shelf; the keyboard's current
    // cell goes with it when keyboardFollows.
    std::optional<LocationSlot> active;
    bool keyboardFollows = false;
    // Every step before belongs to cabinets that are gone: the history starts anew with this one.
    bool historyStartsAnew = false;
};

// Called once, when an operation that waited for an answer is over.
using OperationDone = std::function<void(const OperationResult&)>;
