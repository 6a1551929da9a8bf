// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/StoreValues.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class SettingsStore;

// Reads a backup back: the program's own export (UTF-16LE with a byte-order mark), a registry editor's
// export of the same key in UTF-16, or its older 8-bit "REGEDIT4" form (UTF-8, or else Windows-1252).
// The file is read whole and checked before anything is taken from it.
namespace BackupReader {

// Larger files, or more values, are not a backup of this program.
constexpr qint64 kMaxFileSize = qint64{64} * 1024 * 1024;
constexpr int kMaxValues = 100000;

struct Backup {
    // The values of the program's sections and keys, in the order of the file.
    QList<StoredValue> values;
    // Values under other keys, of other types, or named nowhere in the store's layout: not taken.
    int leftOut = 0;
    QDateTime written;
};

struct Reading {
    std::optional<Backup> backup;
    // Why the file is refused, for the user, and the first line at fault (0: the file as a whole).
    QString error;
    int line = 0;
};

Reading read(const QString& filePath);
Reading parse(const QByteArray& bytes);

// What the backup holds, as the user counts it.
struct Contents {
    int cabinets = 0;  // cabinets with a name, a named shelf or a stored folder
    int shelves = 0;   // named shelves
    int locations = 0; // folder-locations holding a folder
    int found = 0;     // of those folders, how many exist here
};
// foldersHere: which of the backup's folders exist on this machine, asked beforehand.
Contents contents(const QList<StoredValue>& values, const QSet<QString>& foldersHere);
// The folders the backup's folder-locations name, to ask which of them exist here.
QStringList folders(const QList<StoredValue>& values);

// When most of the backup's folders are missing here and share a home folder that is not this
// user's: that home folder; otherwise empty.
QString foreignHome(const QList<StoredValue>& values, const QString& home, const QSet<QString>& foldersHere);
// The values with every folder under from moved under to.
QList<StoredValue> movedHome(QList<StoredValue> values, const QString& from, const QString& to);

// Replaces every cabinet section by the backup's, in one transaction; the start-up section is left as
// it is. The error, for the user, when nothing was changed.
std::optional<QString> replaceCabinets(SettingsStore& store, const QList<StoredValue>& values);

} // namespace BackupReader
