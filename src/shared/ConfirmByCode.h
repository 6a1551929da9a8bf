#pragma once

#include <QString>

#include <random>

class Dialogs;

// A fresh confirmation number: three characters, each a digit from "1" to "9".
QString MakeConfirmationNumber();
// The same, drawn from the given engine.
QString MakeConfirmationNumber(std::mt19937& engine);

// Shows a fresh confirmation number in an input box, between promptBefore and promptAfter, and
// tells whether the user typed it back exactly (no trimming). Shows nothing else.
bool ConfirmByNumber(Dialogs& dialogs, const QString& title, const QString& promptBefore, const QString& promptAfter);

// The confirmation of an action; an empty title reads "Orvanta 1.0".
bool ConfirmByCode(Dialogs& dialogs, const QString& title);
