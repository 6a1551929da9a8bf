// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "operations/OperationContext.h"
#include "operations/OperationResult.h"

class CabinetSnapshot;
class QMimeData;

// Stores a folder as a folder-location: the one chosen in the folder picker, or one dropped or pasted,
// into the slot given when the operation starts, whatever the window shows by the time it is stored.
class StoringFolder {
public:
    explicit StoringFolder(OperationContext context) : m_context(std::move(context)) {}

    // New Folder-Location: the picker's folder and title, on a named shelf.
    OperationResult pick(const LocationSlot& slot);
    // A folder dropped or pasted, as the picker would store it, once it is found to be there; a
    // location 0 stands for the shelf's first empty folder-location. The folder is read from mime at
    // once; done is called when it is stored or refused.
    void store(const LocationSlot& slot, const QMimeData& mime, const OperationDone& done);

    // The first empty folder-location of the shelf; 0, after saying so, when there is none.
    static int firstEmpty(const OperationContext& context, const CabinetSnapshot& shelf);
    // Asks before a stored folder-location is replaced; true on Yes.
    static bool confirmReplacing(const OperationContext& context, int location, const QString& oldTitle,
                                 const QString& newTitle);

private:
    OperationResult storeThere(LocationSlot slot, const QString& path);

    OperationContext m_context;
};
