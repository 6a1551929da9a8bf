// SPDX-License-Identifier: GPL-3.0-or-later
#include "browser/FolderDrop.h"

#include "picker/FolderPicker.h"
#include "store/LineBreak.h"
#include "store/TextRules.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

namespace {

FolderDrop refused(const QString& error)
{
    // An empty path with an error is a refusal; from() returns a path with an empty error on
    // success.
    return FolderDrop{QString(), error};
}

// The URLs of the data; a text is read as one path or URI per line.
QList<QUrl> itemsOf(const QMimeData& data)
{
    // URLs take precedence over text when the data carries both.
    if (data.hasUrls())
        return data.urls();
    QList<QUrl> items;
    const QStringList lines = data.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // Trimming also drops the '\r' of CRLF line ends, and a line of only spaces is skipped.
        const QString item = line.trimmed();
        if (item.isEmpty())
            continue;
        // A path is taken as it stands, a '#' or '?' in a folder's name included.
        items.append(QDir::isAbsolutePath(item) ? QUrl::fromLocalFile(item) : QUrl(item));
    }
    return items;
}

} // namespace

FolderDrop FolderDrop::from(const QMimeData& data)
{
    const QList<QUrl> items = itemsOf(data);
    if (items.isEmpty())
        return refused(QStringLiteral("There is no folder here to store as a Folder-Location."));
    // Several lines or URLs are refused as a whole: none of them is stored.
    if (items.size() > 1)
        return refused(QStringLiteral("Only one folder at a time can be stored as a Folder-Location."));
    const QUrl& url = items.first();
    if (!url.isLocalFile())
        return refused(QStringLiteral("Only a folder on this computer can be stored as a Folder-Location:") + kCrLf +
                       url.toDisplayString());
    // cleanPath drops a trailing slash and "." parts, so "/home/a/" is stored as "/home/a".
    return FolderDrop{QDir::cleanPath(url.toLocalFile()), QString()};
}

QString FolderDrop::notFound(const QString& path)
{
    return QStringLiteral("No folder was found at:") + kCrLf + path;
}

QString FolderDrop::proposedTitle(const QString& path)
{
    // The proposed title is the path's last folder name, cut to the title length the text rules
    // allow.
    return TextRules::firstCharacters(FolderPicker::lastFolderName(path), TextRules::kTitleLength);
}
