// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/DesktopBookmarks.h"

#include "store/TextRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>

#include <optional>

namespace DesktopBookmarks {

namespace {

// Messages are looked up under the "DesktopBookmarks" context, so each translatable text here
// shares one translation group.
QString tr(const char* text)
{
    return QCoreApplication::translate("DesktopBookmarks", text);
}

// The local path a URI names, cleaned; nothing for a URI of another scheme or another machine.
std::optional<QString> localPath(const QUrl& url)
{
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    const QString host = url.host();
    // A host of "localhost", in any case, counts as this machine, as does no host at all; any
    // other host means the folder is elsewhere.
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    QUrl here = url;
    here.setHost(QString());
    const QString path = here.toLocalFile();
    // A relative or empty path cannot be bookmarked.
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // Cleaning drops a trailing "/" and resolves "." and "..": "/home/a/../b/" becomes "/home/b".
    return QDir::cleanPath(path);
}

QList<Bookmark> parseGtk(const QByteArray& bytes)
{
    QList<Bookmark> found;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype blank = line.indexOf(' ');
        const QByteArray uri = blank < 0 ? line : line.left(blank);
        const std::optional<QString> path = localPath(QUrl::fromEncoded(uri));
        if (!path)
            continue;
        found.append({*path, blank < 0 ? QString() : QString::fromUtf8(line.mid(blank + 1))});
    }
    return found;
}

// The first start element must be <xbel>. A <title> counts only inside a <bookmark>, and each
// bookmark start discards what the previous one held. The result is nothing, with error set, when
// the XML is malformed.
std::optional<QList<Bookmark>> parseXbel(const QByteArray& bytes, QString* error)
{
    QList<Bookmark> found;
    QXmlStreamReader xml(bytes);
    std::optional<Bookmark> open;
    bool inBookmark = false;
    bool root = true;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // Raising an error makes atEnd() true, so the loop stops and the error is reported
            // below.
            if (root && xml.name() != QLatin1String("xbel"))
                xml.raiseError(tr("its first element is not <xbel>"));
            root = false;
            if (xml.name() == QLatin1String("bookmark")) {
                inBookmark = true;
                open.reset();
                const QUrl href = QUrl::fromEncoded(xml.attributes().value(QLatin1String("href")).toUtf8());
                if (const std::optional<QString> path = localPath(href))
                    open = Bookmark{*path, QString()};
            } else if (inBookmark && xml.name() == QLatin1String("title")) {
                // Reading the text moves the reader past </title>, taking the text of any child
                // elements with it.
                const QString title = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                if (open)
                    open->label = title;
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("bookmark")) {
            // A bookmark whose href is not a local path left open empty, so it is dropped here.
            if (open)
                found.append(*open);
            open.reset();
            inBookmark = false;
        }
    }
    if (xml.hasError()) {
        *error = tr("It is not a bookmark file that can be read: %1 (line %2).")
                     .arg(xml.errorString())
                     .arg(xml.lineNumber());
        return std::nullopt;
    }
    return found;
}

// Why the file may not be replaced: only a regular file is, and a link would send the writing to
// its target.
std::optional<QString> notAFile(const QString& path)
{
    // The link is checked first because exists() and isFile() follow a link to its target. A path
    // that does not exist passes, so it can be created.
    const QFileInfo info(path);
    if (info.isSymLink())
        return tr("It is a symbolic link, and bookmarks are never written through a link.");
    if (info.exists() && !info.isFile())
        return tr("It is not a file.");
    return std::nullopt;
}

// Text that fits on one line of the GTK file or in an XML text: control characters become blanks.
QString oneLine(QString text)
{
    // Newlines, tabs and other control characters become blanks, so "a\nb" becomes "a b";
    // characters from U+0080 up are kept.
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    }
    return text;
}

