// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QRectF>

class CabinetSnapshot;
class CellGrid;
class QLabel;
class QWidget;

// The 16 shelves of the active cabinet in a grid view of two columns of eight, and the arrow that
// joins the active shelf to the folder-location panel. It shows what it is given; its view reports
// what the user pressed.
class ShelfColumn : public QObject {
    Q_OBJECT

public:
    static constexpr int kArrowHeight = 195;

    // The view and the arrow are placed on the canvas, which owns them.
    ShelfColumn(QWidget* canvas, QObject* parent);

    // Every shelf with its stored name, or the placeholder; normal colours, the active one highlighted.
    void showShelves(const CabinetSnapshot& snapshot, int activeShelf);
    // One shelf's label shows the given text (a name as stored, perhaps empty).
    void setShelfText(int shelf, const QString& text);
    // The arrow beside the shelf's row, in the shelf's column, captioned with its number.
    void moveArrow(int shelf);

    CellGrid* grid() const { return m_grid; }
    QLabel* label(int shelf) const;
    QLabel* arrow() const { return m_arrow; }

    // Geometry in twips.
    static QRectF labelGeometry(int shelf);
    static double arrowTop(int shelf);

private:
    CellGrid* m_grid = nullptr;
    QLabel* m_arrow = nullptr;
};
