// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QRectF>

#include <array>

class CabinetSnapshot;
class QLabel;
class QPoint;
class QWidget;

// The 16 shelves of the active cabinet in two columns of eight, and the arrow that joins the active
// shelf to the folder-location panel. It shows what it is given and reports what the user pressed.
class ShelfColumn : public QObject {
    Q_OBJECT

public:
    static constexpr int kArrowHeight = 195;

    // The labels are placed on the canvas, which owns them.
    ShelfColumn(QWidget* canvas, QObject* parent);

    // Every shelf with its stored name, or the placeholder; normal colours, the active one highlighted.
    void showShelves(const CabinetSnapshot& snapshot, int activeShelf);
    // One shelf's label shows the given text (a name as stored, perhaps empty).
    void setShelfText(int shelf, const QString& text);
    // The arrow beside the shelf's row, in the shelf's column, captioned with its number.
    void moveArrow(int shelf);

    QLabel* label(int shelf) const { return m_labels[shelf - 1]; }
    QLabel* arrow() const { return m_arrow; }

    // Geometry in twips.
    static QRectF labelGeometry(int shelf);
    static double arrowTop(int shelf);

Q_SIGNALS:
    // A mouse button went down on a shelf; the right button asks for the shelf menu.
    void shelfPressed(int shelf, Qt::MouseButton button, const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<QLabel*, 16> m_labels{};
    QLabel* m_arrow = nullptr;
};
