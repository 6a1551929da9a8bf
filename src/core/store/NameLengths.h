// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// The lengths that cabinet names, shelf names and folder-location titles are held to wherever they
// come from: a value that came in longer, from a backup or a settings file of an earlier form, is
// cut to the length a rename would have kept it to.
namespace NameLengths {

// The longest the value under the key may be; nothing for a key that is no name or title. Sections
// and keys are found as the store finds them.
std::optional<int> limit(const QString& section, const QString& key);
// The value cut to its key's length; nothing when it is within it, or the key has no length.
std::optional<QString> cut(const QString& section, const QString& key, const QString& value);

} // namespace NameLengths
