// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QMimeData;

// One folder of this computer, as it comes in by a drop or from the clipboard: its path, or why it
// cannot be stored as a folder-location. Whether the folder is there is for the caller to find out,
// off the thread that draws the windows.
struct FolderDrop {
    QString path;
    QString error; // empty when path names a place on this computer

    bool ok() const { return error.isEmpty(); }

    // The dropped or copied items, as OfferedFolder reads them.
    static FolderDrop from(const QMimeData& data);
    // Why a path that is no folder here, a file's or one that is gone, cannot be stored.
    static QString notFound(const QString& path, bool isFile);
    // The title the folder picker would propose for the folder.
    static QString proposedTitle(const QString& path);
};
