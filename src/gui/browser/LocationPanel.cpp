// SPDX-License-Identifier: GPL-3.0-or-later
#include "browser/LocationPanel.h"

#include "browser/CellGrid.h"
#include "browser/GridCell.h"
#include "browser/Palette.h"
#include "store/CabinetModel.h"
#include "ui/Controls.h"
#include "ui/FolderChecks.h"
#include "ui/Twips.h"

#include <QLabel>

namespace {

// The rows of the two columns have their tops in twips, one entry per row; the two columns differ
// by a few twips in some rows.
constexpr std::array<int, 8> kTopsLeft = {2190, 2674, 3153, 3632, 4111, 4590, 5069, 5550};
constexpr std::array<int, 8> kTopsRight = {2190, 2670, 3150, 3630, 4110, 4590, 5070, 5550};
constexpr int kLabelWidth = 1935;

// The grid receives each cell's twip rectangle from labelGeometry, so the grid and this panel
// place the cells at the same rectangles.
std::array<QRectF, CellGrid::kCells> cellGeometry()
{
    std::array<QRectF, CellGrid::kCells> twips;
    for (int l = 1; l <= CellGrid::kCells; ++l)
        twips[CellGrid::index(l)] = LocationPanel::labelGeometry(l);
    return twips;
}

} // namespace

LocationPanel::LocationPanel(QWidget* canvas, QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("locationPanel"));
    // The background label, the caption and the grid all lie on the canvas, and the canvas owns
    // them, not this object.
    m_background = Controls::label(canvas, "lblFolderBG", QString(), 4920, 2400, 4215, 3465);
    Controls::setColors(m_background, Twips::colorFromBgr(Palette::kHighlightColor), Palette::kBlack);
    m_caption = Controls::label(canvas, "lblActiveShelfName", QString(), 5205, 1440, 3660, 220);
    Controls::setColors(m_caption, Palette::kBlack, Palette::kWhite);

    // With the detail option on, each cell's path serves as its detail, its tooltip and its
    // screen-reader description.
    m_grid = new CellGrid(canvas, {"locationGrid", "lblLocation", "Folder-location", true, cellGeometry()});
    const QColor text = canvas->palette().color(QPalette::WindowText);
    for (int l = 1; l <= CellGrid::kCells; ++l)
        Controls::setColors(m_grid->cell(l), QColor(255, 255, 128), text);
    m_marker = Controls::label(canvas, "lblActiveLocationMark", QString(), 6960, 2160, kMarkerSize, kMarkerSize);
    Controls::setColors(m_marker, QColor(0, 0, 255), Palette::kWhite);
    // Folder checks report through showResult, and one result arrives for each folder-location
    // passed to start().
    m_checks = new FolderChecks(FolderChecks::fileSystem(), this);
    connect(m_checks, &FolderChecks::checked, this, &LocationPanel::showResult);
}

void LocationPanel::setFolderProbe(std::shared_ptr<const FolderProbe> probe)
{
    m_checks->setProbe(std::move(probe));
}

void LocationPanel::showResult(int location, const FolderOutcome& outcome)
{
    GridCell::Mark mark = GridCell::Mark::Plain;
    // Gone is drawn struck through, NotReachable in italics, and any other outcome plain; the
    // outcome's description becomes the tooltip note.
    if (outcome.kind == FolderOutcome::Kind::Gone)
        mark = GridCell::Mark::StruckThrough;
    else if (outcome.kind == FolderOutcome::Kind::NotReachable)
        mark = GridCell::Mark::Italic;
    m_grid->cell(location)->setMark(mark, outcome.description());
    // The path just checked is recorded, so showTitles can tell whether the cell's current mark
    // still belongs to the folder it shows.
    m_checkedPaths[CellGrid::index(location)] = m_grid->cell(location)->detail();
}

QLabel* LocationPanel::label(int location) const
{
    return m_grid->cell(location);
}

// Location 10, for example, has index 9, so row 1 of the right column: left 7095, top 2670, width
// 1935, height 450. Location 1 is in row 0 of the left column at 5055, 2190, with height 455.
QRectF LocationPanel::labelGeometry(int location)
{
    const std::size_t row = CellGrid::index(location) % 8;
    const bool left = location <= 8;
    const int top = left ? kTopsLeft[row] : kTopsRight[row];
    return QRectF(left ? 5055 : 7095, top, kLabelWidth, row == 0 ? 455 : 450);
}

void LocationPanel::showTitles(const CabinetSnapshot& snapshot)
{
    QList<std::pair<int, QString>> folders;
    for (int l = 1; l <= CellGrid::kCells; ++l) {
        // All 16 cells are filled again on every call, and the cells skip redrawing when neither
        // the text nor the detail changed.
        const QString path = snapshot.path(l);
        m_grid->setEntry(l, snapshot.titleLabel(l), path);
        // A mark found for another folder is no longer true; one for the same folder stays until
        // the new answer, so that showing the shelf anew does not flicker.
        if (path != m_checkedPaths[CellGrid::index(l)]) {
            // The stored path is cleared, so a later result for this cell records its path afresh.
            m_grid->cell(l)->setMark(GridCell::Mark::Plain, QString());
            m_checkedPaths[CellGrid::index(l)].clear();
        }
        // An empty folder-location has no folder to look at.
        if (!path.isEmpty())
            folders.append({l, path});
    }
    // Showing new titles clears the selected cell, so no cell is reported to screen readers as
    // selected until one is chosen again.
    m_grid->setSelected(0);
    // Only folder-locations that have a path are checked, and each result is handled by
    // showResult.
    m_checks->start(folders);
}

void LocationPanel::showCaption(int shelf, const QString& shelfName)
{
    m_caption->setText(QStringLiteral("Locations of Shelf %1: ").arg(shelf) + shelfName);
    // The grid's accessible name is the caption text, so a screen reader hears the shelf number
    // and name as the list's name.
    m_grid->setAccessibleName(m_caption->text());
}

void LocationPanel::markLocation(int location)
{
    // A number outside 1 to 16, 0 for instance, hides the marker and leaves the grid's current
    // cell unchanged.
    if (location < 1 || location > CellGrid::kCells) {
        m_marker->hide();
        return;
    }
    const QRectF label = Twips::geometry(m_grid->cell(location));
    // The marker sits at the cell's top-right corner, inside its width: its left edge is the
    // cell's right edge minus kMarkerSize.
    Twips::place(m_marker, label.left() + label.width() - kMarkerSize, label.top(), kMarkerSize, kMarkerSize);
    // Marking a location also moves the grid's keyboard position onto it.
    m_grid->setCurrent(location);
}
