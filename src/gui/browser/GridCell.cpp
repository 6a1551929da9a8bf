// SPDX-License-Identifier: GPL-3.0-or-later
#include "browser/GridCell.h"

#include "browser/CellDrag.h"
#include "exchange/OfferedFolder.h"

#include <QAccessible>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <memory>

GridCell::GridCell(CellGrid* grid, int number, bool withDetail, QWidget* canvas)
    : QLabel(canvas), m_grid(grid), m_number(number), m_withDetail(withDetail)
{
    setFrameShape(QFrame::Box);
    setAlignment(Qt::AlignCenter);
    setAcceptDrops(true);
}

void GridCell::setEntry(const QString& text, const QString& detail)
{
    // Every click fills the views again, mostly with what they show already.
    if (text == this->text() && detail == m_detail)
        return;
    m_detail = detail;
    setText(text);
    updateToolTip();
}

void GridCell::setMark(Mark mark, const QString& note)
{
    if (mark == m_mark && note == m_note)
        return;
    m_mark = mark;
    m_note = note;
    // The style lives in the font, so that the shortening measures what is drawn.
    QFont styled = font();
    styled.setStrikeOut(mark == Mark::StruckThrough);
    styled.setItalic(mark == Mark::Italic);
    setFont(styled);
    updateToolTip();
    update();
    descriptionChanged();
}

void GridCell::setCut(bool cut)
{
    if (cut == m_cut)
        return;
    m_cut = cut;
    update();
    descriptionChanged();
}

QString GridCell::accessibleDescription() const
{
    QStringList lines;
    for (const QString& line : {m_detail, m_note})
        if (!line.isEmpty())
            lines << line;
    if (m_cut)
        lines << QStringLiteral("Cut, to be moved with Ctrl+V.");
    return lines.join(QLatin1Char('\n'));
}

void GridCell::descriptionChanged()
{
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

QString GridCell::shownText() const
{
    // Shortening lays the text out, the costliest step of showing a shelf: it is done again only
    // for another text, font or width.
    const int width = contentsRect().width();
    const auto found = std::find_if(m_shown.begin(), m_shown.end(), [&](const Shown& shown) {
        return shown.text == text() && shown.width == width && shown.font == font();
    });
    if (found != m_shown.end()) {
        std::rotate(m_shown.begin(), found, found + 1);
    } else {
        if (m_shown.size() == kShownKept)
            m_shown.pop_back();
        m_shown.insert(m_shown.begin(),
                       Shown{text(), font(), width, fontMetrics().elidedText(text(), Qt::ElideRight, width)});
    }
    return m_shown.front().shown;
}

void GridCell::updateToolTip()
{
    // A cell with details has its tooltip whether its text is shortened or not.
    if (!m_withDetail && shownText() == text()) {
        setToolTip(QString());
        return;
    }
    QString tip = text();
    if (!m_detail.isEmpty())
        tip += QLatin1Char('\n') + m_detail;
    if (!m_note.isEmpty())
        tip += QLatin1Char('\n') + m_note;
    // A tooltip that looks like markup is shown as markup: a title or path is always plain text.
    setToolTip(Qt::mightBeRichText(tip) ? Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal) : tip);
}

void GridCell::setFocusFrameShown(bool shown)
{
    if (shown == m_focusFrame)
        return;
    m_focusFrame = shown;
    update();
}

void GridCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    // Plain text, never markup: the title is shown as it was typed. A cut one is dimmed, halfway
    // to the background.
    QColor ink = palette().color(QPalette::WindowText);
    if (m_cut) {
        const QColor paper = palette().color(QPalette::Window);
        ink = QColor((ink.red() + paper.red()) / 2, (ink.green() + paper.green()) / 2, (ink.blue() + paper.blue()) / 2);
    }
    painter.setPen(ink);
    painter.drawText(contentsRect(), Qt::AlignCenter, shownText());
    if (!m_focusFrame)
        return;
    // White under black dashes: the frame shows on every background a cell has.
    const QRect inner = rect().adjusted(3, 3, -4, -4);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRect(inner);
    painter.setPen(QPen(Qt::black, 2, Qt::DashLine));
    painter.drawRect(inner);
}

void GridCell::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressedAt = event->position().toPoint();
    Q_EMIT pressed(event->button(), event->globalPosition().toPoint());
}

void GridCell::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressedAt || !(event->buttons() & Qt::LeftButton)) {
        m_pressedAt.reset();
        QLabel::mouseMoveEvent(event);
        return;
    }
    if ((event->position().toPoint() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    m_pressedAt.reset();
    Q_EMIT dragStarted();
}

void GridCell::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_EMIT doubleClicked(event->button());
}

namespace {

bool offersFolder(const QMimeData* data)
{
    return data && (OfferedFolder::isOffered(*data) || CellDrag::offeredBy(*data));
}

} // namespace

void GridCell::dragEnterEvent(QDragEnterEvent* event)
{
    if (offersFolder(event->mimeData()))
        event->acceptProposedAction();
}

void GridCell::dragMoveEvent(QDragMoveEvent* event)
{
    if (offersFolder(event->mimeData()))
        event->acceptProposedAction();
}

void GridCell::dropEvent(QDropEvent* event)
{
    if (!offersFolder(event->mimeData()))
        return;
    // A copy: the source keeps its folder whatever becomes of the drop.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The source waits until the drop returns: a question asked now would hold it up, so the drop
    // is handled afterwards, from a copy of what the source offered.
    auto offered = std::make_shared<QMimeData>();
    for (const QString& format : event->mimeData()->formats())
        offered->setData(format, event->mimeData()->data(format));
    QTimer::singleShot(0, this, [this, offered] { Q_EMIT dropped(offered.get()); });
}
