// SPDX-License-Identifier: GPL-3.0-or-later
#include "folders/FolderProbe.h"

#include "store/FolderPath.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <mntent.h>

namespace {

using FolderPath::isUnder;

// Where removable media and hand-made mounts appear: a folder below them that is missing most
// likely lies on a file system that is not mounted now.
const QStringList kMountedOnDemand = {QStringLiteral("/run/media"), QStringLiteral("/media"), QStringLiteral("/mnt")};

// The mount that holds the path: the one with the longest mount point above it.
FileSystemProbe::Mount holdingMount(const QString& path, const QList<FileSystemProbe::Mount>& mounted)
{
    FileSystemProbe::Mount holder{QStringLiteral("/"), QString()};
    int longest = -1;
    for (const FileSystemProbe::Mount& mount : mounted) {
        if (isUnder(path, mount.mountPoint) && mount.mountPoint.size() > longest) {
            holder = mount;
            longest = int(mount.mountPoint.size());
        }
    }
    return holder;
}

// The C library's reader of mount tables: it skips blank lines and comments and undoes the
// table's octal escapes ("\040" for a blank).
QList<FileSystemProbe::Mount> readMounts(FILE* table)
{
    QList<FileSystemProbe::Mount> mounts;
    if (!table)
        return mounts;
    mntent entry{};
    char line[4096];
    while (getmntent_r(table, &entry, line, sizeof line)) {
        QString point = QString::fromUtf8(entry.mnt_dir);
        // Swap has no place in the folder tree.
        if (!point.startsWith(QLatin1Char('/')))
            continue;
        if (point.size() > 1 && point.endsWith(QLatin1Char('/')))
            point.chop(1);
        mounts.append({point, QString::fromUtf8(entry.mnt_type)});
    }
    endmntent(table);
    return mounts;
}

} // namespace

QString FolderOutcome::description() const
{
    switch (kind) {
    case Kind::There:
        return QString();
    case Kind::Gone:
        return QStringLiteral("Gone: the folder does not exist.");
    case Kind::NotReachable:
        if (mountPoint.isEmpty())
            return QStringLiteral("Not reachable: its check had no answer within 2 seconds.");
        return QStringLiteral("Not reachable: nothing is mounted at %1.").arg(mountPoint);
    }
    return QString();
}

QList<FileSystemProbe::Mount> FileSystemProbe::parseMountTable(const QByteArray& table)
{
    QByteArray bytes = table;
    return readMounts(fmemopen(bytes.data(), size_t(bytes.size()), "r"));
}

QList<FileSystemProbe::Mount> FileSystemProbe::readMountTable(const char* file)
{
    FILE* table = setmntent(file, "r");
    // A table is a few lines, read by every check on a thread of its own: a buffer on the stack, not
    // one from the heap for each thread.
    char buffer[2048];
    if (table)
        setvbuf(table, buffer, _IOFBF, sizeof buffer);
    return readMounts(table);
}

FolderOutcome FileSystemProbe::decide(const QString& resolvedPath, const QString& deepestAncestor,
                                      const QList<Mount>& mounted, const QList<Mount>& listed)
{
    const Mount holder = holdingMount(deepestAncestor, mounted);
    // A file system the system lists below the one holding the path, but not mounted now.
    const Mount* missing = nullptr;
    for (const Mount& entry : listed) {
        const bool deeper =
            entry.mountPoint.size() > holder.mountPoint.size() && isUnder(entry.mountPoint, holder.mountPoint);
        if (!deeper || !isUnder(resolvedPath, entry.mountPoint))
            continue;
        if (!missing || entry.mountPoint.size() > missing->mountPoint.size())
            missing = &entry;
    }
    if (missing)
        return FolderOutcome::unmounted(missing->mountPoint);
    for (const QString& onDemand : kMountedOnDemand) {
        if (!isUnder(resolvedPath, onDemand) || resolvedPath == onDemand)
            continue;
        // Something mounted below the place holds the path: its file system is there, the folder is not.
        if (isUnder(holder.mountPoint, onDemand) && holder.mountPoint != onDemand)
            return FolderOutcome::gone();
        // The first folder below what exists is where the medium would be mounted.
        const QString base = isUnder(deepestAncestor, onDemand) ? deepestAncestor : onDemand;
        const QString rest = resolvedPath.mid(base.size() + (base.endsWith(QLatin1Char('/')) ? 0 : 1));
        return FolderOutcome::unmounted(base + QLatin1Char('/') + rest.section(QLatin1Char('/'), 0, 0));
    }
    return FolderOutcome::gone();
}

FolderOutcome FileSystemProbe::check(const QString& path) const
{
    // No path names no folder.
    if (path.isEmpty())
        return FolderOutcome::gone();
    const QFileInfo folder(path);
    if (folder.isDir())
        return FolderOutcome::there();
    if (folder.exists())
        return FolderOutcome::aFile();
    QString ancestor = QDir::cleanPath(folder.absoluteFilePath());
    const QString cleaned = ancestor;
    // Up to the first folder that is there; a path that stops getting shorter has none left.
    while (ancestor != QLatin1String("/") && !QFileInfo(ancestor).isDir()) {
        const QString parent = QFileInfo(ancestor).path();
        if (parent == ancestor)
            break;
        ancestor = parent;
    }
    // Links resolved, so that the path is judged where it really leads.
    QString resolvedAncestor = QFileInfo(ancestor).canonicalFilePath();
    if (resolvedAncestor.isEmpty())
        resolvedAncestor = ancestor;
    QString resolved = resolvedAncestor;
    const QString rest = cleaned.mid(ancestor.size());
    if (!rest.isEmpty())
        resolved = QDir::cleanPath(resolvedAncestor + QLatin1Char('/') + rest);
    return decide(resolved, resolvedAncestor, readMountTable("/proc/self/mounts"), readMountTable("/etc/fstab"));
}
