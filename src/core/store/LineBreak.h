// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The line break of every text the program writes: its boxes' messages and its backup.
inline const QString kCrLf = QStringLiteral("\r\n");
