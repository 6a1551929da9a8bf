// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Every value the program keeps: its section, its key, the form a stored text must have, and what a
// missing or malformed value reads as. Nothing else in the program spells a section or a key.
//
// c is the cabinet index (0..2), s the shelf number (1..16), l the folder-location number (1..16),
// all written in plain decimal.
struct Setting {
    enum class Format {
        Text,       // any text
        Number,     // a decimal number within [minimum, maximum]
        WholeNumber // a whole number within [minimum, maximum]
    };

    QString section;
    QString key;
    Format format = Format::Text;
    double minimum = 0;
    double maximum = 0;
    // What a missing value, or one outside its form, reads as.
    QString defaultText;

    // The stored text as the program reads it: the default when missing or outside its form.
    QString reading(const std::optional<QString>& stored) const;
    // A number or whole number as the program reads it; nothing when missing, outside its form and
    // without a default.
    std::optional<double> number(const std::optional<QString>& stored) const;
};

namespace Layout {

// How many cabinets there are, shelves in each, and folder-locations on each shelf.
constexpr int kCabinets = 3;
constexpr int kShelves = 16;
constexpr int kLocations = 16;

// The key the backup files its sections under, as the registry editor's export format names one.
QString registryKey();

// The name and value of a setting that is not set.
inline const QString kPlaceholder = QStringLiteral("...");

// "Startup"
Setting authorizedUserId();
Setting signature();
inline const QString kSignatureValue = QStringLiteral("SettingsSaved");
// Left and top edge of the main window in twips; missing means centred, which only the window knows.
Setting winPosX();
Setting winPosY();
Setting promptBackupOnExit();
Setting saveWinPosOnExit();
Setting backupPath();
Setting defaultLocation();

// "EarlierSettingsImport" / "Pending": the path of a settings file of the earlier form whose
// values were taken over and whose erasing has not been seen to finish; there only until it has.
Setting earlierSettingsPending();

// "CabinetSettings" / "DefaultCabinet": missing reads as empty.
Setting defaultCabinet();

// "CabinetNames" / "Cabinet" + (c + 1) + "Name"
Setting cabinetName(int c);
// "Cabinet" + c / "Temp": holds nothing, makes the section exist.
Setting cabinetTemp(int c);
// "Cabinet" + c + "Shelves" / "Shelf" + s + "Name", and its "Temp"
Setting shelfName(int c, int s);
Setting shelvesTemp(int c);
// "Cabinet" + c + "Shelf" + s + "Locations" / "Cabinet" + c + "Shelf" + s + "Location" + l + "Title" (or "Path"),
// and its "Temp"
Setting locationTitle(int c, int s, int l);
Setting locationPath(int c, int s, int l);
Setting locationsTemp(int c, int s);

// Sections read or deleted as a whole.
QString startupSection();
QString cabinetSettingsSection();
QString cabinetNamesSection();
QString cabinetSection(int c);
QString shelvesSection(int c);
QString locationsSection(int c, int s);
// The sections of the cabinets: their settings, names, shelves and folder-locations. A restore
// replaces them and an undo puts them back; the start-up section stays the machine's own.
const QStringList& cabinetSections();
bool isCabinetSection(const QString& section);

} // namespace Layout
