// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/BackupReader.h"

#include "store/Layout.h"
#include "store/SettingsStore.h"
#include "store/TextRules.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

namespace BackupReader {

namespace {

// Messages are translated in the context "BackupReader".
QString tr(const char* text)
{
    return QCoreApplication::translate("BackupReader", text);
}

// What a key of the layout is, so that a backup can be counted as the user sees it.
struct Known {
    // Other covers the program's settings and the temporary keys, which contents() counts for
    // nothing.
    enum class Kind { CabinetName, ShelfName, LocationTitle, LocationPath, Other };
    Setting setting;
    Kind kind = Kind::Other;
    // cabinet stays -1 for settings outside the cabinets; shelf and location stay 0 where they do
    // not apply.
    int cabinet = -1;
    int shelf = 0;
    int location = 0;
};

// Section and key case-folded and joined, so pairs that differ only in the case of their letters
// give one lookup key.
QString folded(const QString& section, const QString& key)
{
    return section.toCaseFolded() + QLatin1Char('\n') + key.toCaseFolded();
}

const QHash<QString, Known>& layoutKeys()
{
    // Built once, on first use, from every key the layout names; a function-local static is
    // initialized once even when several threads reach it.
    static const QHash<QString, Known> keys = [] {
        QHash<QString, Known> all;
        const auto add = [&all](const Setting& setting, Known::Kind kind = Known::Kind::Other, int c = -1, int s = 0,
                                int l = 0) {
            all.insert(folded(setting.section, setting.key), {setting, kind, c, s, l});
        };
        for (const Setting& setting : {Layout::authorizedUserId(), Layout::signature(), Layout::winPosX(),
                                       Layout::winPosY(), Layout::promptBackupOnExit(), Layout::saveWinPosOnExit(),
                                       Layout::backupPath(), Layout::defaultLocation(), Layout::defaultCabinet()})
            add(setting);
        for (int c = 0; c < Layout::kCabinets; ++c) {
            add(Layout::cabinetName(c), Known::Kind::CabinetName, c);
            add(Layout::cabinetTemp(c), Known::Kind::Other, c);
            add(Layout::shelvesTemp(c), Known::Kind::Other, c);
            for (int s = 1; s <= Layout::kShelves; ++s) {
                add(Layout::shelfName(c, s), Known::Kind::ShelfName, c, s);
                add(Layout::locationsTemp(c, s), Known::Kind::Other, c, s);
                for (int l = 1; l <= Layout::kLocations; ++l) {
                    add(Layout::locationTitle(c, s, l), Known::Kind::LocationTitle, c, s, l);
                    add(Layout::locationPath(c, s, l), Known::Kind::LocationPath, c, s, l);
                }
            }
        }
        return all;
    }();
    return keys;
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Reads an export line by line; m_at is the current line, and data() moves it past continuation
// lines so that run()'s loop resumes after them.
class Parser {
public:
    Reading run(const QByteArray& bytes);

private:
    // A reading with no backup, the reason, and the line number counted from 1; 0 stands for the
    // file as a whole.
    Reading refuse(const QString& why, int line) { return {std::nullopt, why, line}; }
    std::optional<QString> quoted(const QString& line, qsizetype& pos, bool name, QString& why);
    // The data after "=" and the continuation lines it takes; nothing, with why, when broken.
    bool data(const QString& text, std::optional<QString>& value, QString& why);

    QStringList m_lines;
    qsizetype m_at = 0;
};

// pos starts at the opening quote and ends just past the closing one. Only a backslash or a double
// quote may follow a backslash, except in a name, where x and two hex digits give that character:
// "\x09" is a tab.
std::optional<QString> Parser::quoted(const QString& line, qsizetype& pos, bool name, QString& why)
{
    QString text;
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        if (c == u'"') {
            ++pos;
            return text;
        }
        if (c != u'\\') {
            text += c;
            continue;
        }
        // A backslash at the line's end has no next character and falls to the error.
        const QChar next = pos + 1 < line.size() ? line[pos + 1] : QChar();
        if (next == u'\\' || next == u'"') {
            text += next;
            ++pos;
        } else if (name && next == u'x' && pos + 3 < line.size() && isHexDigit(line[pos + 2]) &&
                   isHexDigit(line[pos + 3])) {
            // The program's own escape for a control character in a key's name.
            text += QChar(line.mid(pos + 2, 2).toUShort(nullptr, 16));
            pos += 3;
        } else {
            why = tr("A backslash stands before a character it cannot escape.");
            return std::nullopt;
        }
    }
    why = tr("A quoted text has no closing double quote.");
    return std::nullopt;
}

// Three forms: a quoted text, a lone "-" that gives no value, or type:data; only hex(1) data is
// decoded, and the other types are checked only as far as their type and continuation lines and
// give no value.
bool Parser::data(const QString& text, std::optional<QString>& value, QString& why)
{
    value.reset();
    if (text.startsWith(u'"')) {
        qsizetype pos = 0;
        value = quoted(text, pos, false, why);
        if (!value)
            return false;
        if (pos != text.size()) {
            why = tr("Something follows the quoted value.");
            return false;
        }
        return true;
    }
    if (text == QLatin1String("-"))
        return true;
    const qsizetype colon = text.indexOf(u':');
    // left() with a negative count gives the whole text, which is why colon < 0 is tested in the
    // same condition before the type is trusted.
    const QString type = text.left(colon).toLower();
    if (colon < 0 || !(type == QLatin1String("dword") || type == QLatin1String("hex") ||
                       (type.startsWith(QLatin1String("hex(")) && type.endsWith(u')')))) {
        why = tr("The value is neither a quoted text nor of a known type.");
        return false;
    }
    QString joined = text.sliced(colon + 1).trimmed();
    // A trailing backslash carries the data on to the next line; a blank or missing next line
    // means the value is broken.
    while (joined.endsWith(u'\\')) {
        joined.chop(1);
        ++m_at;
        if (m_at >= m_lines.size() || m_lines[m_at].trimmed().isEmpty()) {
            why = tr("The value goes on past the end of its lines.");
            return false;
        }
        joined += m_lines[m_at].trimmed();
    }
    // hex(1) is text stored as UTF-16LE bytes; every other type is taken as no value, so its value
    // is left out later.
    if (type != QLatin1String("hex(1)"))
        return true;
    QByteArray bytes;
    if (!joined.isEmpty()) {
        for (const QString& hex : joined.split(u',')) {
            const QString digits = hex.trimmed();
            if (digits.size() != 2 || !isHexDigit(digits[0]) || !isHexDigit(digits[1])) {
                why = tr("The value's bytes are not two hexadecimal digits each.");
                return false;
            }
            bytes.append(static_cast<char>(digits.toUInt(nullptr, 16)));
        }
    }
    // "41,00,42,00,00,00" gives six bytes, three UTF-16 units: "AB" and the closing zero, which is
    // dropped below.
    if (bytes.size() % 2 != 0) {
        why = tr("The value's bytes are not whole UTF-16 characters.");
        return false;
    }
    QString decoded = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    // The text ends at its closing zero.
    if (decoded.endsWith(QChar(0)))
        decoded.chop(1);
    value = decoded;
    return true;
}

Reading Parser::run(const QByteArray& bytes)
{
    QString text;
    bool wide = false;
    // A UTF-16LE byte-order mark marks the newer export, with its own header line; anything else
    // is read as the older 8-bit form.
    if (bytes.startsWith("\xff\xfe")) {
        // An odd byte count cannot make whole UTF-16 units.
        if (bytes.size() % 2 != 0)
            return refuse(tr("It ends in the middle of a character: it was cut short."), 0);
        QStringDecoder utf16(QStringConverter::Utf16LE);
        text = utf16.decode(bytes.sliced(2));
        if (utf16.hasError())
            return refuse(tr("It is not a registry export: its text cannot be read."), 0);
        wide = true;
    } else {
        // The older form is 8-bit: UTF-8 when it reads as such, Latin-1 otherwise.
        QStringDecoder utf8(QStringConverter::Utf8);
        // A UTF-8 byte-order mark is dropped before decoding; the Latin-1 fallback decodes all the
        // bytes, any mark included.
        text = utf8.decode(bytes.startsWith("\xef\xbb\xbf") ? bytes.sliced(3) : bytes);
        if (utf8.hasError())
            text = QString::fromLatin1(bytes);
    }
    // Split at "\n" alone with a trailing "\r" chopped, so both kinds of line end read; a "\r"
    // left anywhere else is refused below.
    m_lines = text.split(u'\n');
    for (QString& line : m_lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    const QString header = wide ? QStringLiteral("Windows Registry Editor Version 5.00") : QStringLiteral("REGEDIT4");
    // split() yields at least one line even for empty bytes, so first() always has a line to
    // compare.
    if (m_lines.first() != header)
        return refuse(tr("It is not a registry export: its first line is not \"%1\".").arg(header), 1);
    // Every export ends with a blank line after its last value.
    if (m_lines.size() < 3 || !m_lines.last().isEmpty() || !m_lines[m_lines.size() - 2].isEmpty())
        return refuse(tr("It ends without the blank line that closes an export: it was cut short."),
                      static_cast<int>(m_lines.size()));

    Backup backup;
    const QString root = Layout::registryKey();
    std::optional<QString> section; // the section of the key being read; nothing outside the program's
    bool inKey = false;
    int values = 0;
    QHash<QString, qsizetype> taken; // folded section and key -> index in backup.values
    // Starts after the header; data() may move m_at on within one pass.
    for (m_at = 1; m_at < m_lines.size(); ++m_at) {
        const QString line = m_lines[m_at];
        const int lineNumber = static_cast<int>(m_at) + 1;
        if (line.trimmed().isEmpty() || line.startsWith(u';'))
            continue;
        if (line.contains(u'\r'))
            return refuse(tr("The line holds a line break of its own."), lineNumber);
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']'))
                return refuse(tr("A key's name has no closing bracket."), lineNumber);
            const QString key = line.sliced(1, line.size() - 2);
            inKey = true;
            section.reset();
            // Only a key one level below the root names a section: root plus "\Cabinet1" gives
            // "Cabinet1", while the root itself, deeper keys and foreign keys give none, and their
            // values are left out.
            if (key.startsWith(root + QLatin1Char('\\'), Qt::CaseInsensitive)) {
                const QString rest = key.sliced(root.size() + 1);
                if (!rest.isEmpty() && !rest.contains(u'\\'))
                    section = rest;
            }
            continue;
        }
        if (!inKey)
            return refuse(tr("A value stands before any key."), lineNumber);
        QString why;
        QString name;
        qsizetype pos = 0;
        // "@" is the key's unnamed value; its name stays empty, so it is always left out.
        if (line.startsWith(u'@')) {
            pos = 1;
        } else if (line.startsWith(u'"')) {
            const std::optional<QString> quotedName = quoted(line, pos, true, why);
            if (!quotedName)
                return refuse(why, lineNumber);
            name = *quotedName;
        } else {
            return refuse(tr("The line is neither a key nor a value."), lineNumber);
        }
        // mid() past the line's end gives an empty text, so a line that ends after the name is
        // refused here.
        if (line.mid(pos, 1) != QLatin1String("="))
            return refuse(tr("A value's name is not followed by \"=\"."), lineNumber);
        std::optional<QString> value;
        if (!data(line.sliced(pos + 1), value, why))
            return refuse(why, lineNumber);
        // Every value read counts, kept or left out, so no file gets past kMaxValues values.
        if (++values > kMaxValues)
            return refuse(tr("It holds more than %1 values.").arg(kMaxValues), lineNumber);
        // Only values with a section, a name and text that the layout knows are kept; each of the
        // rest adds one to leftOut.
        const auto known =
            section && !name.isEmpty() && value ? layoutKeys().find(folded(*section, name)) : layoutKeys().cend();
        if (known == layoutKeys().cend()) {
            ++backup.leftOut;
            continue;
        }
        // The layout's own spelling of section and key is kept, not the backup's.
        const StoredValue stored{known->setting.section, known->setting.key, *value};
        const QString id = folded(stored.section, stored.key);
        // A key repeated in any case replaces the earlier value where it stood: the last one in
        // the file wins, in the first one's place.
        if (const auto earlier = taken.constFind(id); earlier != taken.cend()) {
            backup.values[*earlier] = stored;
        } else {
            taken.insert(id, backup.values.size());
            backup.values.append(stored);
        }
    }
    return {backup, QString(), 0};
}

} // namespace

