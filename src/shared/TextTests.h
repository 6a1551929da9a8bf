#pragma once

#include <QString>

// True when the text has no character other than the blank " "; the empty text counts.
bool IsAllSpaces(const QString& text);
// True when minimum <= length <= maximum.
bool IsLengthInRange(const QString& text, int minimum, int maximum);
