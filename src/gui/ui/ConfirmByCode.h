// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class Dialogs;
class QRandomGenerator;

// The typed confirmation of a destructive action.
namespace ConfirmByCode {

// A fresh confirmation number: three characters, each a digit from "1" to "9". Drawn from the
// system's generator unless another is given.
QString makeNumber();
QString makeNumber(QRandomGenerator& generator);

// Shows a fresh confirmation number in an input box, between promptBefore and promptAfter, and
// tells whether the user typed it back exactly (no trimming). Shows nothing else.
bool confirmByNumber(Dialogs& dialogs, const QString& title, const QString& promptBefore, const QString& promptAfter);

// The confirmation of an action; an empty title reads "Orvanta 1.0".
bool confirm(Dialogs& dialogs, const QString& title);

} // namespace ConfirmByCode
