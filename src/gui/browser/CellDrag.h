// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/CabinetModel.h"

#include <optional>

class QMimeData;

// What is dragged from one cell of the main window onto another: a folder-location, or a whole
// shelf (its slot's location is then unused). It carries no folder URL, so that no other program
// can take the drag for a folder of its own to move.
struct CellDrag {
    enum class Kind { Location, Shelf };

    Kind kind = Kind::Location;
    LocationSlot slot;

    // New data for a drag; the drag owns it.
    QMimeData* toMimeData() const;
    // The cell dragged, when the data comes from one.
    static std::optional<CellDrag> from(const QMimeData& data);
    static bool offeredBy(const QMimeData& data);
};
