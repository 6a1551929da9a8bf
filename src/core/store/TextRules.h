// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The rules names and titles are held to. Lengths count characters as the text holds them (UTF-16
// code units); no entry is ever trimmed.
namespace TextRules {

// True when the text has no character other than the blank " "; the empty text counts.
bool isAllSpaces(const QString& text);
// True when minimum <= length <= maximum.
bool isLengthInRange(const QString& text, int minimum, int maximum);
// At most the first count characters of the text, never ending inside a character as the user sees
// it (a letter with its accents, an emoji with its modifiers).
QString firstCharacters(const QString& text, int count);

// A cabinet name: cut to 24 characters, then at least 3 and not blanks only.
constexpr int kCabinetNameLength = 24;
QString cutCabinetName(const QString& entry);
bool isValidCabinetName(const QString& cut);
// A shelf name: cut to 32 characters, then not empty and not blanks only.
constexpr int kShelfNameLength = 32;
QString cutShelfName(const QString& entry);
bool isValidShelfName(const QString& cut);
// A folder-location title renamed: 3 to 32 characters, not blanks only, never cut.
constexpr int kTitleLength = 32;
bool isValidRenamedTitle(const QString& entry);
// A shelf counts as named unless its name is missing, empty, the placeholder or blanks only.
bool isNamedShelf(const QString& name);

} // namespace TextRules
