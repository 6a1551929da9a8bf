// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/OfferedFolder.h"

#include "store/LineBreak.h"

#include <QDir>
#include <QList>
#include <QMimeData>
#include <QUrl>

namespace OfferedFolder {

namespace {

const QString kUriList = QStringLiteral("text/uri-list");
// "copy" or "cut" on the first line, then one URI a line.
const QString kCopiedFiles = QStringLiteral("x-special/gnome-copied-files");

Reading refused(const QString& error)
{
    return Reading{QString(), error};
}

// The lines that hold something, without their blanks and CR. Some file managers end the data with
// a zero byte, as a C string.
QList<QByteArray> linesOf(QByteArray bytes)
{
    if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0)
        bytes.truncate(zero);
    QList<QByteArray> lines;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

QList<QUrl> uriList(const QMimeData& data)
{
    QList<QUrl> items;
    for (const QByteArray& line : linesOf(data.data(kUriList))) {
        // A comment.
        if (!line.startsWith('#'))
            items.append(QUrl::fromEncoded(line));
    }
    return items;
}

QList<QUrl> copiedFiles(const QMimeData& data)
{
    QList<QByteArray> lines = linesOf(data.data(kCopiedFiles));
    if (lines.isEmpty() || (lines.first() != "copy" && lines.first() != "cut"))
        return {};
    QList<QUrl> items;
    for (qsizetype i = 1; i < lines.size(); ++i)
        items.append(QUrl::fromEncoded(lines[i]));
    return items;
}

// A text is read as one path or URI a line.
QList<QUrl> textItems(const QMimeData& data)
{
    QList<QUrl> items;
    if (!data.hasText())
        return items;
    for (const QString& line : data.text().split(QLatin1Char('\n'))) {
        const QString item = line.trimmed();
        if (item.isEmpty())
            continue;
        // A path is taken as it stands, a '#' or '?' in a folder's name included.
        items.append(QDir::isAbsolutePath(item) ? QUrl::fromLocalFile(item) : QUrl(item));
    }
    return items;
}

bool isThisComputer(const QString& host, const QString& thisHost)
{
    return host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           (!thisHost.isEmpty() && host.compare(thisHost, Qt::CaseInsensitive) == 0);
}

} // namespace

bool isOffered(const QMimeData& data)
{
    return data.hasFormat(kUriList) || data.hasFormat(kCopiedFiles) || data.hasText();
}

Reading read(const QMimeData& data, const QString& thisHost)
{
    QList<QUrl> items = uriList(data);
    if (items.isEmpty())
        items = copiedFiles(data);
    if (items.isEmpty())
        items = textItems(data);
    if (items.isEmpty())
        return refused(QStringLiteral("There is no folder here to store as a Folder-Location."));
    if (items.size() > 1)
        return refused(QStringLiteral("Only one folder at a time can be stored as a Folder-Location."));
    QUrl url = items.first();
    if (!url.isLocalFile())
        return refused(QStringLiteral("Only a folder on this computer can be stored as a Folder-Location:") + kCrLf +
                       url.toDisplayString());
    // Taken as it stands, file://host/x would name the folder /x here, or //host/x.
    if (!isThisComputer(url.host(), thisHost))
        return refused(
            QStringLiteral("Only a folder on this computer can be stored as a Folder-Location; this one is on %1:")
                .arg(url.host()) +
            kCrLf + url.toDisplayString());
    url.setHost(QString());
    const QString path = url.toLocalFile();
    if (!QDir::isAbsolutePath(path))
        return refused(QStringLiteral("Only a folder on this computer can be stored as a Folder-Location:") + kCrLf +
                       url.toDisplayString());
    return Reading{QDir::cleanPath(path), QString()};
}

QString notAFolder(const QString& path, bool isFile)
{
    if (isFile)
        return QStringLiteral("Only a folder can be stored as a Folder-Location; this is a file:") + kCrLf + path;
    return QStringLiteral("No folder was found at:") + kCrLf + path;
}

} // namespace OfferedFolder
