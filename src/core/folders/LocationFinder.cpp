// SPDX-License-Identifier: GPL-3.0-or-later
#include "folders/LocationFinder.h"

#include "store/CabinetModel.h"
#include "store/Layout.h"
#include "store/SettingsStore.h"
#include "store/StoreValues.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace {

// Ranks, best first; find() keeps one list per rank from kTitleStarts to kPathHolds, so these must
// stay 0 to 3 in this order with kPathHolds the largest, and kNoMatch outside that range.
constexpr int kNoMatch = -1;
constexpr int kTitleStarts = 0;
constexpr int kTitleWordStarts = 1;
constexpr int kTitleHolds = 2;
constexpr int kPathHolds = 3;

// Marks of every kind; folded() removes them after decomposition, so an accented letter compares
// as its base letter.
bool isMark(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// Whether the title's words from the given one on start with the query's words, in order.
bool wordsStartAt(const QStringList& titleWords, qsizetype first, const QStringList& words)
{
    // Query words that would run past the title's last word cannot all match.
    if (first + words.size() > titleWords.size())
        return false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (!titleWords[first + i].startsWith(words[i]))
            return false;
    }
    return true;
}

} // namespace

// Compatibility decomposition splits accented letters into a base letter and marks, and ligatures
// such as "ﬁ" into "f" and "i"; with the marks dropped, case folding makes "Été" and "ete" equal.
QString LocationFinder::folded(const QString& text)
{
    QString decomposed = text.normalized(QString::NormalizationForm_KD);
    decomposed.removeIf(isMark);
    return decomposed.toCaseFolded();
}

// The names section, then for each cabinet its shelves section followed by its shelves' location
// sections, shelf 1 first.
QStringList LocationFinder::sections()
{
    QStringList sections{Layout::cabinetNamesSection()};
    for (int c = 0; c < CabinetSnapshot::kCabinets; ++c) {
        sections += Layout::shelvesSection(c);
        for (int s = 1; s <= CabinetSnapshot::kShelves; ++s)
            sections += Layout::locationsSection(c, s);
    }
    return sections;
}

LocationFinder LocationFinder::read(const SettingsStore& store)
{
    return LocationFinder(store.readSections(sections()));
}

LocationFinder::LocationFinder(const StoreValues& values)
{
    // Runs of anything but letters and digits split a title, so the folded "tax-q1 files" gives
    // tax, q1 and files.
    static const QRegularExpression notWordCharacters(QStringLiteral("[^\\p{L}\\p{N}]+"));
    for (int c = 0; c < CabinetSnapshot::kCabinets; ++c) {
        const QString cabinetEntry = CabinetSnapshot::entryFor(c, values.read(Layout::cabinetName(c)));
        for (int s = 1; s <= CabinetSnapshot::kShelves; ++s) {
            const Setting shelfName = Layout::shelfName(c, s);
            // A shelf with no stored name shows the placeholder.
            const QString shelfLabel = values.value(shelfName.section, shelfName.key).value_or(Layout::kPlaceholder);
            for (int l = 1; l <= CabinetSnapshot::kLocations; ++l) {
                QString title = values.read(Layout::locationTitle(c, s, l));
                // The placeholder is what an unset title shows, never a title of the user's.
                if (title == Layout::kPlaceholder)
                    title.clear();
                const QString path = values.read(Layout::locationPath(c, s, l));
                // A location with neither a title nor a path holds nothing to find; a title of
                // blanks alone counts as none.
                if (title.trimmed().isEmpty() && path.isEmpty())
                    continue;
                Entry entry{
                    FoundLocation{c, s, l, cabinetEntry, shelfLabel, title, path}, folded(title), {}, folded(path)};
                // The words come from the folded title, so they compare directly with the folded
                // query words.
                entry.titleWords = entry.title.split(notWordCharacters, Qt::SkipEmptyParts);
                // Entries stay in cabinet, shelf and location order, which find() keeps for ties.
                m_entries.append(std::move(entry));
            }
        }
    }
}

int LocationFinder::rank(const Entry& entry, const QStringList& words)
{
    // Every word must occur in the folded title or path; a word found only in the path puts the
    // entry at kPathHolds, and one found in neither rules it out at once.
    bool inTitle = true;
    for (const QString& word : words) {
        if (entry.title.contains(word))
            continue;
        if (!entry.path.contains(word))
            return kNoMatch;
        inTitle = false;
    }
    if (!inTitle)
        return kPathHolds;
    // The words as typed, punctuation included, or word by word as the starts of the title's words.
    const QString phrase = words.join(QLatin1Char(' '));
    // Query "tax ret" against title "tax returns" is a prefix as typed; against "tax-returns" it
    // is not, but tax and ret start the title words tax and returns, so both rank first.
    if (entry.title.startsWith(phrase) ||
        (entry.title.startsWith(words.first()) && wordsStartAt(entry.titleWords, 0, words)))
        return kTitleStarts;
    // Occurrences of the whole phrase after the title's first character count when the character
    // before is neither letter nor digit, as with "ret" in "tax-returns"; one at 0 was already
    // taken above.
    for (qsizetype at = entry.title.indexOf(phrase); at > 0; at = entry.title.indexOf(phrase, at + 1)) {
        if (!entry.title[at - 1].isLetterOrNumber())
            return kTitleWordStarts;
    }
    // Otherwise the words may start consecutive title words anywhere, as "ret q" does in "tax
    // returns q1".
    for (qsizetype first = 0; first < entry.titleWords.size(); ++first) {
        if (wordsStartAt(entry.titleWords, first, words))
            return kTitleWordStarts;
    }
    // All words are in the title, but at least one only inside a word.
    return kTitleHolds;
}

QList<FoundLocation> LocationFinder::find(const QString& query) const
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Folded as titles and paths are, so the contains() checks in rank() ignore case and accents.
    const QStringList words = folded(query).split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    // Appending in entry order and joining the lists from best rank to worst sorts by rank while
    // ties keep cabinet, shelf and location order.
    std::array<QList<FoundLocation>, kPathHolds + 1> byRank;
    for (const Entry& entry : m_entries) {
        const int r = rank(entry, words);
        if (r != kNoMatch)
            byRank[static_cast<std::size_t>(r)].append(entry.found);
    }
    QList<FoundLocation> found;
    for (const QList<FoundLocation>& matches : byRank)
        found += matches;
    return found;
}
