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

QString FirstCharacters(const QString& text, int count)
{
    if (text.size() <= count)
        return text;
    int cut = count;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
        --cut;
    return text.left(cut);
}
