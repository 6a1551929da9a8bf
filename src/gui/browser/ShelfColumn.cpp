// SPDX-License-Identifier: GPL-3.0-or-later
#include "browser/ShelfColumn.h"

#include "browser/CellGrid.h"
#include "browser/GridCell.h"
#include "browser/Palette.h"
#include "store/CabinetModel.h"
#include "ui/Controls.h"
#include "ui/Twips.h"

#include <QLabel>

namespace {

// Top edge in twips of each row, for the left column (shelves up to 8) and the right column
// (shelves 9 to 16); labelGeometry picks the array by column and the entry by row.
constexpr std::array<int, 8> kTopsLeft = {2220, 2704, 3183, 3662, 4141, 4620, 5099, 5580};
constexpr std::array<int, 8> kTopsRight = {2220, 2700, 3180, 3660, 4140, 4620, 5100, 5580};
constexpr int kLabelWidth = 1935;

// The twip rectangle of every cell for the grid, each put in the slot CellGrid::index gives its
// shelf number, so the grid's cells and labelGeometry always agree.
std::array<QRectF, CellGrid::kCells> cellGeometry()
{
    std::array<QRectF, CellGrid::kCells> twips;
    for (int s = 1; s <= CellGrid::kCells; ++s)
        twips[CellGrid::index(s)] = ShelfColumn::labelGeometry(s);
    return twips;
}

} // namespace

ShelfColumn::ShelfColumn(QWidget* canvas, QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("shelfColumn"));
    // The arrow lies under the shelves, so that in the left column it shows only in the gaps.
    m_arrow = Controls::label(canvas, "lblArrow", QString(), 2250, 2400, 2685, kArrowHeight);
    m_arrow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Controls::setColors(m_arrow, Twips::colorFromBgr(Palette::kHighlightColor), Palette::kBlack);

    // The grid is made after the arrow, which is why the arrow lies beneath the shelves.
    m_grid = new CellGrid(canvas, {"shelfGrid", "lblShelf", "Shelf", false, cellGeometry()});
    for (int s = 1; s <= CellGrid::kCells; ++s)
        Controls::setColors(m_grid->cell(s), Twips::colorFromBgr(Palette::kShelfBackColor), Palette::kWhite);
}

QLabel* ShelfColumn::label(int shelf) const
{
    return m_grid->cell(shelf);
}

QRectF ShelfColumn::labelGeometry(int shelf)
{
    // row is the shelf's place within its column, from CellGrid::index modulo 8. Shelves up to 8
    // take the left tops and x = 345; the rest take the right tops and x = 2385. Every label is
    // 1935 wide, and row 0 is 455 high where the others are 450.
    const std::size_t row = CellGrid::index(shelf) % 8;
    const bool left = shelf <= 8;
    const int top = left ? kTopsLeft[row] : kTopsRight[row];
    return QRectF(left ? 345 : 2385, top, kLabelWidth, row == 0 ? 455 : 450);
}

double ShelfColumn::arrowTop(int shelf)
{
    // Shelves 9 to 16 are mapped onto 1 to 8, so the left column's row tops are used for both
    // columns. The arrow is centred on row 1's height: 455 / 2 - 195 / 2 = 130 twips below the
    // row's top.
    const int row = shelf <= 8 ? shelf : shelf - 8;
    return labelGeometry(row).top() + labelGeometry(1).height() / 2.0 - kArrowHeight / 2.0;
}

void ShelfColumn::showShelves(const CabinetSnapshot& snapshot, int activeShelf)
{
    // Every shelf is recoloured, not only the new active one, so the shelf that was active before
    // loses its highlight.
    for (int s = 1; s <= CellGrid::kCells; ++s) {
        const bool active = s == activeShelf;
        Controls::setColors(m_grid->cell(s),
                            Twips::colorFromBgr(active ? Palette::kHighlightColor : Palette::kShelfBackColor),
                            active ? Palette::kBlack : Palette::kWhite);
        m_grid->setEntry(s, snapshot.shelfLabel(s));
    }
    // The keyboard stands on the active shelf, which screen readers hear as selected.
    m_grid->setCurrent(activeShelf);
    m_grid->setSelected(activeShelf);
}

void ShelfColumn::setShelfText(int shelf, const QString& text)
{
    // Only the text changes; the colours and the current and selected shelf stay as showShelves
    // left them.
    m_grid->setEntry(shelf, text);
}

void ShelfColumn::moveArrow(int shelf)
{
    const bool leftColumn = shelf <= 8;
    m_arrow->setText(QStringLiteral("Shelf %1  ").arg(shelf));
    // In the left column the arrow is 2800 wide from x 2285, passing under the right column's
    // labels, which start at 2385. In the right column it is 780 wide from x 4300.
    Twips::place(m_arrow, leftColumn ? 2285 : 4300, arrowTop(shelf), leftColumn ? 2800 : 780, kArrowHeight);
}
