// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// Files that are on the disk when the call returns, their owner's alone from their first byte (a
// file the file system makes readable by others, and that cannot be narrowed, is not written), and
// never written through a symbolic link. Each call answers false when it could not do its part;
// errno then says why.
namespace SyncedFile {

// A new file of these bytes, made 0600; nothing is made when something holds the name already.
bool write(const QString& to, const QByteArray& bytes);
// A byte-for-byte copy, made as write() makes its file; a link at from is not followed.
bool copy(const QString& from, const QString& to);
// Puts these bytes in the file's place: written whole and synced in a file without a name in the
// folder, given a draft's name beside it (draftName()), then moved
// over the name, whatever holds it, so that the file is never seen half written and no link there
// is written through. Where a file without a name cannot be made, the draft is written under its
// name. The file is the owner's alone from its first byte: one that the file system made wider
// than asked is narrowed before anything is written, and when it cannot be, nothing is written.
bool replace(const QString& path, const QByteArray& bytes);
// Makes the names of the folder's entries lasting: a file made, moved or removed in it.
bool syncFolder(const QString& folder);
// Makes the folder and any missing parent, each for the owner alone from the moment it exists.
bool makeFolder(const QString& folder);
// Takes every permission but the mode's from a folder or file of the user's own; a link, or what
// belongs to someone else, is left as it is. False when the permissions could not be taken.
bool tighten(const QString& path, mode_t mode);

// A name beside path for a file made before it takes path's place: a dot, the file's name,
// ".orvanta-draft-" and eight random letters or digits. No user names a file so, and a kill
// while it is made leaves one that only such a name says to remove.
QString draftName(const QString& path);
// Whether the folder entry's name is that of a draft of a file whose name starts with start, or
// of a file SQLite keeps beside such a draft while it writes it ("-journal", "-wal", "-shm").
bool isDraftName(QByteArrayView name, QByteArrayView start);
// Removes from the folder the drafts of files whose names start with start that a kill left: only
// regular files of the user's own, under exactly a draft's name, never through a link.
void removeDrafts(const QString& folder, const QString& start);

// The file a path names once every symbolic link at its end is followed, as the system follows
// it; the path itself when it is no link. A link whose target is missing gives that target.
QString linkedFile(const QString& path);

// start, the moment as yyyyMMdd-hhmmss and, when something already holds that name or the name with
// one of the endings, "-2", "-3" and so on: a name of its own for a copy made at that moment.
QString uniqueName(const QString& start, const QStringList& endings = {},
                   const QDateTime& at = QDateTime::currentDateTime());

// Which file a path is and how it stood, to tell whether it changed while it was looked at.
struct State {
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedNs = 0;
    bool operator==(const State&) const = default;
};
State stateOf(const QString& path);

} // namespace SyncedFile
