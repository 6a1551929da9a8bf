// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/ShelfNameCheck.h"

#include "store/Layout.h"
#include "store/LineBreak.h"
#include "store/SettingsStore.h"
#include "store/TextRules.h"
#include "ui/Selection.h"

// Reads the active cabinet and shelf from the shared selection at the moment of the call.
bool ShelfNameCheck::activeIsNamed(Dialogs::Icon icon)
{
    return isNamed(m_services.selection.activeCabinet, m_services.selection.activeShelf, icon);
}

// Reads the shelf's stored name and lets isNamedShelf decide. When it fails, a message naming
// shelf s is shown with the caller's icon before false is returned.
bool ShelfNameCheck::isNamed(int c, int s, Dialogs::Icon icon)
{
    const QString name = m_services.store.read(Layout::shelfName(c, s));
    if (TextRules::isNamedShelf(name))
        return true;
    m_services.dialogs.message(
        QStringLiteral("This location's parent Shelf (i.e., Shelf %1) has not yet been given a name (or valid name).")
                .arg(s) +
            kCrLf + kCrLf +
            QStringLiteral("Please Right-Click on the Shelf-Name you wish to Rename, and choose Rename..."),
        QStringLiteral("Shelf Name not registered"), Dialogs::Buttons::Ok, icon);
    return false;
}
