// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ScriptedDialogs.h"

#include <QRegularExpression>

// How the user answers an input box that asks for a confirmation number.
enum class Reply { None, Number, Cancel, OtherNumber, TrailingBlank, LeadingBlank };

// The number a prompt asks for; empty when it asks for none.
inline QString numberIn(const QString& prompt)
{
    static const QRegularExpression number(QStringLiteral("Please enter ([1-9]{3}) in the cell below"));
    return number.match(prompt).captured(1);
}

// Reads the number in the prompt, as a user would, and answers as told.
inline ScriptedDialogs::PromptReply reply(Reply how)
{
    return [how](const QString& prompt) {
        const QString number = numberIn(prompt);
        switch (how) {
        case Reply::Number:
            return number;
        case Reply::OtherNumber:
            return number.left(2) + (number.endsWith(QLatin1Char('9')) ? QStringLiteral("1") : QStringLiteral("9"));
        case Reply::TrailingBlank:
            return number + QLatin1Char(' ');
        case Reply::LeadingBlank:
            return QLatin1Char(' ') + number;
        case Reply::None:
        case Reply::Cancel:
            break;
        }
        return QString();
    };
}
