// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/FolderPath.h"

namespace FolderPath {

bool isUnder(const QString& path, const QString& folder)
{
    if (path == folder)
        return true;
    // Adding the slash keeps "/a/bc" from counting as under "/a"; a folder of "/" stays "/", so
    // every absolute path matches.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix);
}

} // namespace FolderPath
