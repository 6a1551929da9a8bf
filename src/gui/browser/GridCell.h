// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QLabel>
#include <QMimeData>

#include <optional>
#include <vector>

class CellGrid;

// One numbered cell of a grid view: a label that draws a text too long for it shortened with "…",
// while text() keeps it whole, and a focus frame while its grid has the keyboard on it.
class GridCell : public QLabel {
    Q_OBJECT
    Q_PROPERTY(bool focusFrameShown READ focusFrameShown)

public:
    // How the text is drawn: a cell whose thing is missing or out of reach says so by its style.
    enum class Mark { Plain, StruckThrough, Italic };
    Q_ENUM(Mark)

    // A cell with details (a folder-location's path) always has a tooltip, one without only when
    // its text is shortened.
    GridCell(CellGrid* grid, int number, bool withDetail, QWidget* canvas);

    CellGrid* grid() const { return m_grid; }
    int number() const { return m_number; }

    // The whole text, and what else there is to know of the cell (a folder's path), which the
    // tooltip and screen readers give.
    void setEntry(const QString& text, const QString& detail);
    QString detail() const { return m_detail; }
    // The style of the text, and a line that says why, for the tooltip; Plain with no note by default.
    void setMark(Mark mark, const QString& note);
    Mark mark() const { return m_mark; }
    QString note() const { return m_note; }
    // What is drawn: the text, shortened at its end when it does not fit.
    QString shownText() const;

    // A folder-location picked up with Ctrl+X: its text is drawn dimmed until it is put down.
    void setCut(bool cut);
    bool isCut() const { return m_cut; }
    // What screen readers hear besides the name: the detail, the note, and that it is cut.
    QString accessibleDescription() const;

    bool focusFrameShown() const { return m_focusFrame; }
    void setFocusFrameShown(bool shown);

Q_SIGNALS:
    void pressed(Qt::MouseButton button, const QPoint& globalPos);
    void doubleClicked(Qt::MouseButton button);
    // Something was dropped on the cell; the data lives only while the signal is handled.
    void dropped(const QMimeData* data);
    // The left button was pressed on the cell and the mouse moved far enough to drag it.
    void dragStarted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Folders are offered by URL or as text; what they are is looked at once they are dropped,
    // so that a refusal can say why.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void updateToolTip();
    void descriptionChanged();

    CellGrid* m_grid;
    int m_number;
    bool m_withDetail;
    QString m_detail;
    Mark m_mark = Mark::Plain;
    QString m_note;
    bool m_focusFrame = false;
    bool m_cut = false;
    // Where the left button went down, until a drag starts or the button is let go.
    std::optional<QPoint> m_pressedAt;
    // The texts last shortened, and for what, the latest first: one for each cabinet, so that going
    // back to a cabinet lays none of its shelves' names out again.
    struct Shown {
        QString text;
        QFont font;
        int width = 0;
        QString shown;
    };
    static constexpr std::size_t kShownKept = 3;
    mutable std::vector<Shown> m_shown;
};
