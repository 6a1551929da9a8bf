// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/DesktopBookmarks.h"
#include "operations/OperationContext.h"
#include "operations/OperationResult.h"

// Brings the desktop's bookmarked folders onto a shelf, and a shelf's folders into the desktop's
// bookmarks. Each looks at the folders off the thread that draws the windows and calls done when it
// is over; the shelf is the one given when it starts.
class BookmarkExchange {
public:
    explicit BookmarkExchange(OperationContext context) : m_context(std::move(context)) {}

    // Fills shelf s of cabinet c's empty folder-locations, in order, with the bookmarked folders the
    // user checks; those that do not fit are named.
    void importBookmarks(int c, int s, const OperationDone& done);
    // Adds the shelf's folders that exist to each bookmark file there is, or to a new GTK one.
    void exportBookmarks(int c, int s, const OperationDone& done);

private:
    // The import once the bookmarked folders that are there are known.
    void importFound(int c, int s, const QList<DesktopBookmarks::Bookmark>& found, const QList<int>& empty,
                     const QStringList& unread, bool anyFile) const;
    void exportFound(int s, const QList<DesktopBookmarks::Bookmark>& folders) const;

    OperationContext m_context;
};
