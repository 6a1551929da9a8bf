// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Layout.h"

#include <cmath>
#include <limits>

namespace {

// A window edge further out than any screen's coordinates (32767 pixels) cannot be meant.
constexpr double kEdgeLimit = 32767 * 15.0;
// The bounds of int, as doubles, for numbers kept within what an int holds.
constexpr double kIntMin = std::numeric_limits<int>::min();
constexpr double kIntMax = std::numeric_limits<int>::max();

// Text settings have no range: reading() and number() never parse a Text setting, so its minimum
// and maximum of 0 are never checked.
Setting text(const QString& section, const QString& key, const QString& defaultText = QString())
{
    return Setting{section, key, Setting::Format::Text, 0, 0, defaultText};
}

Setting number(const QString& section, const QString& key, double minimum, double maximum,
               const QString& defaultText = QString())
{
    return Setting{section, key, Setting::Format::Number, minimum, maximum, defaultText};
}

Setting wholeNumber(const QString& section, const QString& key, const QString& defaultText = QString())
{
    return Setting{section, key, Setting::Format::WholeNumber, kIntMin, kIntMax, defaultText};
}

const QString kTemp = QStringLiteral("Temp");

// The names of sections and keys are made afresh for every read of a shelf, so they are built in
// one allocation from their words and numbers.
void append(QString& name, QLatin1String word)
{
    name.append(word);
}

// A non-negative number is written digit by digit from the end of a 12-byte buffer, which is wide
// enough for any int. For example, 16 puts '6' at index 11 and '1' at 10, then appends "16". The
// do-while writes at least one digit, so 0 gives "0". Negatives go through QString::number
// instead.
void append(QString& name, int number)
{
    if (number < 0) {
        name.append(QString::number(number));
        return;
    }
    char digits[12];
    int at = sizeof digits;
    do {
        digits[--at] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    name.append(QLatin1String(digits + at, static_cast<qsizetype>(sizeof digits) - at));
}

// Joins words and numbers by folding over the two overloads above. 40 characters covers the
// longest key: "Cabinet2Shelf16Location16Title" is 30.
template <typename... Parts> QString named(const Parts&... parts)
{
    QString name;
    name.reserve(40);
    (append(name, parts), ...);
    return name;
}

} // namespace

namespace {

// A plain decimal number (no exponent, no hexadecimal) within the setting's range.
std::optional<double> parse(const Setting& setting, const QString& text)
{
    const bool whole = setting.format == Setting::Format::WholeNumber;
    for (const QChar c : text.trimmed()) {
        if (!c.isDigit() && c != u'-' && c != u'+' && (whole || c != u'.'))
            return std::nullopt;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < setting.minimum || value > setting.maximum)
        return std::nullopt;
    if (whole && value != std::floor(value))
        return std::nullopt;
    return value;
}

} // namespace

// A Text setting returns whatever is stored. A numeric one returns the stored text unchanged only
// when it parses, and otherwise returns defaultText; for example, WinPosX stored as "abc" reads as
// empty.
QString Setting::reading(const std::optional<QString>& stored) const
{
    if (!stored || (format != Format::Text && !parse(*this, *stored)))
        return defaultText;
    return *stored;
}

// Falls back to parsing defaultText, and an empty default fails to parse, so it gives nothing. For
// example, PromptBackupOnExit stored as "x" reads as 1, while WinPosX stored as "x" gives nothing.
std::optional<double> Setting::number(const std::optional<QString>& stored) const
{
    if (format == Format::Text)
        return std::nullopt;
    if (stored) {
        if (const std::optional<double> value = parse(*this, *stored))
            return value;
    }
    return parse(*this, defaultText);
}

namespace Layout {

QString registryKey()
{
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Orvanta1_0");
}

QString startupSection()
{
    return QStringLiteral("Startup");
}

QString cabinetSettingsSection()
{
    return QStringLiteral("CabinetSettings");
}

QString cabinetNamesSection()
{
    return QStringLiteral("CabinetNames");
}

// Cabinet sections count from 0 ("Cabinet0"), while cabinetName's key counts from 1
// ("Cabinet1Name" for c = 0).
QString cabinetSection(int c)
{
    return named(QLatin1String("Cabinet"), c);
}

QString shelvesSection(int c)
{
    return named(QLatin1String("Cabinet"), c, QLatin1String("Shelves"));
}

QString locationsSection(int c, int s)
{
    return named(QLatin1String("Cabinet"), c, QLatin1String("Shelf"), s, QLatin1String("Locations"));
}

// Built once, on the first call. It holds 2 + 3 × (1 + 1 + 16) = 56 sections: the settings and
// names sections first, then each cabinet's own section, its shelves section and its 16 locations
// sections.
const QStringList& cabinetSections()
{
    static const QStringList sections = [] {
        QStringList all{cabinetSettingsSection(), cabinetNamesSection()};
        for (int c = 0; c < kCabinets; ++c) {
            all << cabinetSection(c) << shelvesSection(c);
            for (int s = 1; s <= kShelves; ++s)
                all << locationsSection(c, s);
        }
        return all;
    }();
    return sections;
}

// Compared without regard to case, so "cabinet0" counts; each of the 56 names is compared in turn.
bool isCabinetSection(const QString& section)
{
    return cabinetSections().contains(section, Qt::CaseInsensitive);
}

Setting authorizedUserId()
{
    return text(startupSection(), QStringLiteral("AuthorizedUserID"));
}

Setting signature()
{
    return text(startupSection(), QStringLiteral("Signature"));
}

Setting earlierSettingsPending()
{
    return text(QStringLiteral("EarlierSettingsImport"), QStringLiteral("Pending"));
}

// Bounded at kEdgeLimit in either direction, with no default, so a missing value gives nothing
// from number().
Setting winPosX()
{
    return number(startupSection(), QStringLiteral("WinPosX"), -kEdgeLimit, kEdgeLimit);
}

Setting winPosY()
{
    return number(startupSection(), QStringLiteral("WinPosY"), -kEdgeLimit, kEdgeLimit);
}

// Read as a Number over the int range, and defaults to 1 when missing or malformed.
Setting promptBackupOnExit()
{
    return number(startupSection(), QStringLiteral("PromptBackupOnExit"), kIntMin, kIntMax, QStringLiteral("1"));
}

Setting saveWinPosOnExit()
{
    return number(startupSection(), QStringLiteral("SaveWinPosOnExit"), kIntMin, kIntMax, QStringLiteral("0"));
}

Setting backupPath()
{
    return text(startupSection(), QStringLiteral("BackupPath"));
}

Setting defaultLocation()
{
    return text(startupSection(), QStringLiteral("DefaultLocation"));
}

// With an empty default, a missing or malformed value reads as empty, and number() gives nothing.
Setting defaultCabinet()
{
    return wholeNumber(cabinetSettingsSection(), QStringLiteral("DefaultCabinet"));
}

// The key counts from 1 while the section does not; for example, c = 0 gives "CabinetNames" /
// "Cabinet1Name".
Setting cabinetName(int c)
{
    return text(cabinetNamesSection(), named(QLatin1String("Cabinet"), c + 1, QLatin1String("Name")));
}

Setting cabinetTemp(int c)
{
    return text(cabinetSection(c), kTemp);
}

Setting shelfName(int c, int s)
{
    return text(shelvesSection(c), named(QLatin1String("Shelf"), s, QLatin1String("Name")));
}

Setting shelvesTemp(int c)
{
    return text(shelvesSection(c), kTemp);
}

// The key repeats the cabinet and shelf numbers of its section. For example, c = 1, s = 3, l = 2
// gives the section "Cabinet1Shelf3Locations" and the key "Cabinet1Shelf3Location2Title".
Setting locationTitle(int c, int s, int l)
{
    return text(locationsSection(c, s), named(QLatin1String("Cabinet"), c, QLatin1String("Shelf"), s,
                                              QLatin1String("Location"), l, QLatin1String("Title")));
}

Setting locationPath(int c, int s, int l)
{
    return text(locationsSection(c, s), named(QLatin1String("Cabinet"), c, QLatin1String("Shelf"), s,
                                              QLatin1String("Location"), l, QLatin1String("Path")));
}

Setting locationsTemp(int c, int s)
{
    return text(locationsSection(c, s), kTemp);
}

} // namespace Layout
