// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/BackupReader.h"

#include "exchange/BackupExport.h"

#include "store/FolderPath.h"
#include "store/Layout.h"
#include "store/NameLengths.h"
#include "store/SettingsStore.h"
#include "store/TextRules.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <climits>

namespace BackupReader {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("BackupReader", text);
}

// What a key of the layout is, so that a backup can be counted as the user sees it.
struct Known {
    enum class Kind { CabinetName, ShelfName, LocationTitle, LocationPath, Other };
    Setting setting;
    Kind kind = Kind::Other;
    int cabinet = -1;
    int shelf = 0;
    int location = 0;
};

QString folded(const QString& section, const QString& key)
{
    return section.toCaseFolded() + QLatin1Char('\n') + key.toCaseFolded();
}

const QHash<QString, Known>& layoutKeys()
{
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

// The file's text, and whether it is the wide form. An 8-bit export that is not UTF-8 is in the
// Windows code page of the machine that wrote it; Windows-1252, that of Western languages, is
// taken, and one of its five bytes without a character refuses the file.
struct Text {
    QString text;
    bool wide = false;
    QString error; // the file cannot be read as text at all
    struct Byte {
        uint byte = 0;
        int line = 0;
    };
    std::optional<Byte> undefinedByte;
};

// A decoder that takes a U+FEFF at the start for the character it is: the file's own byte-order
// mark is cut off before, and in a value it is data.
QStringDecoder keepingInitialBom(QStringConverter::Encoding encoding)
{
    return QStringDecoder(encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
}

Text decodedText(const QByteArray& bytes)
{
    Text decoded;
    if (bytes.startsWith("\xff\xfe")) {
        decoded.wide = true;
        if (bytes.size() % 2 != 0) {
            decoded.error = tr("It ends in the middle of a character: it was cut short.");
            return decoded;
        }
        QStringDecoder utf16 = keepingInitialBom(QStringConverter::Utf16LE);
        decoded.text = utf16.decode(bytes.sliced(2));
        if (utf16.hasError())
            decoded.error = tr("It is not a registry export: its text cannot be read.");
        return decoded;
    }
    QStringDecoder utf8 = keepingInitialBom(QStringConverter::Utf8);
    decoded.text = utf8.decode(bytes.startsWith("\xef\xbb\xbf") ? bytes.sliced(3) : bytes);
    if (!utf8.hasError())
        return decoded;
    QStringDecoder windows1252("windows-1252");
    if (!windows1252.isValid()) {
        decoded.error = tr("It is neither UTF-8 nor in Windows-1252 as this system can read it.");
        return decoded;
    }
    decoded.text = windows1252.decode(bytes);
    static constexpr std::array<uchar, 5> kNoCharacter = {0x81, 0x8d, 0x8f, 0x90, 0x9d};
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<uchar>(bytes[i]);
        if (std::find(kNoCharacter.cbegin(), kNoCharacter.cend(), byte) != kNoCharacter.cend()) {
            decoded.undefinedByte = Text::Byte{byte, static_cast<int>(bytes.first(i).count('\n')) + 1};
            break;
        }
    }
    return decoded;
}

class Parser {
public:
    Reading run(const QByteArray& bytes);

private:
    Reading refuse(const QString& why, int line) { return {std::nullopt, why, line}; }
    std::optional<QString> quoted(const QString& line, qsizetype& pos, QString& why);
    // The data after "=" and the continuation lines it takes; nothing, with why, when broken.
    bool data(const QString& text, std::optional<QString>& value, QString& why);

    QStringList m_lines;
    qsizetype m_at = 0;
};

// What a backslash and the character after it stand for in a quoted name or value: the escapes
// that registry editors write. Nothing for any other character.
std::optional<QChar> escaped(QChar next)
{
    if (next == u'\\' || next == u'"')
        return next;
    if (next == u'n')
        return QChar(u'\n');
    if (next == u'r')
        return QChar(u'\r');
    return std::nullopt;
}

std::optional<QString> Parser::quoted(const QString& line, qsizetype& pos, QString& why)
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
        const std::optional<QChar> meant = pos + 1 < line.size() ? escaped(line[pos + 1]) : std::nullopt;
        if (!meant) {
            why = tr("A backslash stands before a character it cannot escape.");
            return std::nullopt;
        }
        text += *meant;
        ++pos;
    }
    why = tr("A quoted text has no closing double quote.");
    return std::nullopt;
}

