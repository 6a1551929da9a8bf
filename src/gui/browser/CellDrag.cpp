// SPDX-License-Identifier: GPL-3.0-or-later
#include "browser/CellDrag.h"

#include <QMimeData>

namespace {

// A format private to the program's cells, so a drop can tell its own cells from folders dragged
// in from outside.
const QString kFormat = QStringLiteral("application/x-orvanta-cell");

} // namespace

QMimeData* CellDrag::toMimeData() const
{
    auto* data = new QMimeData;
    // Four space-separated fields: the kind, then the cabinet, shelf and location numbers, e.g.
    // "shelf 0 2 1".
    const QString text = QStringLiteral("%1 %2 %3 %4")
                             .arg(kind == Kind::Shelf ? QStringLiteral("shelf") : QStringLiteral("location"))
                             .arg(slot.cabinet)
                             .arg(slot.shelf)
                             .arg(slot.location);
    data->setData(kFormat, text.toUtf8());
    return data;
}

// Rejects any other format, any field count but four, and any number out of range. toInt gives 0
// for a non-number, which fails the shelf and location checks. Any first word but "shelf" reads as
// a folder-location.
std::optional<CellDrag> CellDrag::from(const QMimeData& data)
{
    if (!data.hasFormat(kFormat))
        return std::nullopt;
    const QStringList parts = QString::fromUtf8(data.data(kFormat)).split(QLatin1Char(' '));
    if (parts.size() != 4)
        return std::nullopt;
    CellDrag drag;
    drag.kind = parts[0] == QStringLiteral("shelf") ? Kind::Shelf : Kind::Location;
    drag.slot = {parts[1].toInt(), parts[2].toInt(), parts[3].toInt()};
    const bool inRange = drag.slot.cabinet >= 0 && drag.slot.cabinet < CabinetSnapshot::kCabinets &&
                         drag.slot.shelf >= 1 && drag.slot.shelf <= CabinetSnapshot::kShelves &&
                         drag.slot.location >= 1 && drag.slot.location <= CabinetSnapshot::kLocations;
    if (!inRange)
        return std::nullopt;
    return drag;
}

// Checks the format only, without parsing, so from may still refuse the same data.
bool CellDrag::offeredBy(const QMimeData& data)
{
    return data.hasFormat(kFormat);
}
