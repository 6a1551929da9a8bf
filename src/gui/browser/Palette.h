// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

// The main window's shared colours, as 0xBBGGRR numbers.
namespace Palette {

constexpr unsigned kShelfBackColor = 192;   // RGB(192, 0, 0): a shelf that is not active
constexpr unsigned kHighlightColor = 33023; // RGB(255, 128, 0): the active shelf, the arrow, the panel

inline const QColor kBlack{0, 0, 0};
inline const QColor kWhite{255, 255, 255};

} // namespace Palette
