// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCheckBox>

// A preference's check box: clear, checked, or grayed as stored. A click, on the box or on its
// caption, checks a clear or grayed box and clears a checked one.
class PreferenceBox : public QCheckBox {
    Q_OBJECT

public:
    explicit PreferenceBox(QWidget* parent);

    // 0 clear, 1 checked, 2 grayed.
    void setState(int state);
    void flip();

protected:
    void nextCheckState() override;
};
