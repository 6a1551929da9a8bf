// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What a platform plugin says of what it cannot do, as the offscreen one does of raising a window,
// grabbing the keyboard or passing on size hints: nothing a test or a benchmark looks at.
inline bool isPlatformNoise(const QString& message)
{
    return message.startsWith(QLatin1String("This plugin does not support "));
}
