// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What screen readers are told of the grid views: each view a list named by its caption, each cell
// a list item named by its text, described by its detail, and selected while it is the active one.
namespace GridAccessibility {

// Installs the interfaces once; later calls do nothing.
void install();

} // namespace GridAccessibility
