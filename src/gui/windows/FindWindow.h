// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "folders/LocationFinder.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// Finds folder-locations of all cabinets as the user types. Up and Down move in the matches while
// the text keeps the focus; Enter asks to open the chosen match's folder, Ctrl+Enter or a
// double-click to show it in the main window, Ctrl+T to open a terminal in it, Ctrl+Shift+C to
// copy its path. The window returns the choice; its opener acts.
class FindWindow : public QDialog {
    Q_OBJECT

public:
    struct Choice {
        enum class Action { Open, Show, Terminal, CopyPath };
        Action action = Action::Open;
        int cabinet = 0;
        int shelf = 1;
        int location = 1;
        bool operator==(const Choice&) const = default;
    };

    FindWindow(LocationFinder finder, QWidget* parent);

    // What the user chose; nothing when the window was closed otherwise.
    std::optional<Choice> choice() const { return m_choice; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMatches(const QString& query);
    void choose(Choice::Action action);
    void moveSelection(int step);
    // The chosen match: the one selected row, -1 for none.
    int selectedRow() const;
    void selectRow(int row);

    LocationFinder m_finder;
    // The matches shown, in the order of the list's rows.
    QList<FoundLocation> m_matches;
    std::optional<Choice> m_choice;

    QLineEdit* m_text = nullptr;
    QTreeWidget* m_list = nullptr;
};
