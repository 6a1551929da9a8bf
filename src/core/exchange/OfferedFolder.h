// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QMimeData;

// The one folder that a drop or the clipboard offers, as other programs put it there: a list of
// URIs (text/uri-list), the copied files of a GNOME-family file manager, or text holding a path or
// a file:// URI. Which folder it names, or why it names none that can be stored; whether the folder
// is there is for the caller to find out.
namespace OfferedFolder {

struct Reading {
    QString path; // absolute and cleaned
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Whether the data holds any of the forms read.
bool isOffered(const QMimeData& data);

// The forms are read in the order above; the first that names anything is taken. A file:// URI
// names a folder here when its host is empty, "localhost" or thisHost (compared without regard to
// case).
Reading read(const QMimeData& data, const QString& thisHost);

// Why the path, a file's or one where nothing is, cannot be stored.
QString notAFolder(const QString& path, bool isFile);

} // namespace OfferedFolder
