// SPDX-License-Identifier: GPL-3.0-or-later
#include "picker/FolderList.h"

#include "picker/FolderBrowsing.h"
#include "ui/BlockingWork.h"
#include "ui/FolderChecks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>

#include <utility>

FolderList::FolderList(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(true);
    // Only expandAll in fill opens the levels; the user cannot fold or unfold them.
    setIndentation(12);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &FolderList::enter);
}

void FolderList::setPath(const QString& path, std::function<void(int code)> done)
{
    const QString folder = FolderBrowsing::normalized(path);
    // Each read gets a new number. The answer handler compares it with m_read, so an older read
    // whose answer arrives after a newer one began is dropped: reads 3 and 4 under way, 3's answer
    // sees m_read 4 and returns.
    const int read = ++m_read;
    m_reading = true;
    // The pending callback is swapped out before the new one is kept, so it is called once, with
    // kReplaced, and never with a later read's result.
    if (std::function<void(int code)> replaced = std::exchange(m_done, std::move(done)))
        replaced(kReplaced);
    Q_EMIT readingChanged();
    BlockingWork::run<FolderBrowsing::Listing>(
        this, FolderChecks::kGiveUpMs, [folder] { return FolderBrowsing::list(folder); },
        [this, read, folder](std::optional<FolderBrowsing::Listing> listing) {
            if (read != m_read)
                return;
            m_reading = false;
            // m_done is emptied before the signals fire, so a handler that starts another read
            // gets a fresh slot; then runs last, once the list already shows the outcome.
            const std::function<void(int code)> then = std::exchange(m_done, {});
            // An empty answer, meaning none came within kGiveUpMs, is treated as an unavailable
            // device.
            const int code = listing ? listing->code : FolderBrowsing::kDeviceUnavailable;
            if (code == FolderBrowsing::kOk) {
                // Rereading the current folder refreshes the tree and m_files without emitting
                // pathChanged.
                const bool changed = folder != m_path;
                m_path = folder;
                m_files = listing->files;
                fill(listing->subfolders);
                if (changed)
                    Q_EMIT pathChanged();
            } else {
                // On failure m_path, m_files and the tree keep what they showed before.
                Q_EMIT readFailed();
            }
            Q_EMIT readingChanged();
            if (then)
                then(code);
        });
}

void FolderList::fill(const QStringList& children)
{
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);

    // The chain from the root down to the current folder, one level deeper each.
    QTreeWidgetItem* item = new QTreeWidgetItem(this, QStringList{QStringLiteral("/")});
    item->setData(0, kPathRole, QStringLiteral("/"));
    item->setIcon(0, open);
    QString walked;
    // For m_path "/home/ann" this builds "/" (path "/"), "home" ("/home") and "ann" ("/home/ann"),
    // each under the previous one; "ann" becomes current.
    const QStringList parts = m_path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        walked += QLatin1Char('/') + part;
        item = new QTreeWidgetItem(item, QStringList{part});
        item->setData(0, kPathRole, walked);
        item->setIcon(0, open);
    }
    QTreeWidgetItem* current = item;

    // At the root the prefix is "/" alone, so a child "etc" gets "/etc" rather than "//etc".
    const QString prefix = m_path == QStringLiteral("/") ? m_path : m_path + QLatin1Char('/');
    for (const QString& name : children) {
        auto* child = new QTreeWidgetItem(current, QStringList{name});
        child->setData(0, kPathRole, prefix + name);
        child->setIcon(0, closed);
    }
    expandAll();
    setCurrentItem(current);
    scrollToItem(current);
}

void FolderList::enter(QTreeWidgetItem* item)
{
    // The full path kept in kPathRole is used, not the item's text, which is only the last
    // component.
    open(item->data(0, kPathRole).toString());
}

void FolderList::open(const QString& path)
{
    // kReplaced is ignored because a newer read owns the list. After a failure the current folder
    // is reread with no callback, so a failing reread cannot start yet another one.
    setPath(path, [this](int code) {
        if (code == FolderBrowsing::kOk || code == kReplaced)
            return;
        // Gone or closed since the list was read: show what is there now.
        QApplication::beep();
        // m_path is empty until a first read succeeds; there is then nothing to go back to.
        if (!m_path.isEmpty())
            setPath(m_path);
    });
}

void FolderList::keyPressEvent(QKeyEvent* event)
{
    // Plain keys only: the modified ones keep the tree's own meanings. Enter is not taken here, so
    // it still reaches the window's default button.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Space:
            if (QTreeWidgetItem* item = currentItem())
                enter(item);
            return;
        case Qt::Key_Left:
        case Qt::Key_Backspace: {
            // The root has no parent; there the key does nothing.
            if (m_path == QStringLiteral("/"))
                return;
            // m_path is normalized, so it has no trailing slash: "/home/ann" cuts at 5 to give
            // "/home"; "/home" cuts at 0 to give "/".
            const qsizetype cut = m_path.lastIndexOf(QLatin1Char('/'));
            open(cut <= 0 ? QStringLiteral("/") : m_path.left(cut));
            return;
        }
        default:
            break;
        }
    }
    // Other keys, and any key with a modifier other than the keypad one, keep the tree's usual
    // handling.
    QTreeWidget::keyPressEvent(event);
}

void FolderList::drawBranches(QPainter*, const QRect&, const QModelIndex&) const
{
    // Every level shown is always open: no controls to fold them.
}
