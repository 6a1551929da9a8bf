// SPDX-License-Identifier: GPL-3.0-or-later
#include "picker/FolderBrowsing.h"

#include "folders/FolderProbe.h"
#include "store/FolderPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Mounts of the system's own machinery, which nobody keeps folders in.
bool isSystemMount(const QString& root)
{
    // A mount under /run/media is tested before the loop, whose /run entry would otherwise also
    // catch it; so "/run/media/usb" is kept while "/run/user/1000" is dropped.
    if (FolderPath::isUnder(root, QStringLiteral("/run/media")))
        return false;
    for (const char* place : {"/proc", "/sys", "/dev", "/run", "/snap"}) {
        if (FolderPath::isUnder(root, QLatin1String(place)))
            return true;
    }
    return false;
}

} // namespace

namespace FolderBrowsing {

QStringList rootsToCheck()
{
    QStringList roots;
    // The home comes first and is dropped when normalized gives "/" or empty (a path that is not
    // absolute), since "/" is offered anyway.
    const QString home = normalized(QDir::homePath());
    if (!home.isEmpty() && home != QLatin1String("/"))
        roots.append(home);

    QStringList mounts;
    for (const FileSystemProbe::Mount& mount : FileSystemProbe::readMountTable("/proc/self/mounts")) {
        const QString root = normalized(mount.mountPoint);
        // The same mount point can appear more than once in the table, and the home may itself be
        // a mount point; each root is kept once.
        if (root.isEmpty() || root == QLatin1String("/") || roots.contains(root) || mounts.contains(root) ||
            isSystemMount(root))
            continue;
        mounts.append(root);
    }
    // Only the mounts are sorted, so the home stays first: home "/home/a" with mounts "/mnt/b" and
    // "/media/c" gives "/home/a", "/media/c", "/mnt/b".
    std::sort(mounts.begin(), mounts.end());
    return roots + mounts;
}

QString normalized(const QString& path)
{
    // A relative path is refused rather than resolved against the process's current folder;
    // cleanPath then turns "/a//b/../c/" into "/a/c".
    if (!path.startsWith(QLatin1Char('/')))
        return QString();
    return QDir::cleanPath(path);
}

int enterFolder(const QString& path)
{
    const QString folder = normalized(path);
    if (folder.isEmpty())
        return kPathNotFound;
    // The POSIX calls below take the path in the local 8-bit file-name encoding.
    const QByteArray name = QFile::encodeName(folder);
    struct stat info {};
    // stat follows links, so a link to a folder counts as a folder. Only ENOENT and ENOTDIR mean
    // absent; any other errno, such as EACCES or ELOOP, is an access error.
    if (::stat(name.constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? kPathNotFound : kPathAccessError;
    // Something that exists but is not a folder is reported as not found, not as an access error.
    if (!S_ISDIR(info.st_mode))
        return kPathNotFound;
    // Listing needs read permission, looking into the subfolders needs search permission.
    DIR* dir = ::opendir(name.constData());
    if (!dir)
        return kPathAccessError;
    ::closedir(dir);
    if (::access(name.constData(), R_OK | X_OK) != 0)
        return kPathAccessError;
    return kOk;
}

QStringList subfolders(const QString& path)
{
    // Sorted by name ignoring case, then split in one pass so each group keeps that order:
    // ".cache", "apps", "Docs" become "apps", "Docs", ".cache".
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    QStringList visible;
    QStringList hidden;
    for (const QFileInfo& entry : entries)
        (entry.isHidden() ? hidden : visible).append(entry.fileName());
    return visible + hidden;
}

QStringList fileNames(const QString& path)
{
    // QDir::Hidden is not given here, so hidden files are left out, unlike hidden subfolders.
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    QStringList names;
    for (const QFileInfo& entry : entries)
        names.append(entry.fileName());
    return names;
}

Listing list(const QString& path)
{
    const QString folder = normalized(path);
    // The check runs first so both listings are read only for a folder that passed it; on any
    // failure both lists come back empty.
    const int code = enterFolder(folder);
    if (code != kOk)
        return {code, {}, {}};
    return {kOk, subfolders(folder), fileNames(folder)};
}

} // namespace FolderBrowsing
