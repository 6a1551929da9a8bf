// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QHash>

class FolderChecks;
struct FolderOutcome;

// The picker's drive list: the roots the user can browse from, "/" first, the user's home, then the
// other mounted file systems in path order. Only "/" is there at once: every other root is looked
// at off the thread that draws the windows and joins the list when its check says it is there, so
// a file system that hangs never holds the picker up; one whose check has no answer in time is
// left out, as a drive that is not ready would be. Changing the drive, by the user or by the
// program, is reported through currentIndexChanged.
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

Q_SIGNALS:
    // A root joined the list; the root chosen stays chosen.
    void rootAdded(const QString& root);

private:
    void addRoot(int rank, const FolderOutcome& outcome);

    FolderChecks* m_checks;
    QStringList m_candidates;
    // Where each root goes in the list: its place among the candidates.
    QHash<QString, int> m_ranks;
};
