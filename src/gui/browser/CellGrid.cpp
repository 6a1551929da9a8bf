// SPDX-License-Identifier: GPL-3.0-or-later
#include "browser/CellGrid.h"

#include "browser/GridAccessibility.h"
#include "browser/GridCell.h"
#include "store/Layout.h"
#include "ui/Twips.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QTimer>

CellGrid::CellGrid(QWidget* canvas, const Options& options)
    : QWidget(canvas), m_itemNoun(QLatin1String(options.itemNoun))
{
    GridAccessibility::install();
    setObjectName(QLatin1String(options.objectName));
    setFocusPolicy(Qt::TabFocus);
    // The view only holds the keyboard: the mouse reaches the cells and whatever lies between them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QRectF bounds;
    for (int n = 1; n <= kCells; ++n) {
        const QRectF& r = options.twips[index(n)];
        auto* cell = new GridCell(this, n, options.withDetail, canvas);
        cell->setObjectName(QLatin1String(options.cellPrefix) + QString::number(n));
        Twips::place(cell, r.left(), r.top(), r.width(), r.height());
        connect(cell, &GridCell::pressed, this, [this, n](Qt::MouseButton button, const QPoint& at) {
            // A click gives the view the keyboard, so that the keys act on what was clicked; the
            // frame waits for the first key.
            if (!hasFocus())
                setFocus(Qt::MouseFocusReason);
            Q_EMIT cellPressed(n, button, at);
        });
        connect(cell, &GridCell::doubleClicked, this, [this, n](Qt::MouseButton button) {
            if (button == Qt::LeftButton)
                Q_EMIT cellDoubleClicked(n);
        });
        connect(cell, &GridCell::dropped, this, [this, n](const QMimeData* mime) { Q_EMIT cellDropped(n, mime); });
        connect(cell, &GridCell::dragStarted, this, [this, n] { Q_EMIT cellDragStarted(n); });
        m_cells[index(n)] = cell;
        bounds |= r;
    }
    Twips::place(this, bounds.left(), bounds.top(), bounds.width(), bounds.height());
}

void CellGrid::setEntry(int number, const QString& text, const QString& detail)
{
    cell(number)->setEntry(text, detail);
}

QString CellGrid::accessibleCellName(int number) const
{
    const QString text = cell(number)->text();
    // The placeholder, or the empty text of an unnamed active shelf, reads as what it is.
    if (text.isEmpty() || text == Layout::kPlaceholder)
        return m_itemNoun + QStringLiteral(" %1, empty").arg(number);
    return text;
}

void CellGrid::setCurrent(int number)
{
    if (number < 1 || number > kCells || number == m_current)
        return;
    cell(m_current)->setFocusFrameShown(false);
    m_current = number;
    showFocusFrame();
}

void CellGrid::setSelected(int number)
{
    if (number == m_selected)
        return;
    const int previous = m_selected;
    m_selected = number;
    for (int n : {previous, number}) {
        if (n < 1 || n > kCells)
            continue;
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(cell(n), changed);
        QAccessible::updateAccessibility(&event);
    }
}

void CellGrid::setCutMark(int number)
{
    for (int n = 1; n <= kCells; ++n)
        cell(n)->setCut(n == number);
    m_cut = number >= 1 && number <= kCells ? number : 0;
}

void CellGrid::showFocusFrame()
{
    cell(m_current)->setFocusFrameShown(hasFocus() && m_keyed);
    if (hasFocus())
        announceCurrent();
}

void CellGrid::announceCurrent()
{
    if (!hasFocus())
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(m_current - 1);
    QAccessible::updateAccessibility(&event);
}

namespace {

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

} // namespace

int CellGrid::target(int key) const
{
    const int row = (m_current - 1) % kRows;
    const bool leftColumn = m_current <= kRows;
    switch (key) {
    case Qt::Key_Up:
        return row > 0 ? m_current - 1 : 0;
    case Qt::Key_Down:
        return row < kRows - 1 ? m_current + 1 : 0;
    case Qt::Key_Left:
        return leftColumn ? 0 : m_current - kRows;
    case Qt::Key_Right:
        return leftColumn ? m_current + kRows : 0;
    case Qt::Key_Home:
        return 1;
    case Qt::Key_End:
        return kCells;
    default:
        return 0;
    }
}

void CellGrid::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    // The first key after a click shows where the keys stand; Alt or Ctrl alone, as on the way to a
    // menu, is no key of the view's.
    if (!m_keyed && !isModifierKey(key)) {
        m_keyed = true;
        cell(m_current)->setFocusFrameShown(hasFocus());
    }
    if (modifiers == Qt::ShiftModifier && key == Qt::Key_F10) {
        Q_EMIT commanded(m_current, Command::Menu);
        return;
    }
    // Ctrl+N as Insert, which a screen reader may keep for itself.
    if (modifiers == Qt::ControlModifier && key == Qt::Key_N) {
        Q_EMIT commanded(m_current, Command::Insert);
        return;
    }
    if (modifiers == Qt::ControlModifier && (key == Qt::Key_X || key == Qt::Key_V)) {
        Q_EMIT commanded(m_current, key == Qt::Key_X ? Command::Cut : Command::Paste);
        return;
    }
    if (modifiers == Qt::ControlModifier && key == Qt::Key_T) {
        Q_EMIT commanded(m_current, Command::Terminal);
        return;
    }
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_C) {
        Q_EMIT commanded(m_current, Command::CopyPath);
        return;
    }
    if (modifiers == Qt::AltModifier &&
        (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right)) {
        // At an edge there is no neighbour to trade with.
        if (const int next = target(key); next != 0)
            Q_EMIT swapRequested(m_current, next);
        return;
    }
    if (modifiers != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        // At an edge the key moves nothing and does nothing; Home or End on the cell they lead to
        // says where the keys stand.
        if (const int next = target(key); next != 0 && next != m_current) {
            setCurrent(next);
            Q_EMIT moved(next);
        } else if (next == m_current && (key == Qt::Key_Home || key == Qt::Key_End)) {
            announceCurrent();
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT commanded(m_current, Command::Open);
        return;
    case Qt::Key_F2:
        Q_EMIT commanded(m_current, Command::Rename);
        return;
    case Qt::Key_Delete:
        Q_EMIT commanded(m_current, Command::Remove);
        return;
    case Qt::Key_Insert:
        Q_EMIT commanded(m_current, Command::Insert);
        return;
    case Qt::Key_Menu:
        Q_EMIT commanded(m_current, Command::Menu);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CellGrid::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Back from another window, a pop-up menu or the menu bar, the frame is as it was.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::MouseFocusReason)
        m_keyed = false;
    else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
             reason != Qt::MenuBarFocusReason)
        m_keyed = true;
    cell(m_current)->setFocusFrameShown(m_keyed);
    // Qt tells screen readers of the view itself once the focus has moved, after this: the current
    // cell is told after that, so that the reader ends on it rather than on the list.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            announceCurrent();
    });
}

void CellGrid::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    showFocusFrame();
}
