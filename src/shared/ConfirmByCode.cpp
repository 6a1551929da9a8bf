#include "shared/ConfirmByCode.h"

#include "ui/Dialogs.h"

QString MakeConfirmationNumber(std::mt19937& engine)
{
    std::uniform_int_distribution<int> digit(1, 9);
    QString number;
    for (int i = 0; i < 3; ++i)
        number.append(QChar(u'0' + digit(engine)));
    return number;
}

QString MakeConfirmationNumber()
{
    // Seeded once per run: a number must not be guessable from the clock.
    static std::mt19937 engine{std::random_device{}()};
    return MakeConfirmationNumber(engine);
}

bool ConfirmByNumber(Dialogs& dialogs, const QString& title, const QString& promptBefore, const QString& promptAfter)
{
    const QString number = MakeConfirmationNumber();
    return dialogs.input(promptBefore + number + promptAfter, title) == number;
}

bool ConfirmByCode(Dialogs& dialogs, const QString& title)
{
    return ConfirmByNumber(dialogs, title.isEmpty() ? QStringLiteral("Orvanta 1.0") : title,
                           QStringLiteral("Please enter "),
                           QStringLiteral(" in the cell below to confirm this action:"));
}
