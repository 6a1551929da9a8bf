// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class SettingsStore;
class StoreValues;

// One folder-location that holds something, with what is shown of it.
struct FoundLocation {
    int cabinet = 0;  // 0..2
    int shelf = 1;    // 1..16
    int location = 1; // 1..16
    QString cabinetEntry;
    QString shelfLabel;
    QString title; // empty when none is stored
    QString path;
    bool operator==(const FoundLocation&) const = default;
};

// Finds folder-locations of all three cabinets by words of their titles and paths, without regard
// to case or accents. Built from one read of the store; finding reads nothing more.
class LocationFinder {
public:
    LocationFinder() = default;
    // values must hold the sections that sections() names.
    explicit LocationFinder(const StoreValues& values);
    // Every section a finder is made from.
    static QStringList sections();
    // All three cabinets in one pass.
    static LocationFinder read(const SettingsStore& store);

    // Folder-locations where every word of the query occurs in the title or the path. Best first:
    // the title starts with the words, then a word of the title does, then the title holds them,
    // then only the path does; ties in the order of cabinet, shelf and folder-location. An empty
    // query finds nothing.
    QList<FoundLocation> find(const QString& query) const;

    // Text as it is compared: decomposed, without combining marks, case-folded.
    static QString folded(const QString& text);

    int size() const { return static_cast<int>(m_entries.size()); }

private:
    struct Entry {
        FoundLocation found;
        QString title;          // folded
        QStringList titleWords; // folded, split at everything but letters and digits
        QString path;           // folded
    };
    static int rank(const Entry& entry, const QStringList& words);

    QList<Entry> m_entries;
};
