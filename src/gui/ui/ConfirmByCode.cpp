// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ConfirmByCode.h"

#include "ui/Dialogs.h"

#include <QRandomGenerator>

namespace ConfirmByCode {

// Each of the three draws from bounded(1, 10) lies in 1 to 9, so no character is ever "0"; draws
// of 4, 7 and 2 give "472".
QString makeNumber(QRandomGenerator& generator)
{
    QString number;
    for (int i = 0; i < 3; ++i)
        number.append(QChar(u'0' + generator.bounded(1, 10)));
    return number;
}

QString makeNumber()
{
    // Not guessable from the clock.
    return makeNumber(*QRandomGenerator::system());
}

bool confirmByNumber(Dialogs& dialogs, const QString& title, const QString& promptBefore, const QString& promptAfter)
{
    const QString number = makeNumber();
    // The answer must match exactly. A cancelled box gives the empty text, which never equals a
    // three-character number, so cancelling never confirms.
    return dialogs.input(promptBefore + number + promptAfter, title) == number;
}

bool confirm(Dialogs& dialogs, const QString& title)
{
    // Both prompts surround the number, so the user reads, for example, "Please enter 472 in the
    // cell below…".
    return confirmByNumber(dialogs, title.isEmpty() ? QStringLiteral("Orvanta 1.0") : title,
                           QStringLiteral("Please enter "),
                           QStringLiteral(" in the cell below to confirm this action:"));
}

} // namespace ConfirmByCode
