// SPDX-License-Identifier: GPL-3.0-or-later
#include "browser/GridAccessibility.h"

#include "browser/CellGrid.h"
#include "browser/GridCell.h"

#include <QAccessibleWidget>

namespace {

class CellItem : public QAccessibleWidget {
public:
    // A cell is a list item whose parent is the grid's interface, not the canvas it lies on as a
    // widget.
    explicit CellItem(GridCell* cell) : QAccessibleWidget(cell, QAccessible::ListItem) {}

    GridCell* cell() const { return static_cast<GridCell*>(widget()); }

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(cell()->grid()); }
    // A cell has no accessible children, so every child query answers none.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return cell()->grid()->accessibleCellName(cell()->number());
        case QAccessible::Description:
            return cell()->accessibleDescription();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const CellGrid* grid = cell()->grid();
        state.selectable = true;
        // Only the cell whose number equals the grid's selected() is selected; with selected() at
        // 0, none is.
        state.selected = grid->selected() == cell()->number();
        state.focusable = true;
        // Focus is reported only while the grid widget holds the keyboard, and then only for its
        // current cell, so one cell at most is focused.
        state.focused = grid->hasFocus() && grid->current() == cell()->number();
        return state;
    }
};

class GridList : public QAccessibleWidget {
public:
    explicit GridList(CellGrid* grid) : QAccessibleWidget(grid, QAccessible::List) {}

    CellGrid* grid() const { return static_cast<CellGrid*>(widget()); }

    // The list always has all 16 cells as children, empty ones included; child index i is cell
    // number i + 1.
    int childCount() const override { return CellGrid::kCells; }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= CellGrid::kCells)
            return nullptr;
        return QAccessible::queryAccessibleInterface(grid()->cell(index + 1));
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* cell = child ? qobject_cast<const GridCell*>(child->object()) : nullptr;
        // A cell of another grid, or anything that is not a cell, gives -1.
        return cell && cell->grid() == grid() ? cell->number() - 1 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // x and y are global coordinates, so each cell's rectangle is mapped to global before the
        // test. The cells are searched in number order, and the first that holds the point wins.
        for (int n = 1; n <= CellGrid::kCells; ++n) {
            const GridCell* cell = grid()->cell(n);
            if (QRect(cell->mapToGlobal(QPoint(0, 0)), cell->size()).contains(x, y))
                return child(n - 1);
        }
        return nullptr;
    }
};

// The canvas the cells lie on: its children without the cells, which belong to their view.
class Canvas : public QAccessibleWidget {
public:
    explicit Canvas(QWidget* canvas) : QAccessibleWidget(canvas, QAccessible::Client) {}

    // The list of children is built anew on every call, so it follows widgets added to or removed
    // from the canvas.
    int childCount() const override { return static_cast<int>(shownChildren().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> shown = shownChildren();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return static_cast<int>(shownChildren().indexOf(static_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> shownChildren() const
    {
        QList<QWidget*> shown;
        for (QObject* object : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(object);
            // Cells are left out here because the grid's list reports them; top-level windows
            // parented to the canvas are left out too.
            if (w && !w->isWindow() && !qobject_cast<GridCell*>(w))
                shown.append(w);
        }
        return shown;
    }
};

QAccessibleInterface* makeInterface(const QString& className, QObject* object)
{
    // Interfaces are chosen by class name. Returning nullptr lets Qt use its default interface for
    // every other object.
    if (className == QLatin1String("GridCell"))
        return new CellItem(static_cast<GridCell*>(object));
    if (className == QLatin1String("CellGrid"))
        return new GridList(static_cast<CellGrid*>(object));
    // A plain QWidget counts as a canvas only when a CellGrid is its direct child.
    if (className == QLatin1String("QWidget") && object->findChild<CellGrid*>(QString(), Qt::FindDirectChildrenOnly))
        return new Canvas(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

namespace GridAccessibility {

void install()
{
    // A function-local static is initialised once, so the factory is installed only on the first
    // call.
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace GridAccessibility
