// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// What became of a folder-location's folder.
struct FolderOutcome {
    enum class Kind {
        There,       // the folder exists
        Gone,        // it does not exist, though the file system it would be on is mounted
        NotReachable // it lies on a file system that is not mounted now, or its check had no answer
    };

    Kind kind = Kind::There;
    // Of a folder that is not reachable: where the file system it lies on would be mounted; empty
    // when its check had no answer in time.
    QString mountPoint;
    // Of a folder that is gone: a file stands at its path.
    bool file = false;

    static FolderOutcome there() { return {Kind::There, {}, false}; }
    static FolderOutcome gone() { return {Kind::Gone, {}, false}; }
    static FolderOutcome aFile() { return {Kind::Gone, {}, true}; }
    static FolderOutcome unmounted(const QString& mountPoint) { return {Kind::NotReachable, mountPoint, false}; }
    static FolderOutcome noAnswer() { return {Kind::NotReachable, {}, false}; }

    // Which outcome it is and why, in a sentence for the user; empty for a folder that is there.
    QString description() const;
    bool operator==(const FolderOutcome&) const = default;
};

// Looks at one folder. May block as long as the file system does (a network share that hangs),
// so it is never called on the thread that draws the windows; it may be called on several threads
// at once.
class FolderProbe {
public:
    virtual ~FolderProbe() = default;
    virtual FolderOutcome check(const QString& path) const = 0;
};

// The file system's own answer.
class FileSystemProbe : public FolderProbe {
public:
    // A file system mounted now, or listed to be mounted.
    struct Mount {
        QString mountPoint;
        QString type;
    };

    FolderOutcome check(const QString& path) const override;

    // The outcome of an absolute path that does not exist, from the deepest of its ancestors that
    // does (with links resolved, the rest of the path appended: resolvedPath), the file systems
    // mounted now and those the system lists to be mounted.
    static FolderOutcome decide(const QString& resolvedPath, const QString& deepestAncestor,
                                const QList<Mount>& mounted, const QList<Mount>& listed);

    // A table of mounts as /proc/self/mounts and /etc/fstab write it; blank lines and comments skipped.
    static QList<Mount> parseMountTable(const QByteArray& table);
    // The table in a file; none when it cannot be read.
    static QList<Mount> readMountTable(const char* file);
};
