// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/FolderDrop.h"

#include "exchange/OfferedFolder.h"
#include "picker/FolderPicker.h"
#include "store/TextRules.h"

#include <QSysInfo>

FolderDrop FolderDrop::from(const QMimeData& data)
{
    // This computer's host name goes to OfferedFolder::read with the data. Its path and error are
    // copied unchanged into the FolderDrop.
    const OfferedFolder::Reading reading = OfferedFolder::read(data, QSysInfo::machineHostName());
    return FolderDrop{reading.path, reading.error};
}

QString FolderDrop::notFound(const QString& path, bool isFile)
{
    return OfferedFolder::notAFolder(path, isFile);
}

QString FolderDrop::proposedTitle(const QString& path)
{
    // Takes the folder's last name and cuts it to the first TextRules::kTitleLength characters.
    return TextRules::firstCharacters(FolderPicker::lastFolderName(path), TextRules::kTitleLength);
}
