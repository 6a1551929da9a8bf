// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The file-system side of the picker's drive, folder and file lists. Failures come back as the
// codes the picker's messages are keyed on.
namespace FolderBrowsing {

constexpr int kOk = 0;
constexpr int kDeviceUnavailable = 68; // a root that cannot be entered, or a folder with no answer in time
constexpr int kPathAccessError = 75;   // there, but cannot be opened (permissions, a link loop, ...)
constexpr int kPathNotFound = 76;      // no such folder

// The roots a user may browse besides "/": the user's home, then the mounted file systems that are
// not the system's own machinery, in path order. Read from the mount table alone, without looking
// at any of them, so that a file system that hangs holds nothing up; whether each one is there is
// for its folder check to tell.
QStringList rootsToCheck();

// The absolute, cleaned form of a path ("/" stays "/", a trailing "/" goes); empty when the path
// is not absolute.
QString normalized(const QString& path);

// Whether the folder can be shown: kOk, kPathNotFound or kPathAccessError.
int enterFolder(const QString& path);

// The folder's subfolders (hidden ones last) and its file names (hidden ones left out), each in
// name order ignoring case.
QStringList subfolders(const QString& path);
QStringList fileNames(const QString& path);

// What the picker shows of a folder: whether it can be shown (kOk, kPathNotFound or
// kPathAccessError) and, when it can, its subfolders and file names. May block as long as the file
// system does.
struct Listing {
    int code = kOk;
    QStringList subfolders;
    QStringList files;
};
Listing list(const QString& path);

} // namespace FolderBrowsing
