#include "shared/TextTests.h"

bool IsAllSpaces(const QString& text)
{
    for (const QChar ch : text) {
        if (ch != QLatin1Char(' '))
            return false;
    }
    return true;
}

bool IsLengthInRange(const QString& text, int minimum, int maximum)
{
    return text.size() >= minimum && text.size() <= maximum;
}
