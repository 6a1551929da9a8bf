// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Layout.h"
#include "store/SettingsStore.h"

#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <utility>

// One cabinet as it is stored, as the main window shows it: the three cabinet names, the cabinet's
// shelf names, and the titles and paths of one of its shelves, read together in one pass.
class CabinetSnapshot {
public:
    static constexpr int kCabinets = Layout::kCabinets;
    static constexpr int kShelves = Layout::kShelves;
    static constexpr int kLocations = Layout::kLocations;

    CabinetSnapshot() = default;
    // values must hold the keys that keys() names, of the sections that sections() names.
    CabinetSnapshot(int cabinet, int shelf, const StoreValues& values);
    // The sections a snapshot of the cabinet and shelf is made from, and the keys of them it reads.
    static QStringList sections(int cabinet, int shelf);
    static QStringList keys(int cabinet, int shelf);

    int cabinet() const { return m_cabinet; }
    int shelf() const { return m_shelf; }
    // The name of cabinet c (0..2); empty when none is stored.
    QString cabinetName(int c) const;
    // The selector's entry for cabinet c: "Cabinet1: " + the name.
    QString cabinetEntry(int c) const;
    // The same for any cabinet c (0..2) and its stored name, wherever cabinets are listed.
    static QString entryFor(int c, const QString& name);
    // Shelf s's stored name; empty when none is stored.
    QString shelfName(int s) const;
    // What the shelf column shows: the stored name, or the placeholder when none is stored.
    QString shelfLabel(int s) const;
    // Folder-location l of the snapshot's shelf: its stored title (empty when none), what the panel
    // shows (the placeholder when none), and its path (empty when none).
    QString title(int l) const;
    QString titleLabel(int l) const;
    QString path(int l) const;

private:
    // Where shelf or folder-location number n (from 1) stands in its array.
    static std::size_t index(int n) { return static_cast<std::size_t>(n - 1); }

    int m_cabinet = 0;
    int m_shelf = 1;
    std::array<QString, kCabinets> m_cabinetNames;
    std::array<std::optional<QString>, kShelves> m_shelfNames;
    std::array<std::optional<QString>, kLocations> m_titles;
    std::array<QString, kLocations> m_paths;
};

// One folder-location that holds a folder, with the names it is found under.
struct StoredLocation {
    int cabinet = 0; // 0..2
    int shelf = 1;
    int location = 1;
    QString cabinetEntry; // "Cabinet1: " + the name
    QString shelfName;    // as stored; empty when none is stored
    QString title;        // as stored; empty when none is stored
    QString path;
};

// Where one folder-location lies: its cabinet (0..2), shelf and number.
struct LocationSlot {
    int cabinet = 0;
    int shelf = 1;
    int location = 1;
    bool operator==(const LocationSlot&) const = default;
};

// The cabinets, shelves and folder-locations over the store. Every change is one transaction,
// the change marker included: all of it reaches the disk, or none of it.
class CabinetModel {
public:
    explicit CabinetModel(SettingsStore& store) : m_store(store) {}

    CabinetSnapshot read(int cabinet, int shelf) const;
    // The path of one folder-location, read on its own.
    QString locationPath(int c, int s, int l) const;
    // Every folder-location of the three cabinets with a path, cabinet by cabinet, shelf by shelf,
    // read in one pass.
    QList<StoredLocation> storedLocations() const;

    // Each stores exactly what it is given; the name rules are the caller's.
    bool renameCabinet(int c, const QString& name);
    bool renameShelf(int c, int s, const QString& name);
    bool retitleLocation(int c, int s, int l, const QString& title);
    bool storeLocation(int c, int s, int l, const QString& title, const QString& path);
    // Several folder-locations of one shelf at once, each a title and a path for folder-location l.
    struct NewLocation {
        int location = 1;
        QString title;
        QString path;
    };
    bool storeLocations(int c, int s, const QList<NewLocation>& locations);
    bool saveDefaultCabinet(int c);
    // The folder the folder picker opens at.
    bool saveStartFolder(const QString& folder);

    // Removes the cabinet's shelf names and all its folder-locations; its name stays, and its two
    // sections of its own are left holding only "Temp".
    bool deleteCabinet(int c);
    // Clears a shelf's name and its 16 folder-locations: names and titles become the placeholder,
    // paths empty.
    bool deleteShelf(int c, int s);
    // Clears one folder-location the same way.
    bool removeLocation(int c, int s, int l);

    // The two folder-locations trade titles and paths; an empty one leaves the other empty.
    bool swapLocations(const LocationSlot& a, const LocationSlot& b);
    // The folder-location's title and path go to the other slot, whatever it held; it is cleared.
    bool moveLocation(const LocationSlot& from, const LocationSlot& to);
    // Two shelves of a cabinet trade their names and all their folder-locations.
    bool swapShelves(int c, int a, int b);

private:
    // The values of the two slots' sections; nothing when they could not be read.
    std::optional<StoreValues> readSlots(const LocationSlot& a, const LocationSlot& b) const;
    bool change(std::initializer_list<std::pair<Setting, QString>> values);

    SettingsStore& m_store;
};
