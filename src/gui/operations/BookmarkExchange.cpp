// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/BookmarkExchange.h"

#include "exchange/DesktopBookmarks.h"
#include "operations/ShelfNameCheck.h"
#include "store/CabinetModel.h"
#include "store/Layout.h"
#include "store/LineBreak.h"
#include "ui/Dialogs.h"
#include "ui/FolderChecks.h"
#include "ui/Selection.h"
#include "ui/StoreAlerts.h"
#include "windows/BookmarksWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

using DesktopBookmarks::Bookmark;

namespace {

const QString kImportTitle = QStringLiteral("Import Desktop Bookmarks");
const QString kExportTitle = QStringLiteral("Export to Desktop Bookmarks");

QString shown(const QString& path)
{
    // Native separators only for what the user reads; the stored and compared paths keep their own
    // form.
    return QDir::toNativeSeparators(path);
}

} // namespace

void BookmarkExchange::importBookmarks(int c, int s, const OperationDone& done)
{
    const Services& services = m_context.services;
    // As for a folder-location stored with the picker: only on a named shelf.
    if (!ShelfNameCheck(services).isNamed(c, s, Dialogs::Icon::Critical)) {
        done(Refresh::Window);
        return;
    }
    const CabinetSnapshot shelf = CabinetModel(services.store).read(c, s);
    QList<int> empty;
    QSet<QString> onShelf;
    // Empty slots are collected in ascending order, and chosen bookmarks fill them in that order.
    // onShelf holds the cleaned paths of the filled slots.
    for (int l = 1; l <= CabinetSnapshot::kLocations; ++l) {
        if (shelf.path(l).isEmpty())
            empty.append(l);
        else
            onShelf.insert(QDir::cleanPath(shelf.path(l)));
    }
    // With no empty slot, no bookmark file is read at all.
    if (empty.isEmpty()) {
        services.dialogs.message(
            QStringLiteral("Shelf %1 has no empty Folder-Location to store a bookmarked folder in.").arg(s),
            kImportTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Exclamation);
        done(Refresh::Window);
        return;
    }

    bool anyFile = false;
    QStringList unread;
    QList<Bookmark> found;
    for (const DesktopBookmarks::File& file : DesktopBookmarks::files()) {
        const DesktopBookmarks::Reading reading = DesktopBookmarks::read(file);
        // anyFile is true when any file exists, even one that could not be read.
        anyFile = anyFile || reading.exists;
        // An unreadable file is noted and skipped; the others are still read.
        if (!reading.error.isEmpty()) {
            unread << shown(file.path) + QStringLiteral(": ") + reading.error;
            continue;
        }
        for (const Bookmark& bookmark : reading.bookmarks) {
            // Bookmark paths are compared as given with the cleaned shelf paths and with earlier
            // bookmarks. A folder bookmarked in both files is kept once, as the first file has it.
            if (onShelf.contains(bookmark.path))
                continue;
            onShelf.insert(bookmark.path);
            found.append(bookmark);
        }
    }
    // Only folders that are there: a bookmarked file or a folder that is gone is no shortcut.
    QStringList candidates;
    for (const Bookmark& bookmark : found)
        candidates << bookmark.path;
    // The lambda holds copies of everything it needs, including this object, so it can run after
    // importBookmarks has returned.
    FolderChecks::foldersThere(m_context.probe, candidates, m_context.window,
                               [self = *this, c, s, found, empty, unread, anyFile, done](const QSet<QString>& there) {
                                   QList<Bookmark> folders = found;
                                   // Folders the probe did not find are dropped, and so are
                                   // bookmarked files.
                                   folders.removeIf(
                                       [&there](const Bookmark& bookmark) { return !there.contains(bookmark.path); });
                                   self.importFound(c, s, folders, empty, unread, anyFile);
                                   // done comes after importFound, which includes any dialog the
                                   // user answers.
                                   done(Refresh::Window);
                               });
}

