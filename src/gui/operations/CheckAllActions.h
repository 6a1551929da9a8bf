// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "operations/OperationContext.h"
#include "operations/OperationResult.h"

struct StoredLocation;

// What the Check All window does with a folder-location it lists: points it at another folder, or
// removes it. Each shows the cabinets anew when it stored something (or tried to).
class CheckAllActions {
public:
    static const QString kPointElsewhere;
    static const QString kRemove;

    explicit CheckAllActions(OperationContext context) : m_context(std::move(context)) {}

    // The picker's folder and title in its place, on a named shelf; over: the window that asks.
    OperationResult pointElsewhere(const StoredLocation& found, QWidget* over);
    // The row was chosen from the list: no question.
    OperationResult remove(const StoredLocation& found);

private:
    OperationContext m_context;
};