QString lastComponent(const QString& path)
{
    // For "/" the text after the last slash would be empty, so the root keeps "/" as its name;
    // "/home/a" gives "a".
    if (path == QLatin1String("/"))
        return path;
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QByteArray gtkLines(const QList<Bookmark>& bookmarks)
{
    QByteArray lines;
    for (const Bookmark& b : bookmarks) {
        // The encoded URI has its blanks percent-encoded, so the first blank on the line still
        // separates it from the label.
        lines += QUrl::fromLocalFile(b.path).toEncoded();
        const QString label = oneLine(b.label);
        if (!label.isEmpty())
            lines += ' ' + label.toUtf8();
        lines += '\n';
    }
    return lines;
}

QByteArray xbelElements(const QList<Bookmark>& bookmarks)
{
    QByteArray elements;
    for (const Bookmark& b : bookmarks) {
        // Without a label the title is the folder's name. Escaping both texts keeps a quote in the
        // href or a "<" or "&" in the title from breaking the XML.
        const QString href = QString::fromLatin1(QUrl::fromLocalFile(b.path).toEncoded());
        const QString title = oneLine(b.label.isEmpty() ? lastComponent(b.path) : b.label);
        elements += " <bookmark href=\"" + href.toHtmlEscaped().toUtf8() + "\">\n  <title>" +
                    title.toHtmlEscaped().toUtf8() + "</title>\n </bookmark>\n";
    }
    return elements;
}

// The file with the elements put just before the root's end tag, found as an XML reader finds it
// (a comment or text that holds "</xbel>" is not it). A root that closes itself is opened and
// closed around them; every other byte stays as it was. Nothing when the end is not found.
std::optional<QByteArray> withXbelElements(const QByteArray& bytes, const QByteArray& elements)
{
    // Depth counts open elements; the offset is taken at the end element that brings depth back to
    // 0, and the loop stops there, so nothing after the root is parsed.
    QXmlStreamReader xml(bytes);
    int depth = 0;
    qint64 end = -1;
    while (!xml.atEnd() && end < 0) {
        xml.readNext();
        if (xml.isStartElement())
            ++depth;
        else if (xml.isEndElement() && --depth == 0)
            end = xml.characterOffset();
    }
    if (end < 0 || xml.hasError())
        return std::nullopt;
    // The reader counts characters of the decoded text; the file is UTF-8, as the reader took it.
    const QString text = QString::fromUtf8(bytes);
    // An offset past the decoded text cannot be mapped back to the bytes.
    if (end > text.size())
        return std::nullopt;
    const QStringView before = QStringView(text).first(end);
    // The character offset becomes a byte offset by re-encoding the text before it as UTF-8.
    const qsizetype at = QStringView(text).first(end).toUtf8().size();
    // For a self-closing root the reader reports an end element just after "/>": "<xbel/>" becomes
    // "<xbel>\n", the elements, then "</xbel>".
    if (before.endsWith(QLatin1String("/>")))
        return QByteArray(bytes).replace(at - 2, 2, ">\n" + elements + "</xbel>");
    // The prefix ends at the root's end tag, so its last "</" is that tag's start, and the
    // elements go just before it.
    const qsizetype tag = before.lastIndexOf(QLatin1String("</"));
    if (tag < 0)
        return std::nullopt;
    return QByteArray(bytes).insert(before.first(tag).toUtf8().size(), elements);
}

// Whether the written file holds the user's entries as they were, then the new ones.
bool holdsExactly(const QByteArray& bytes, const QList<Bookmark>& own, const QList<Bookmark>& added)
{
    QString error;
    const std::optional<QList<Bookmark>> found = parseXbel(bytes, &error);
    if (!found || found->size() != own.size() + added.size())
        return false;
    for (qsizetype i = 0; i < own.size(); ++i)
        if ((*found)[i].path != own[i].path || (*found)[i].label != own[i].label)
            return false;
    for (qsizetype i = 0; i < added.size(); ++i)
        if ((*found)[own.size() + i].path != added[i].path)
            return false;
    return true;
}

} // namespace

// The GTK file is listed first, then the XBEL file.
QList<File> files()
{
    return {{Format::Gtk, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                              QStringLiteral("/gtk-3.0/bookmarks")},
            {Format::Xbel, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                               QStringLiteral("/user-places.xbel")}};
}

