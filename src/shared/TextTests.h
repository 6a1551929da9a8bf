#pragma once

#include <QString>

// True when the text has no character other than the blank " "; the empty text counts.
bool IsAllSpaces(const QString& text);
// True when minimum <= length <= maximum.
bool IsLengthInRange(const QString& text, int minimum, int maximum);

// The first count characters of the text, never ending in half of a character outside the Basic
// Multilingual Plane (which would be lost on the way to the store).
QString FirstCharacters(const QString& text, int count);
