// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMimeData>
#include <QRectF>
#include <QWidget>

#include <array>
#include <cstddef>

class GridCell;

// A view of 16 numbered cells in two columns of eight, one tab stop: the cells lie on the canvas
// at their own twip rectangles (so that other controls may lie between them), and the view holds
// the keyboard for them. It reports what the mouse and the keys ask for and shows what it is told.
class CellGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCells = 16;
    static constexpr int kRows = 8;

    // What a key asks of the current cell.
    enum class Command { Open, Rename, Remove, Insert, Menu, Cut, Paste, Terminal, CopyPath };
    Q_ENUM(Command)

    struct Options {
        const char* objectName;
        const char* cellPrefix; // cell n is named cellPrefix + n
        const char* itemNoun;   // how a screen reader names an empty cell: itemNoun + " n, empty"
        bool withDetail;        // each cell has a detail (a path) for its tooltip and screen readers
        std::array<QRectF, kCells> twips;
    };

    // The cells are placed on the canvas, which owns them, as it owns the view.
    CellGrid(QWidget* canvas, const Options& options);

    // Where cell number n stands in an array of the cells.
    static std::size_t index(int n) { return static_cast<std::size_t>(n - 1); }
    GridCell* cell(int number) const { return m_cells[index(number)]; }
    // The cell's text as stored or the placeholder, and its detail.
    void setEntry(int number, const QString& text, const QString& detail = QString());
    QString accessibleCellName(int number) const;

    // Where the keyboard stands: the cell the focus frame is on.
    int current() const { return m_current; }
    void setCurrent(int number);
    // The active cell, which screen readers hear as selected; 0 for none.
    int selected() const { return m_selected; }
    void setSelected(int number);
    // The cell picked up with Ctrl+X, marked as cut; 0 for none.
    int cutMark() const { return m_cut; }
    void setCutMark(int number);
    // Tells screen readers that the keyboard stands on the current cell, while the view has the
    // focus: after the cell changed under the keys.
    void announceCurrent();

Q_SIGNALS:
    // The mouse, as it was pressed on a cell.
    void cellPressed(int number, Qt::MouseButton button, const QPoint& globalPos);
    void cellDoubleClicked(int number);
    // A key moved the current cell onto another one.
    void moved(int number);
    void commanded(int number, CellGrid::Command command);
    // Alt and an arrow: the current cell's thing is to trade places with its neighbour's.
    void swapRequested(int number, int neighbour);
    void cellDropped(int number, const QMimeData* data);
    void cellDragStarted(int number);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The cell a movement key leads to from the current one; 0 for a key that moves nothing.
    int target(int key) const;
    // The frame shows on the current cell while the view has the focus, from the first key on
    // when a click gave it the focus.
    void showFocusFrame();

    std::array<GridCell*, kCells> m_cells{};
    QString m_itemNoun;
    int m_current = 1;
    int m_selected = 0;
    int m_cut = 0;
    // A key was pressed since the view took the focus, or the keys brought the focus.
    bool m_keyed = true;
};
