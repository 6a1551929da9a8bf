// SPDX-License-Identifier: GPL-3.0-or-later
#include "picker/FileList.h"

FileList::FileList(QWidget* parent) : QListWidget(parent)
{
    // At most one name can be selected at a time.
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// Replaces every item with names, in the given order; an empty list leaves the list empty.
void FileList::setNames(const QStringList& names)
{
    clear();
    addItems(names);
}

QStringList FileList::names() const
{
    QStringList result;
    for (int i = 0; i < count(); ++i)
        result.append(item(i)->text());
    return result;
}