void BookmarkExchange::importFound(int c, int s, const QList<Bookmark>& found, const QList<int>& empty,
                                   const QStringList& unread, bool anyFile) const
{
    const Services& services = m_context.services;
    // Unread files are reported first, even when other files gave folders to choose from.
    if (!unread.isEmpty())
        services.dialogs.message(QStringLiteral("These bookmark files could not be read; they were left as they are:") +
                                     kCrLf + kCrLf + unread.join(kCrLf),
                                 kImportTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Exclamation);
    // When neither file exists, both expected paths are listed and nothing more happens.
    if (!anyFile) {
        QStringList paths;
        for (const DesktopBookmarks::File& file : DesktopBookmarks::files())
            paths << shown(file.path);
        services.dialogs.message(QStringLiteral("No desktop bookmarks were found: neither of these files exists.") +
                                     kCrLf + kCrLf + paths.join(kCrLf),
                                 kImportTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Information);
        return;
    }
    if (found.isEmpty()) {
        // "Nothing new" is said only when every file was read; otherwise the unread message stands
        // alone.
        if (unread.isEmpty())
            services.dialogs.message(
                QStringLiteral("The desktop bookmarks hold no folder that is not on Shelf %1 already.").arg(s),
                kImportTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Information);
        return;
    }

    // The window is told how many empty slots there are.
    BookmarksWindow window(found, static_cast<int>(empty.size()), m_context.window);
    services.dialogs.exec(window);
    // Cancelling, or choosing nothing, stores nothing.
    if (!window.chosen() || window.chosen()->isEmpty())
        return;
    const QList<Bookmark>& chosen = *window.chosen();
    QList<CabinetModel::NewLocation> stored;
    // Chosen folder i goes into empty[i]. With empty slots {3, 7} and three folders chosen, slots
    // 3 and 7 get the first two, and the third is named below.
    for (qsizetype i = 0; i < chosen.size() && i < empty.size(); ++i)
        stored.append({empty[i], DesktopBookmarks::titleFor(chosen[i]), chosen[i].path});
    // All new folder-locations are stored in one call. When it fails, only the failure is
    // reported, not the leftovers.
    if (!CabinetModel(services.store).storeLocations(c, s, stored)) {
        StoreAlerts::reportNotStored(services.store, services.dialogs);
        return;
    }
    if (chosen.size() > empty.size()) {
        QStringList left;
        for (qsizetype i = empty.size(); i < chosen.size(); ++i)
            left << shown(chosen[i].path);
        services.dialogs.message(
            QStringLiteral("Shelf %1 is full: these checked folders did not fit and were not stored:").arg(s) + kCrLf +
                kCrLf + left.join(kCrLf),
            kImportTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Exclamation);
    }
}

void BookmarkExchange::exportBookmarks(int c, int s, const OperationDone& done)
{
    const CabinetSnapshot shelf = CabinetModel(m_context.services.store).read(c, s);
    QStringList paths;
    // Empty paths are sent to the checks too; the answer lambda skips them.
    for (int l = 1; l <= CabinetSnapshot::kLocations; ++l)
        paths << shelf.path(l);
    FolderChecks::foldersThere(m_context.probe, paths, m_context.window,
                               [self = *this, s, shelf, done](const QSet<QString>& there) {
                                   QList<Bookmark> folders;
                                   for (int l = 1; l <= CabinetSnapshot::kLocations; ++l) {
                                       const QString path = shelf.path(l);
                                       if (path.isEmpty() || !there.contains(path))
                                           continue;
                                       const QString title = shelf.title(l);
                                       // A title that is the placeholder is exported as no title.
                                       folders.append({path, title == Layout::kPlaceholder ? QString() : title});
                                   }
                                   self.exportFound(s, folders);
                                   // The store is not touched, so the window needs no refresh.
                                   done(Refresh::None);
                               });
}

void BookmarkExchange::exportFound(int s, const QList<Bookmark>& folders) const
{
    const Services& services = m_context.services;
    if (folders.isEmpty()) {
        services.dialogs.message(QStringLiteral("Shelf %1 holds no Folder-Location whose folder exists.").arg(s),
                                 kExportTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Information);
        return;
    }

    QList<DesktopBookmarks::File> targets;
    for (const DesktopBookmarks::File& file : DesktopBookmarks::files()) {
        const QFileInfo info(file.path);
        // A symlink counts even when it points at nothing; QFileInfo::exists alone would not count
        // it.
        if (info.exists() || info.isSymLink())
            targets.append(file);
    }
    // With neither file there, GTK's is the one most file dialogs read.
    const bool create = targets.isEmpty();
    if (create)
        targets.append(DesktopBookmarks::files().first());

    QStringList lines;
    bool failed = false;
    for (const DesktopBookmarks::File& file : targets) {
        const DesktopBookmarks::Addition addition = DesktopBookmarks::add(file, folders, create);
        const QString path = shown(file.path);
        if (!addition.error.isEmpty()) {
            failed = true;
            lines << QStringLiteral("%1 was left as it is: %2").arg(path, addition.error);
        } else if (addition.created) {
            lines << QStringLiteral("%1 did not exist; it was created with %2 folders.")
                         .arg(path)
                         .arg(addition.added.size());
        } else {
            // "There already" is what was offered minus what was added: 5 folders with 2 added
            // gives "2 added, 3 there already".
            lines << QStringLiteral("%1: %2 added, %3 there already.")
                         .arg(path)
                         .arg(addition.added.size())
                         .arg(folders.size() - addition.added.size());
        }
    }
    // One summary for all files, with the warning icon when any file was left unchanged.
    services.dialogs.message(
        QStringLiteral("Shelf %1's %2 existing folders, to the desktop bookmarks:").arg(s).arg(folders.size()) + kCrLf +
            kCrLf + lines.join(kCrLf),
        kExportTitle, Dialogs::Buttons::Ok, failed ? Dialogs::Icon::Exclamation : Dialogs::Icon::Information);
}
