#include "store/StoreKeys.h"

namespace StoreKeys {

QString cabinetNameKey(int c)
{
    return QStringLiteral("Cabinet%1Name").arg(c + 1);
}

QString cabinetSection(int c)
{
    return QStringLiteral("Cabinet%1").arg(c);
}

QString shelvesSection(int c)
{
    return QStringLiteral("Cabinet%1Shelves").arg(c);
}

QString shelfNameKey(int s)
{
    return QStringLiteral("Shelf%1Name").arg(s);
}

QString locationsSection(int c, int s)
{
    return QStringLiteral("Cabinet%1Shelf%2Locations").arg(c).arg(s);
}

QString locationTitleKey(int c, int s, int l)
{
    return QStringLiteral("Cabinet%1Shelf%2Location%3Title").arg(c).arg(s).arg(l);
}

QString locationPathKey(int c, int s, int l)
{
    return QStringLiteral("Cabinet%1Shelf%2Location%3Path").arg(c).arg(s).arg(l);
}

} // namespace StoreKeys
