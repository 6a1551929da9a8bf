// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QList>
#include <QString>

class QWidget;

// What a screen reader is told about one control of a window.
struct AccessibleControl {
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString objectName;
    bool operator==(const AccessibleControl&) const = default;
};

// Every control of the window that is shown and can take the keyboard focus, as the window's
// accessibility tree presents it: depth first, in the tree's own order. The window must be shown;
// the items inside lists and trees are not controls and are left out.
QList<AccessibleControl> focusableControls(QWidget* window);

// Role, name and objectName in one line, for a failing comparison.
char* toString(const AccessibleControl& control);
