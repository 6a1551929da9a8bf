// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What starts and copies killed half way leave beside the store: the store's draft, and copies
// (before a restore, of a damaged file) that never became whole. Whole copies stay.
namespace LeftoverSweep {

void clear(const QString& storePath);

} // namespace LeftoverSweep
