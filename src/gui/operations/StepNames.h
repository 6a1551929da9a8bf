// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The operations as the Cabinet menu's "Undo" and "Redo" name their steps.
namespace StepNames {

// Being inline, each name is one object shared by every file that includes this header. The texts
// are shown to the user, so changing one here changes what Undo and Redo say.
inline const QString kRenameCabinet = QStringLiteral("Rename Cabinet");
inline const QString kDeleteCabinet = QStringLiteral("Delete Cabinet");
inline const QString kSetDefault = QStringLiteral("Set As Default");
inline const QString kRenameShelf = QStringLiteral("Rename Shelf");
inline const QString kDeleteShelf = QStringLiteral("Delete Shelf");
inline const QString kMoveShelf = QStringLiteral("Move Shelf");
inline const QString kImportBookmarks = QStringLiteral("Import Desktop Bookmarks");
inline const QString kExportBookmarks = QStringLiteral("Export to Desktop Bookmarks");
inline const QString kNewLocation = QStringLiteral("New Folder-Location");
inline const QString kStoreFolder = QStringLiteral("Store Folder-Location");
inline const QString kRenameTitle = QStringLiteral("Rename Title");
inline const QString kRemoveLocation = QStringLiteral("Remove Folder-Location");
inline const QString kMoveLocation = QStringLiteral("Move Folder-Location");
inline const QString kRestore = QStringLiteral("Restore from Backup");

} // namespace StepNames
