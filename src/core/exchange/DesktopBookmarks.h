// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// The desktop's own lists of bookmarked folders: GTK's bookmarks file (a file:// URI per line, a
// label after a blank) and KDE's places (XBEL). Read whole; added to without touching a byte of what
// the user has there.
namespace DesktopBookmarks {

enum class Format { Gtk, Xbel };

struct File {
    Format format = Format::Gtk;
    QString path;
};

// $XDG_CONFIG_HOME/gtk-3.0/bookmarks and $XDG_DATA_HOME/user-places.xbel, in that order.
QList<File> files();

struct Bookmark {
    QString path;  // a local path, cleaned of a trailing "/"
    QString label; // empty when the entry has none
    bool operator==(const Bookmark&) const = default;
};

struct Reading {
    bool exists = false;
    // The entries that name a local path, in the file's order; others are passed over.
    QList<Bookmark> bookmarks;
    // Why the file cannot be read or parsed, for the user; empty when it was read.
    QString error;
};
Reading read(const File& file);

struct Addition {
    // The entries added, in the order given.
    QList<Bookmark> added;
    bool created = false;
    // Why nothing was added, for the user; empty when the file was written or needed nothing.
    QString error;
};
// Adds to the file the bookmarks whose paths it does not hold yet: new lines after the GTK file's
// last, new elements just before the XBEL file's closing tag; every other byte stays. A missing
// file is created (its folder too, the owner's alone) only when create is set. A file that cannot
// be parsed, or that is a symbolic link, is left as it is.
Addition add(const File& file, const QList<Bookmark>& bookmarks, bool create = false);

// What a bookmark is called when it is stored as a folder-location: its label, or else the last
// component of its path; at most 32 characters.
QString titleFor(const Bookmark& bookmark);

} // namespace DesktopBookmarks
