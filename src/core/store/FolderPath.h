// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Rules over the text of absolute folder paths, without a look at the disk.
namespace FolderPath {

// True when path is folder itself or lies below it; "/" holds every absolute path, and a folder
// written with a trailing "/" counts as written without it.
bool isUnder(const QString& path, const QString& folder);

} // namespace FolderPath
