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

// How many names of values to give where a list of them could be long.
constexpr int kNamesShown = 5;

struct Backup {
    // The values of the program's sections and keys, in the order of the file; names and titles
    // longer than a rename keeps them cut to that length.
    QList<StoredValue> values;
    // Values under other keys, of other types, or named nowhere in the store's layout: not taken.
    int leftOut = 0;
    QDateTime written;

    // What the file's check line found: every value as written; some values not as written; or no
    // check line at all, as in a file of an earlier Orvanta or of a registry editor.
    enum class Checked { Whole, Differs, Unchecked };
    Checked checked = Checked::Unchecked;
    // Of a backup that differs: how many of its values are not as written, and the first
    // kNamesShown of them as "Section\Key", in the order of the file.
    int differing = 0;
    QStringList differingNames;

    // A name or title that was longer than a rename keeps it, and has been cut.
    struct Cut {
        QString section;
        QString key;
        int length = 0; // in the file
        int kept = 0;   // after the cut
        bool operator==(const Cut&) const = default;
    };
    QList<Cut> cut;
};

struct Reading {
    std::optional<Backup> backup;
    // Why the file is refused, for the user, and the first line at fault (0: the file as a whole).
    QString error;
    int line = 0;
    // Refused because it holds fewer values than its check line says it was written with: the
    // error says so as a whole, without the file's name before it.
    bool incomplete = false;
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
