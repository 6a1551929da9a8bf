// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/DesktopBookmarks.h"

#include <QDialog>

#include <optional>

class QTreeWidget;

// Lists the desktop's bookmarked folders, each with a check box, checked at first; Import gives the
// checked ones in the listed order.
class BookmarksWindow : public QDialog {
    Q_OBJECT

public:
    BookmarksWindow(const QList<DesktopBookmarks::Bookmark>& bookmarks, int emptyLocations, QWidget* parent);

    QTreeWidget* list() const { return m_list; }
    // The checked bookmarks once Import was pressed; nothing when the window was closed otherwise.
    const std::optional<QList<DesktopBookmarks::Bookmark>>& chosen() const { return m_chosen; }

private:
    void importChecked();

    QList<DesktopBookmarks::Bookmark> m_bookmarks;
    QTreeWidget* m_list = nullptr;
    std::optional<QList<DesktopBookmarks::Bookmark>> m_chosen;
};
