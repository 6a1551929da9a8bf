// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/StoreValues.h"

namespace {

// Sections and keys are compared without regard to case.
QString valueKey(const QString& section, const QString& key)
{
    return section.toLower() + QChar(0x1F) + key.toLower();
}

} // namespace

std::optional<QString> StoreValues::value(const QString& section, const QString& key) const
{
    const auto found = m_values.constFind(valueKey(section, key));
    if (found == m_values.cend())
        return std::nullopt;
    return *found;
}

void StoreValues::insert(const QString& section, const QString& key, const QString& value)
{
    m_values.insert(valueKey(section, key), value);
}
