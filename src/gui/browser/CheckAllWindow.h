// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "folders/FolderCheck.h"
#include "store/CabinetModel.h"
#include "ui/Services.h"

#include <QDialog>

#include <memory>

class FolderChecks;
class QLabel;
class QPushButton;
class QTreeWidget;

// Lists every folder-location of the three cabinets whose folder is gone or not reachable, checked
// off the thread that draws the windows, and points the chosen one at another folder or removes it.
// The list is checked anew after each change.
class CheckAllWindow : public QDialog {
    Q_OBJECT

public:
    CheckAllWindow(const Services& services, std::shared_ptr<const FolderChecker> checker, QWidget* parent);

Q_SIGNALS:
    // A folder-location was changed and stored: whatever shows it is to be shown anew. change names it.
    void storeChanged(const QString& change);

private:
    void recheck();
    void keepOutcome(int index, const FolderOutcome& outcome);
    void showFound();
    void updateButtons();
    // The row chosen in the list; nothing when none is.
    const StoredLocation* chosen() const;
    void pointElsewhere();
    void removeChosen();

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
