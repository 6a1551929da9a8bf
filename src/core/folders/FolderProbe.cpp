// SPDX-License-Identifier: GPL-3.0-or-later
#include "folders/FolderProbe.h"

#include "store/FolderPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// The table escapes blanks, tabs, newlines and backslashes in octal ("\040").
QString unescapeMountField(const QByteArray& field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += char(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QString::fromUtf8(out);
}

QList<FileSystemProbe::Mount> readTable(const QString& file)
{
    // A table is a few lines, read by every check on a thread of its own: read unbuffered in small
    // pieces, not into the 16 KiB a buffered read of a file of unknown size takes per thread.
    QFile table(file);
    if (!table.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    QByteArray content;
    char piece[2048];
    for (qint64 read = 0; (read = table.read(piece, sizeof piece)) > 0;)
        content.append(piece, read);
    return FileSystemProbe::parseMountTable(content);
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
    QList<Mount> mounts;
    for (const QByteArray& line : table.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        const QList<QByteArray> fields = trimmed.simplified().split(' ');
        if (fields.size() < 3)
            continue;
        QString point = unescapeMountField(fields[1]);
        // Swap has no place in the folder tree.
        if (!point.startsWith(QLatin1Char('/')))
            continue;
        if (point.size() > 1 && point.endsWith(QLatin1Char('/')))
            point.chop(1);
        mounts.append({point, QString::fromUtf8(fields[2])});
    }
    return mounts;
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
    return decide(resolved, resolvedAncestor, readTable(QStringLiteral("/proc/self/mounts")),
                  readTable(QStringLiteral("/etc/fstab")));
}
