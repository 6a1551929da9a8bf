// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/TextRules.h"

#include "store/Layout.h"

#include <QTextBoundaryFinder>

namespace TextRules {

bool isAllSpaces(const QString& text)
{
    for (const QChar ch : text) {
        if (ch != QLatin1Char(' '))
            return false;
    }
    return true;
}

bool isLengthInRange(const QString& text, int minimum, int maximum)
{
    return text.size() >= minimum && text.size() <= maximum;
}

QString firstCharacters(const QString& text, int count)
{
    // Text no longer than count is returned whole, without building a boundary finder.
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // When count falls inside a grapheme, the cut steps back to that grapheme's start. For
    // example, with count 24 and a letter at unit 23 whose accent is at unit 24, the result keeps
    // 23 units, not 25.
    finder.setPosition(count);
    if (!finder.isAtBoundary())
        finder.toPreviousBoundary();
    // A negative position is taken as zero, which gives the empty text.
    return text.left(finder.position() < 0 ? 0 : finder.position());
}

QString cutCabinetName(const QString& entry)
{
    return firstCharacters(entry, kCabinetNameLength);
}

bool isValidCabinetName(const QString& cut)
{
    // This is checked on the text after cutting, so three blanks followed by one letter is valid.
    return cut.size() >= 3 && !isAllSpaces(cut);
}

QString cutShelfName(const QString& entry)
{
    return firstCharacters(entry, kShelfNameLength);
}

bool isValidShelfName(const QString& cut)
{
    return !isAllSpaces(cut);
}

bool isValidRenamedTitle(const QString& entry)
{
    return isLengthInRange(entry, 3, kTitleLength) && !isAllSpaces(entry);
}

bool isNamedShelf(const QString& name)
{
    // The placeholder is compared exactly, with case counted.
    return name != Layout::kPlaceholder && !isAllSpaces(name);
}

} // namespace TextRules
