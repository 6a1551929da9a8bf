// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QRectF>

#include <array>

class CabinetSnapshot;
class QLabel;
class QPoint;
class QWidget;

// The 16 folder-locations of the active shelf in two columns of eight on their panel, the caption
// above them, and the marker on the active one. It shows what it is given and reports what the
// user pressed.
class LocationPanel : public QObject {
    Q_OBJECT

public:
    static constexpr int kMarkerSize = 77;

    // The labels are placed on the canvas, which owns them.
    LocationPanel(QWidget* canvas, QObject* parent);

    // The snapshot shelf's 16 titles, the placeholder where none is stored.
    void showTitles(const CabinetSnapshot& snapshot);
    // "Locations of Shelf " + the shelf + ": " + its name as stored.
    void showCaption(int shelf, const QString& shelfName);
    // Puts the marker in the folder-location's top right corner; any other number hides it.
    void markLocation(int location);

    QLabel* label(int location) const { return m_labels[location - 1]; }
    QLabel* marker() const { return m_marker; }

    // Geometry in twips.
    static QRectF labelGeometry(int location);

Q_SIGNALS:
    // A mouse button went down on a folder-location; the right button asks for its menu.
    void locationPressed(int location, Qt::MouseButton button, const QPoint& globalPos);
    // A double-click with the left button: open the folder.
    void locationDoubleClicked(int location);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_background = nullptr;
    QLabel* m_caption = nullptr;
    std::array<QLabel*, 16> m_labels{};
    QLabel* m_marker = nullptr;
};