Reading read(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, file.errorString(), 0};
    // The size is checked before reading and again after, since the file may change in between.
    if (file.size() > kMaxFileSize)
        return {std::nullopt, tr("It is larger than 64 MiB, more than any backup of Orvanta."), 0};
    // One byte past the limit tells a file that grew since it was measured.
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (bytes.size() > kMaxFileSize)
        return {std::nullopt, tr("It is larger than 64 MiB, more than any backup of Orvanta."), 0};
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, file.errorString(), 0};
    Reading reading = parse(bytes);
    // written is the file's time of change, set only when the parse succeeded.
    if (reading.backup)
        reading.backup->written = QFileInfo(file).lastModified();
    return reading;
}

Reading parse(const QByteArray& bytes)
{
    return Parser().run(bytes);
}

Contents contents(const QList<StoredValue>& values, const QSet<QString>& foldersHere)
{
    // Counted as the user sees it: a cabinet counts once when it has a name, a named shelf or a
    // location with a path; titles alone count for nothing.
    Contents counted;
    QSet<int> cabinets;
    for (const StoredValue& value : values) {
        const auto known = layoutKeys().constFind(folded(value.section, value.key));
        if (known == layoutKeys().cend())
            continue;
        switch (known->kind) {
        case Known::Kind::CabinetName:
            if (TextRules::isAllSpaces(value.value) || value.value == Layout::kPlaceholder)
                continue;
            break;
        case Known::Kind::ShelfName:
            if (!TextRules::isNamedShelf(value.value))
                continue;
            ++counted.shelves;
            break;
        case Known::Kind::LocationPath:
            if (value.value.isEmpty())
                continue;
            ++counted.locations;
            // Compared as stored text, so a path that differs in spelling from the one in
            // foldersHere is not found.
            if (foldersHere.contains(value.value))
                ++counted.found;
            break;
        case Known::Kind::LocationTitle:
        case Known::Kind::Other:
            continue;
        }
        cabinets.insert(known->cabinet);
    }
    counted.cabinets = static_cast<int>(cabinets.size());
    return counted;
}

