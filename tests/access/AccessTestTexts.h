// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the access tests share: the code they register and the boxes both gates show.
#include "ScriptedDialogs.h"

#include <QString>

using Box = ScriptedDialogs::Box;
using Answer = Dialogs::Answer;
using Buttons = Dialogs::Buttons;
using Icon = Dialogs::Icon;

inline const QString kCode = QStringLiteral("Secret12");
inline const QString kStartup = QStringLiteral("Startup");
inline const QString kUserId = QStringLiteral("AuthorizedUserID");
inline const QString kCrLf = QStringLiteral("\r\n");

inline const Box kWrongCode{QStringLiteral("Invalid Access-Code."), QStringLiteral("Orvanta: User Verification"),
                            Buttons::Ok, Icon::Critical};
