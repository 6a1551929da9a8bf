// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/StoreValues.h"

#include <algorithm>

namespace {

// Only ASCII 'A' to 'Z' are lowered, by adding the distance from 'A' to 'a': 'Q' (0x51) becomes
// 'q' (0x71). Every other UTF-16 unit, such as 'É', passes as it is.
char16_t folded(QChar c)
{
    const char16_t unit = c.unicode();
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
}

bool sameFolded(const QString& a, const QString& b)
{
    // Sizes are compared first because this std::equal reads as many units of b as a holds.
    return a.size() == b.size() &&
           std::equal(a.cbegin(), a.cend(), b.cbegin(), [](QChar x, QChar y) { return folded(x) == folded(y); });
}

// FNV-1a over the folded UTF-16 units.
size_t foldedHash(const QString& text, size_t hash)
{
    for (const QChar c : text)
        hash = (hash ^ folded(c)) * 0x100000001b3ULL;
    return hash;
}

} // namespace

bool StoreValues::Name::operator==(const Name& other) const
{
    return sameFolded(section, other.section) && sameFolded(key, other.key);
}

// This hash folds the same way operator== does, so names that differ only in ASCII case hash
// alike.
size_t qHash(const StoreValues::Name& name, size_t seed) noexcept
{
    // The section's end is marked, so that "ab" + "c" and "a" + "bc" differ.
    return foldedHash(name.key, (foldedHash(name.section, seed ^ 0xcbf29ce484222325ULL) ^ 0x1F) * 0x100000001b3ULL);
}

std::optional<QString> StoreValues::value(const QString& section, const QString& key) const
{
    const auto found = m_values.constFind(Name{section, key});
    if (found == m_values.cend())
        return std::nullopt;
    return *found;
}

void StoreValues::insert(const QString& section, const QString& key, const QString& value)
{
    // A name already present under any ASCII casing has its value replaced.
    m_values.insert(Name{section, key}, value);
}