bool Parser::data(const QString& text, std::optional<QString>& value, QString& why)
{
    value.reset();
    if (text.startsWith(u'"')) {
        qsizetype pos = 0;
        value = quoted(text, pos, why);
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
    const QString type = text.left(colon).toLower();
    if (colon < 0 || !(type == QLatin1String("dword") || type == QLatin1String("hex") ||
                       (type.startsWith(QLatin1String("hex(")) && type.endsWith(u')')))) {
        why = tr("The value is neither a quoted text nor of a known type.");
        return false;
    }
    QString joined = text.sliced(colon + 1).trimmed();
    while (joined.endsWith(u'\\')) {
        joined.chop(1);
        ++m_at;
        if (m_at >= m_lines.size() || m_lines[m_at].trimmed().isEmpty()) {
            why = tr("The value goes on past the end of its lines.");
            return false;
        }
        joined += m_lines[m_at].trimmed();
    }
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
    if (bytes.size() % 2 != 0) {
        why = tr("The value's bytes are not whole UTF-16 characters.");
        return false;
    }
    QString decoded = keepingInitialBom(QStringConverter::Utf16LE).decode(bytes);
    // The text ends at its closing zero.
    if (decoded.endsWith(QChar(0)))
        decoded.chop(1);
    value = decoded;
    return true;
}

// Why the value cannot be stored as it is under the key; nothing when it can. A folder's path is
// held to the longest this system opens; names and titles too long are cut, not refused.
std::optional<QString> unstorable(const Known& known, const QString& value)
{
    if (!value.isValidUtf16())
        return tr("The value holds half of a UTF-16 surrogate pair, which stands for no character.");
    if (known.kind != Known::Kind::LocationPath)
        return std::nullopt;
    // PATH_MAX counts the closing zero.
    const qsizetype bytes = QFile::encodeName(value).size();
    if (bytes < PATH_MAX)
        return std::nullopt;
    return tr("The folder's path takes %1 bytes; this system opens paths of at most %2.").arg(bytes).arg(PATH_MAX - 1);
}

// Sets what the file's check line, if it has one, finds of the values it holds; false, with the
// reading refused, when the file holds fewer values than the line says it was written with.
bool checked(const std::optional<BackupExport::Check>& line, const QList<StoredValue>& found, Backup& backup,
             Reading& refused)
{
    if (!line) {
        backup.checked = Backup::Checked::Unchecked;
        return true;
    }
    if (found.size() < line->count) {
        refused = {std::nullopt,
                   tr("This backup is incomplete: it holds %1 of the %2 values it was written with.")
                       .arg(found.size())
                       .arg(line->count),
                   0, true};
        return false;
    }
    if (BackupExport::check(found) == *line) {
        backup.checked = Backup::Checked::Whole;
        return true;
    }
    backup.checked = Backup::Checked::Differs;
    for (const StoredValue& value : found) {
        if (std::binary_search(line->tags.cbegin(), line->tags.cend(), BackupExport::tag(value)))
            continue;
        if (++backup.differing <= kNamesShown)
            backup.differingNames.append(value.section + QLatin1Char('\\') + value.key);
    }
    return true;
}

Reading Parser::run(const QByteArray& bytes)
{
    const Text decoded = decodedText(bytes);
    if (!decoded.error.isEmpty())
        return refuse(decoded.error, 0);
    const QString& text = decoded.text;
    const bool wide = decoded.wide;
    m_lines = text.split(u'\n');
    for (QString& line : m_lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    const QString header = wide ? BackupExport::kHeaderLine : QStringLiteral("REGEDIT4");
    if (m_lines.first() != header)
        return refuse(tr("It is not a registry export: its first line is not \"%1\".").arg(header), 1);
    if (decoded.undefinedByte)
        return refuse(tr("It is not UTF-8, so it is read as Windows-1252, where the byte 0x%1 stands for no character.")
                          .arg(QString::number(decoded.undefinedByte->byte, 16).toUpper()),
                      decoded.undefinedByte->line);
    // Every export ends with a blank line after its last value.
    if (m_lines.size() < 3 || !m_lines.last().isEmpty() || !m_lines[m_lines.size() - 2].isEmpty())
        return refuse(tr("It ends without the blank line that closes an export: it was cut short."),
                      static_cast<int>(m_lines.size()));

    Backup backup;
    const QString root = Layout::registryKey();
    std::optional<QString> section; // the section of the key being read; nothing outside the program's
    bool inKey = false;
    int values = 0;
    // The lines of the program's keys, and of the values in the key being read, by their folded
    // names: a registry holds each once, and of two the file cannot say which is meant.
    QHash<QString, int> keyLines;
    std::optional<QHash<QString, int>> valueLines; // nothing outside the program's key
    // The check line and the values it checks: every one in a section of the program's, as the
    // file has it (a value of another type by the text of its data).
    std::optional<BackupExport::Check> checkLine;
    int checkLineNumber = 0;
    QList<StoredValue> checkedValues;
    for (m_at = 1; m_at < m_lines.size(); ++m_at) {
        const QString line = m_lines[m_at];
        const int lineNumber = static_cast<int>(m_at) + 1;
        if (line.startsWith(BackupExport::kCheckPrefix)) {
            if (checkLine)
                return refuse(tr("The line that checks the backup was given before, on line %1.").arg(checkLineNumber),
                              lineNumber);
            checkLine = BackupExport::parseCheckLine(line);
            if (!checkLine)
                return refuse(tr("The line that checks the backup is damaged."), lineNumber);
            checkLineNumber = lineNumber;
            continue;
        }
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
            valueLines.reset();
            const bool below = key.startsWith(root + QLatin1Char('\\'), Qt::CaseInsensitive);
            if (!below && key.compare(root, Qt::CaseInsensitive) != 0)
                continue;
            if (const int earlier = keyLines.value(key.toCaseFolded()); earlier > 0)
                return refuse(tr("This key was given before, on line %1.").arg(earlier), lineNumber);
            keyLines.insert(key.toCaseFolded(), lineNumber);
            valueLines.emplace();
            if (below) {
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
        if (line.startsWith(u'@')) {
            pos = 1;
        } else if (line.startsWith(u'"')) {
            const std::optional<QString> quotedName = quoted(line, pos, why);
            if (!quotedName)
                return refuse(why, lineNumber);
            name = *quotedName;
        } else {
            return refuse(tr("The line is neither a key nor a value."), lineNumber);
        }
        if (line.mid(pos, 1) != QLatin1String("="))
            return refuse(tr("A value's name is not followed by \"=\"."), lineNumber);
        if (valueLines) {
            // The default value, "@", has no name.
            const QString id = line.startsWith(u'@') ? QString() : QLatin1Char('"') + name.toCaseFolded();
            if (const int earlier = valueLines->value(id); earlier > 0)
                return refuse(tr("This value was given before in the same key, on line %1.").arg(earlier), lineNumber);
            valueLines->insert(id, lineNumber);
        }
        std::optional<QString> value;
        if (!data(line.sliced(pos + 1), value, why))
            return refuse(why, lineNumber);
        if (++values > kMaxValues)
            return refuse(tr("It holds more than %1 values.").arg(kMaxValues), lineNumber);
        if (section)
            checkedValues.append({*section, name, value ? *value : line.sliced(pos + 1)});
        const auto known =
            section && !name.isEmpty() && value ? layoutKeys().find(folded(*section, name)) : layoutKeys().cend();
        if (known == layoutKeys().cend()) {
            ++backup.leftOut;
            continue;
        }
        if (const std::optional<QString> unfit = unstorable(*known, *value))
            return refuse(*unfit, lineNumber);
        QString kept = *value;
        if (const std::optional<QString> cut = NameLengths::cut(known->setting.section, known->setting.key, kept)) {
            backup.cut.append({known->setting.section, known->setting.key, static_cast<int>(kept.size()),
                               static_cast<int>(cut->size())});
            kept = *cut;
        }
        backup.values.append({known->setting.section, known->setting.key, kept});
    }
    Reading refused;
    if (!checked(checkLine, checkedValues, backup, refused))
        return refused;
    return {backup, QString(), 0};
}

} // namespace

Reading read(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, file.errorString(), 0};
    if (file.size() > kMaxFileSize)
        return {std::nullopt, tr("It is larger than 64 MiB, more than any backup of Orvanta."), 0};
    // One byte past the limit tells a file that grew since it was measured.
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (bytes.size() > kMaxFileSize)
        return {std::nullopt, tr("It is larger than 64 MiB, more than any backup of Orvanta."), 0};
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, file.errorString(), 0};
    Reading reading = parse(bytes);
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

bool isLocationPath(const StoredValue& value)
{
    const auto known = layoutKeys().constFind(folded(value.section, value.key));
    return known != layoutKeys().cend() && known->kind == Known::Kind::LocationPath && !value.value.isEmpty();
}

} // namespace

QStringList folders(const QList<StoredValue>& values)
{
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
        const QString user = value.value.sliced(homes.size() + 1).section(u'/', 0, 0);
        if (!user.isEmpty())
            ++byHome[homes + QLatin1Char('/') + user];
    }
    if (missing * 2 <= total)
        return QString();
    QString best;
    for (auto it = byHome.cbegin(); it != byHome.cend(); ++it) {
        if (best.isEmpty() || it.value() > byHome.value(best))
            best = it.key();
    }
    if (best.isEmpty() || best == home || byHome.value(best) * 2 <= missing)
        return QString();
    return best;
}

QList<StoredValue> movedHome(QList<StoredValue> values, const QString& from, const QString& to)
{
    for (StoredValue& value : values) {
        if (isLocationPath(value) && FolderPath::isUnder(value.value, from))
            value.value = to + value.value.sliced(from.size());
    }
    return values;
}

std::optional<QString> replaceCabinets(SettingsStore& store, const QList<StoredValue>& values)
{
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
