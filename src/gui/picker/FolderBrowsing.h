// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The file-system side of the picker's drive, folder and file lists. Failures come back as the
// codes the picker's messages are keyed on.
namespace FolderBrowsing {

constexpr int kOk = 0;
constexpr int kDeviceUnavailable = 68; // a root that cannot be entered
constexpr int kPathAccessError = 75;   // there, but cannot be opened (permissions, a link loop, ...)
constexpr int kPathNotFound = 76;      // no such folder

// The roots a user would browse: "/" first, the user's home, then the other mounted file systems
// that are ready, in path order.
QStringList driveRoots();

// The absolute, cleaned form of a path ("/" stays "/", a trailing "/" goes); empty when the path
// is not absolute.
QString normalized(const QString& path);

// Whether the folder can be shown: kOk, kPathNotFound or kPathAccessError.
int enterFolder(const QString& path);

// The folder's subfolders (hidden ones last) and its file names (hidden ones left out), each in
// name order ignoring case.
QStringList subfolders(const QString& path);
QStringList fileNames(const QString& path);

} // namespace FolderBrowsing
