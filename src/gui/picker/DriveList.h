// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

// The picker's drive list: the roots the user can browse from. Changing the drive, by the user or
// by the program, is reported through currentIndexChanged.
class DriveList : public QComboBox {
    Q_OBJECT

public:
    explicit DriveList(QWidget* parent = nullptr);

    // The root now chosen.
    QString drive() const { return currentText(); }
    // The listed root that holds the path, the innermost one; empty when none does (a path that
    // is not absolute).
    QString driveOf(const QString& path) const;
    // Chooses a listed root: kOk, or kDeviceUnavailable when the root is not listed.
    int setDrive(const QString& root);
};
