// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "folders/FolderProbe.h"
#include "store/CabinetModel.h"
#include "ui/Services.h"

#include <QDialog>

#include <memory>

class FolderChecks;
class QLabel;
class QPushButton;
class QTreeWidget;

// Lists every folder-location of the three cabinets whose folder is gone or not reachable, checked
// off the thread that draws the windows. Pointing the chosen one at another folder or removing it is
// asked of the caller, which checks the list anew after a change.
class CheckAllWindow : public QDialog {
    Q_OBJECT

public:
    CheckAllWindow(const Services& services, std::shared_ptr<const FolderProbe> probe, QWidget* parent);

    // Lists anew what is gone or not reachable, the row chosen before staying chosen.
    void recheck();

Q_SIGNALS:
    // "Point Elsewhere..." and "Remove" on the chosen row.
    void pointElsewhereRequested(const StoredLocation& location);
    void removeRequested(const StoredLocation& location);

private:
    void keepOutcome(int index, const FolderOutcome& outcome);
    void showFound();
    void updateButtons();
    // The row chosen in the list; nothing when none is.
    const StoredLocation* chosen() const;
    // The chosen row's folder-location, asked of the caller by request.
    void request(void (CheckAllWindow::*signal)(const StoredLocation&));

    Services m_services;
    FolderChecks* m_checks;
    QList<StoredLocation> m_checked;
    QList<std::pair<StoredLocation, FolderOutcome>> m_found;
    int m_rowAfterCheck = 0;

    QLabel* m_state = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_pointElsewhere = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_close = nullptr;
};
