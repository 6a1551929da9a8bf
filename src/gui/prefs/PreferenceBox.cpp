// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/PreferenceBox.h"

// The box is made three-state so that setState can show a stored value as grayed.
PreferenceBox::PreferenceBox(QWidget* parent) : QCheckBox(parent)
{
    setTristate(true);
}

void PreferenceBox::setState(int state)
{
    // Any state other than 1 or 2 shows the box clear.
    setCheckState(state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void PreferenceBox::flip()
{
    // A grayed box counts as not checked, so it becomes checked.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void PreferenceBox::nextCheckState()
{
    // Qt calls this on each click; routing it to flip skips the grayed step of the usual
    // three-state cycle.
    flip();
}
