// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class CabinetSnapshot;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

// The cabinet selector with its three buttons, and the caption above the shelves. A pick from the
// list chooses a cabinet; typed text chooses nothing and is reported as such.
class CabinetSelector : public QObject {
    Q_OBJECT

public:
    // The controls are placed on the canvas, which owns them.
    CabinetSelector(QWidget* canvas, QObject* parent);

    // The three entries, "Cabinet1: " + the first cabinet's name and so on, with the active one selected.
    void showEntries(const CabinetSnapshot& snapshot, int activeCabinet);
    // "Shelves of " + the selector's text.
    void showCaption();

    // After a cabinet was picked with the keys while the selector has the focus, a screen reader
    // hears the cabinet picked.
    void announcePick();

    // The selected entry, -1 when typing has left none selected.
    int currentIndex() const;

    QComboBox* comboBox() const { return m_combo; }
    QPushButton* defaultCabinetButton() const { return m_setDefault; }
    QPushButton* renameButton() const { return m_rename; }
    QPushButton* deleteButton() const { return m_delete; }
    QLabel* caption() const { return m_caption; }

Q_SIGNALS:
    void cabinetPicked(int index);
    void textTyped();
    void setDefaultRequested();
    void renameRequested();
    void deleteRequested();

private:
    QComboBox* m_combo = nullptr;
    QPushButton* m_setDefault = nullptr;
    QPushButton* m_rename = nullptr;
    QPushButton* m_delete = nullptr;
    QLabel* m_caption = nullptr;
};
