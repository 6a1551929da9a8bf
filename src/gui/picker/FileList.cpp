// SPDX-License-Identifier: GPL-3.0-or-later
#include "picker/FileList.h"

#include "picker/FolderBrowsing.h"

FileList::FileList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void FileList::setPath(const QString& path)
{
    clear();
    addItems(FolderBrowsing::fileNames(path));
}

QStringList FileList::names() const
{
    QStringList result;
    for (int i = 0; i < count(); ++i)
        result.append(item(i)->text());
    return result;
}
