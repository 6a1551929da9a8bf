// SPDX-License-Identifier: GPL-3.0-or-later
#include "picker/DriveList.h"

#include "picker/FolderBrowsing.h"
#include "store/FolderPath.h"

DriveList::DriveList(QWidget* parent) : QComboBox(parent)
{
    addItems(FolderBrowsing::driveRoots());
}

QString DriveList::driveOf(const QString& path) const
{
    const QString folder = FolderBrowsing::normalized(path);
    QString best;
    if (folder.isEmpty())
        return best;
    for (int i = 0; i < count(); ++i) {
        const QString root = itemText(i);
        if (FolderPath::isUnder(folder, root) && root.size() > best.size())
            best = root;
    }
    return best;
}

int DriveList::setDrive(const QString& root)
{
    const int index = findText(root);
    if (index < 0)
        return FolderBrowsing::kDeviceUnavailable;
    setCurrentIndex(index);
    return FolderBrowsing::kOk;
}
