// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAccessibleInterface;
class QWidget;

// What screen readers are told beyond the events Qt sends itself.
namespace ReaderEvents {

// The item is the active descendant of the widget with the focus (as the current match is the find
// window's text box's): a reader says it while the widget keeps the focus and its typed text is
// echoed. Qt 6.4's AT-SPI bridge drops its own ActiveDescendantChanged event, so this one is sent on
// the bridge's connection to the accessibility bus; with no reader listening, nothing is sent.
void activeDescendant(QWidget* focused, QAccessibleInterface* item, int index);

} // namespace ReaderEvents
