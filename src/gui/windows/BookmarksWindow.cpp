// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/BookmarksWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The bookmarks are kept as given, so that a row index maps straight back to its bookmark.
BookmarksWindow::BookmarksWindow(const QList<DesktopBookmarks::Bookmark>& bookmarks, int emptyLocations,
                                 QWidget* parent)
    : QDialog(parent), m_bookmarks(bookmarks)
{
    setObjectName(QStringLiteral("frmImportBookmarks"));
    setWindowTitle(QStringLiteral(" Import Desktop Bookmarks"));
    resize(640, 360);

    // The count only fills the text; the window sets no limit on how many rows may be checked.
    auto* hint =
        new QLabel(QStringLiteral("&Checked folders fill this shelf's %1 empty Folder-Locations in this order:")
                       .arg(emptyLocations),
                   this);
    hint->setObjectName(QStringLiteral("lblBookmarks"));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lstBookmarks"));
    m_list->setHeaderLabels({QStringLiteral("Label"), QStringLiteral("Folder")});
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setAccessibleName(QStringLiteral("Desktop bookmarks"));
    // The label's & shortcut moves the focus to the list.
    hint->setBuddy(m_list);
    for (const DesktopBookmarks::Bookmark& bookmark : bookmarks) {
        // Rows are added in the order given, so row i is m_bookmarks[i]; importChecked relies on
        // this.
        auto* item = new QTreeWidgetItem(m_list, {bookmark.label, bookmark.path});
        item->setCheckState(0, Qt::Checked);
    }
    // With no bookmarks, topLevelItem(0) is null and no row becomes current.
    m_list->setCurrentItem(m_list->topLevelItem(0));
    m_list->resizeColumnToContents(0);

    auto* import = new QPushButton(QStringLiteral("&Import"), this);
    import->setObjectName(QStringLiteral("cmdImport"));
    import->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(import);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(m_list);
    layout->addLayout(buttons);

    connect(import, &QPushButton::clicked, this, &BookmarksWindow::importChecked);
    // Cancel leaves m_chosen without a value.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void BookmarksWindow::importChecked()
{
    QList<DesktopBookmarks::Bookmark> checked;
    // Rows are walked in list order, so the result keeps the given order: with rows 0 and 2 of
    // three checked, it gives bookmarks 0 and 2.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (m_list->topLevelItem(i)->checkState(0) == Qt::Checked)
            checked.append(m_bookmarks[i]);
    }
    // Set even when nothing is checked: an empty list still tells that Import was pressed, unlike
    // having no value at all.
    m_chosen = checked;
    accept();
}
