// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QMimeData;

// One folder of this computer, as it comes in by a drop or from the clipboard: its path, or why it
// cannot be stored as a folder-location.
struct FolderDrop {
    QString path;
    QString error; // empty when path is a folder that exists

    bool ok() const { return error.isEmpty(); }

    // The dropped or copied items: a list of URLs, or text holding a folder path or a file:// URI.
    static FolderDrop from(const QMimeData& data);
    // The title the folder picker would propose for the folder.
    static QString proposedTitle(const QString& path);
};