namespace {

// Whole components only: "/home/u1/docs" is under "/home/u1", "/home/u10" is not.
bool isUnder(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

bool isLocationPath(const StoredValue& value)
{
    const auto known = layoutKeys().constFind(folded(value.section, value.key));
    return known != layoutKeys().cend() && known->kind == Known::Kind::LocationPath && !value.value.isEmpty();
}

} // namespace

QStringList folders(const QList<StoredValue>& values)
{
    // Location paths in the backup's order, empty ones left out and repeats kept.
    QStringList paths;
    for (const StoredValue& value : values) {
        if (isLocationPath(value))
            paths.append(value.value);
    }
    return paths;
}

QString foreignHome(const QList<StoredValue>& values, const QString& home, const QSet<QString>& foldersHere)
{
    // The folder that holds the users' home folders; a home right under the root says nothing of it.
    QString homes = QFileInfo(home).path();
    // A home of "/root" gives "/", so "/home" is taken instead.
    if (homes == QLatin1String("/"))
        homes = QStringLiteral("/home");
    int total = 0;
    int missing = 0;
    QHash<QString, int> byHome;
    for (const StoredValue& value : values) {
        if (!isLocationPath(value))
            continue;
        ++total;
        if (foldersHere.contains(value.value))
            continue;
        ++missing;
        if (!value.value.startsWith(homes + QLatin1Char('/')))
            continue;
        // The first component below the homes folder names the home: "/home/u1/docs" counts for
        // "/home/u1".
        const QString user = value.value.sliced(homes.size() + 1).section(u'/', 0, 0);
        if (!user.isEmpty())
            ++byHome[homes + QLatin1Char('/') + user];
    }
    // More than half of all location paths must be missing here; with 10 paths, 5 missing is not
    // enough.
    if (missing * 2 <= total)
        return QString();
    QString best;
    for (auto it = byHome.cbegin(); it != byHome.cend(); ++it) {
        // The home with the most missing paths; on a tie, whichever the hash yields first.
        if (best.isEmpty() || it.value() > byHome.value(best))
            best = it.key();
    }
    // It must be another home than this one and hold more than half of the missing paths: 10
    // paths, 7 missing, 6 of them under "/home/u1" gives "/home/u1", since 6 × 2 > 7.
    if (best.isEmpty() || best == home || byHome.value(best) * 2 <= missing)
        return QString();
    return best;
}

QList<StoredValue> movedHome(QList<StoredValue> values, const QString& from, const QString& to)
{
    // values is a copy and comes back changed; moving from "/home/u1" to "/home/me" turns
    // "/home/u1/docs" into "/home/me/docs", and other sections' values stay as they are.
    for (StoredValue& value : values) {
        if (isLocationPath(value) && isUnder(value.value, from))
            value.value = to + value.value.sliced(from.size());
    }
    return values;
}

std::optional<QString> replaceCabinets(SettingsStore& store, const QList<StoredValue>& values)
{
    // All cabinet sections are deleted and only the backup's cabinet values written, with the
    // change marker, in one transaction; values of other sections are not written here. The
    // store's error comes back when the commit fails, nothing when it succeeds.
    SettingsStore::Transaction transaction(store);
    for (const QString& section : Layout::cabinetSections())
        store.deleteSetting(section);
    for (const StoredValue& value : values) {
        if (Layout::isCabinetSection(value.section))
            store.saveSetting(value.section, value.key, value.value);
    }
    store.markSettingsSaved();
    if (!transaction.commit())
        return store.lastError();
    return std::nullopt;
}

} // namespace BackupReader
