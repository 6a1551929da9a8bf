// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

class SettingsStore;

// The backup: everything the store holds, in the registry editor's export format, so that the same
// file serves on every platform.
namespace BackupExport {

// The backup file's name in the backup folder.
inline const QString kFileName = QStringLiteral("Quelms1_0Bkp.reg");
// The first line of the export, and of every UTF-16 export of the registry editor.
inline const QString kHeaderLine = QStringLiteral("Windows Registry Editor Version 5.00");

struct Export {
    // "Windows Registry Editor Version 5.00", the program's key, then one block per section of
    // "Key"="Value" lines, backslash and double quote escaped, CR LF line ends. A value, or a key,
    // holding a character below U+0020 is written as "Key"=hex(1): and the value's UTF-16LE bytes.
    QString text;
    // Why the store cannot be exported, for the user; empty when text is the export.
    QString error;
};
Export text(const SettingsStore& store);

// Writes the export into the file, replacing an earlier one only once the new one is whole; the
// file is its owner's alone. Never writes through a symbolic link, nor over anything that is not
// a regular file. The error, for the user, when it could not be written.
std::optional<QString> exportSettings(const SettingsStore& store, const QString& filePath);
// The same with the export taken from the store beforehand: touches the file alone, so it may run
// on any thread.
std::optional<QString> write(const Export& exported, const QString& filePath);

// Removes the drafts of backups that a kill cut off before they took the backup's place
// (SyncedFile::draftName()), the user's own files that are plain files only.
void removeLeftovers(const QString& folder);

} // namespace BackupExport
