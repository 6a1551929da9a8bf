#pragma once

#include <QString>

// Section and key names of the stored data. c is the cabinet index (0..2), s the shelf
// number (1..16), l the folder-location number (1..16); all written in plain decimal.
namespace StoreKeys {

inline const QString kStartup = QStringLiteral("Startup");
inline const QString kCabinetSettings = QStringLiteral("CabinetSettings");
inline const QString kCabinetNames = QStringLiteral("CabinetNames");
inline const QString kPlaceholder = QStringLiteral("...");

// "CabinetNames" / "Cabinet1Name" is the name of cabinet index 0.
QString cabinetNameKey(int c);
// "Cabinet" + c: holds only "Temp".
QString cabinetSection(int c);
// "Cabinet" + c + "Shelves" / "Shelf" + s + "Name"
QString shelvesSection(int c);
QString shelfNameKey(int s);
// "Cabinet" + c + "Shelf" + s + "Locations" / "Cabinet" + c + "Shelf" + s + "Location" + l + "Title" (or "Path")
QString locationsSection(int c, int s);
QString locationTitleKey(int c, int s, int l);
QString locationPathKey(int c, int s, int l);

} // namespace StoreKeys
