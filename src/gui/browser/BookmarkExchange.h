// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "browser/Refresh.h"
#include "ui/Services.h"

#include <memory>

class FolderChecker;
class QWidget;

// Brings the desktop's bookmarked folders onto the active shelf, and the shelf's folders into the
// desktop's bookmarks. The caller refreshes the window as told.
class BookmarkExchange {
public:
    BookmarkExchange(const Services& services, std::shared_ptr<const FolderChecker> checker, QWidget* parent)
        : m_services(services), m_checker(std::move(checker)), m_parent(parent)
    {
    }

    // Fills the active shelf's empty folder-locations, in order, with the bookmarked folders the user
    // checks; those that do not fit are named.
    Refresh importBookmarks();
    // Adds the active shelf's folders that exist to each bookmark file there is, or to a new GTK one.
    void exportBookmarks();

private:
    Services m_services;
    std::shared_ptr<const FolderChecker> m_checker;
    QWidget* m_parent;
};
