// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Layout.h"

#include <QObject>
#include <QRectF>

#include <array>
#include <memory>

class CabinetSnapshot;
class CellGrid;
class FolderProbe;
class FolderChecks;
struct FolderOutcome;
class QLabel;
class QWidget;

// The 16 folder-locations of the active shelf in a grid view of two columns of eight on their panel,
// the caption above them, and the marker on the active one. It shows what it is given; its view
// reports what the user pressed.
class LocationPanel : public QObject {
    Q_OBJECT

public:
    static constexpr int kMarkerSize = 77;

    // The view and its parts are placed on the canvas, which owns them.
    LocationPanel(QWidget* canvas, QObject* parent);

    // The snapshot shelf's 16 titles, the placeholder where none is stored, with their paths;
    // none of them is active afterwards. Their folders are checked anew, off this thread: a title
    // whose folder is gone is struck through, one whose folder is not reachable set in italics, as
    // the answers come.
    void showTitles(const CabinetSnapshot& snapshot);
    // What looks at the folders; the file system's own answer unless replaced.
    void setFolderProbe(std::shared_ptr<const FolderProbe> probe);
    // "Locations of Shelf " + the shelf + ": " + its name as stored; the view is named the same.
    void showCaption(int shelf, const QString& shelfName);
    // Puts the marker in the folder-location's top right corner, and the keyboard on it; any other
    // number hides the marker.
    void markLocation(int location);

    CellGrid* grid() const { return m_grid; }
    QLabel* label(int location) const;
    QLabel* marker() const { return m_marker; }

    // Geometry in twips.
    static QRectF labelGeometry(int location);

private:
    void showResult(int location, const FolderOutcome& outcome);

    FolderChecks* m_checks = nullptr;
    // The paths the marks were found for: a mark stays until an answer for a new path replaces it.
    std::array<QString, Layout::kLocations> m_checkedPaths;
    QLabel* m_background = nullptr;
    QLabel* m_caption = nullptr;
    CellGrid* m_grid = nullptr;
    QLabel* m_marker = nullptr;
};
