// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/StoreValues.h"

#include <QByteArray>
#include <QList>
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

// What a backup's check line says of the values it was written with. The digest is BLAKE2b-256 over
// every value, taken in the order of their sections' and keys' names (ASCII letters without regard
// to case, as the store finds them), so that a file whose keys were put in another order still
// checks. Each value also has a tag of four bytes, the first of its own BLAKE2b, for telling which
// values differ; the tags are kept sorted.
struct Check {
    int count = 0;
    QByteArray digest;
    QList<quint32> tags;
    bool operator==(const Check&) const = default;
};
Check check(const QList<StoredValue>& values);
// The tag of one value, as Check holds it.
quint32 tag(const StoredValue& value);
// The check as a comment line, which registry editors skip:
// "; Orvanta check: <count> values, BLAKE2b-256 <hex>, tags <base64>".
QString checkLine(const Check& check);
// Whether the line is meant as a check line, and what it says; nothing when it is damaged.
inline const QString kCheckPrefix = QStringLiteral("; Orvanta check: ");
std::optional<Check> parseCheckLine(const QString& line);

struct Export {
    // "Windows Registry Editor Version 5.00", a blank line, the check line, the program's key, then one block per
    // section of "Key"="Value" lines, backslash and double quote escaped, CR LF line ends. A value, or a key, holding a
    // character below U+0020 is written as "Key"=hex(1): and the value's UTF-16LE bytes.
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
