// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/NameLengths.h"

#include "store/Layout.h"
#include "store/TextRules.h"

#include <QHash>

#include <algorithm>

namespace NameLengths {

namespace {

// Lower-cases both halves and joins them with a newline, so different section and key pairs keep
// different keys. For example, ("CabinetNames", "Cabinet1Name") becomes
// "cabinetnames\ncabinet1name".
QString folded(const QString& section, const QString& key)
{
    return section.toLower() + QLatin1Char('\n') + key.toLower();
}

const QHash<QString, int>& limits()
{
    // Built once: 3 cabinet names, 48 shelf names and 768 location titles, 819 entries in all;
    // location paths have no limit.
    static const QHash<QString, int> all = [] {
        QHash<QString, int> made;
        const auto add = [&made](const Setting& setting, int most) {
            made.insert(folded(setting.section, setting.key), most);
        };
        for (int c = 0; c < Layout::kCabinets; ++c) {
            add(Layout::cabinetName(c), TextRules::kCabinetNameLength);
            for (int s = 1; s <= Layout::kShelves; ++s) {
                add(Layout::shelfName(c, s), TextRules::kShelfNameLength);
                for (int l = 1; l <= Layout::kLocations; ++l)
                    add(Layout::locationTitle(c, s, l), TextRules::kTitleLength);
            }
        }
        return made;
    }();
    return all;
}

bool isAscii(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

std::optional<int> limit(const QString& section, const QString& key)
{
    // Only ASCII letters are found without regard to case, and every name of the layout is ASCII.
    if (!isAscii(section) || !isAscii(key))
        return std::nullopt;
    const auto found = limits().constFind(folded(section, key));
    if (found == limits().cend())
        return std::nullopt;
    return *found;
}

// Length is counted in UTF-16 units. A value at or under its limit gives nothing, so the caller
// keeps it as it is; a longer one is passed to TextRules::firstCharacters with the limit.
std::optional<QString> cut(const QString& section, const QString& key, const QString& value)
{
    const std::optional<int> most = limit(section, key);
    if (!most || value.size() <= *most)
        return std::nullopt;
    return TextRules::firstCharacters(value, *most);
}

} // namespace NameLengths