namespace {

// No error with exists false means the file is missing; a read failure or an XBEL parse failure
// sets error. GTK parsing never fails.
struct Contents {
    bool exists = false;
    QByteArray bytes;
    QList<Bookmark> bookmarks;
    QString error;
};

Contents readContents(const File& file)
{
    Contents contents;
    QFile in(file.path);
    // Existence is checked before opening, so a missing file is not an error.
    if (!QFileInfo::exists(file.path))
        return contents;
    contents.exists = true;
    if (!in.open(QIODevice::ReadOnly)) {
        contents.error = in.errorString();
        return contents;
    }
    contents.bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        contents.error = in.errorString();
        return contents;
    }
    if (file.format == Format::Gtk) {
        contents.bookmarks = parseGtk(contents.bytes);
    } else if (std::optional<QList<Bookmark>> found = parseXbel(contents.bytes, &contents.error)) {
        contents.bookmarks = *found;
    }
    return contents;
}

} // namespace

Reading read(const File& file)
{
    Contents contents = readContents(file);
    return {contents.exists, contents.bookmarks, contents.error};
}

// A link or non-file is refused first, then an unreadable or unparseable file. A missing file with
// create unset returns with nothing added and no error.
Addition add(const File& file, const QList<Bookmark>& bookmarks, bool create)
{
    Addition addition;
    if (const std::optional<QString> why = notAFile(file.path)) {
        addition.error = *why;
        return addition;
    }
    const Contents contents = readContents(file);
    if (!contents.error.isEmpty()) {
        addition.error = contents.error;
        return addition;
    }
    if (!contents.exists && !create)
        return addition;

    // Paths already in the file, and paths earlier in the given list, are skipped: with /a in the
    // file and /a/, /b, /b given, only /b is added.
    QSet<QString> held;
    for (const Bookmark& b : contents.bookmarks)
        held.insert(b.path);
    for (const Bookmark& b : bookmarks) {
        const QString path = QDir::cleanPath(b.path);
        if (held.contains(path))
            continue;
        held.insert(path);
        addition.added.append({path, b.label});
    }
    // A missing file with create set goes on even when nothing is added, and is written with no
    // entries.
    if (addition.added.isEmpty() && contents.exists)
        return addition;

    QByteArray bytes = contents.bytes;
    if (file.format == Format::Gtk) {
        // A last line without a newline is ended first, so the first new URI does not join it.
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            bytes += '\n';
        bytes += gtkLines(addition.added);
    } else if (!contents.exists) {
        bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xbel>\n<xbel>\n" + xbelElements(addition.added) +
                "</xbel>\n";
    } else {
        // What is written is read back first: the new entries must be where a reader sees them.
        const std::optional<QByteArray> written = withXbelElements(bytes, xbelElements(addition.added));
        if (!written || !holdsExactly(*written, contents.bookmarks, addition.added)) {
            addition.added.clear();
            addition.error = tr("The new entries could not be placed where the file's readers would see them, so "
                                "the file was left as it was.");
            return addition;
        }
        bytes = *written;
    }

    const QString folder = QFileInfo(file.path).absolutePath();
    // Only a folder that did not exist is created, and only its last component is set to
    // owner-only access.
    if (!contents.exists && !QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder) ||
            !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
            addition.added.clear();
            addition.error = tr("Its folder could not be created.");
            return addition;
        }
    }
    // Any failure clears added, so the caller never sees entries reported for a file that was not
    // written.
    const auto failed = [&addition](const QString& why) {
        addition.added.clear();
        addition.error = why;
        return addition;
    };
    // The bytes go to a temporary file that replaces the target only on commit, so a failure
    // leaves the old file intact.
    QSaveFile out(file.path);
    if (!out.open(QIODevice::WriteOnly))
        return failed(out.errorString());
    // open() follows a link put in place since the first look; the final rename would replace it.
    if (const std::optional<QString> why = notAFile(file.path))
        return failed(*why);
    // A created file is readable and writable by its owner alone.
    if (!contents.exists)
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (out.write(bytes) != bytes.size() || !out.commit())
        return failed(out.errorString());
    // Set only when there was no file before this call.
    addition.created = !contents.exists;
    return addition;
}

QString titleFor(const Bookmark& bookmark)
{
    // A label of nothing but blanks counts as none, and the name is cut to TextRules::kTitleLength
    // characters.
    const QString name = TextRules::isAllSpaces(bookmark.label) ? lastComponent(bookmark.path) : bookmark.label;
    return TextRules::firstCharacters(name, TextRules::kTitleLength);
}

} // namespace DesktopBookmarks
