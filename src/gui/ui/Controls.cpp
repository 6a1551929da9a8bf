// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Controls.h"

#include "ui/Twips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

namespace Controls {

QLabel* label(QWidget* parent, const char* name, const QString& text, double left, double top, double width,
              double height)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    Twips::place(label, left, top, width, height);
    return label;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, double left, double top, double width,
                    double height)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    Twips::place(button, left, top, width, height);
    return button;
}

void setTabOrder(std::initializer_list<QWidget*> widgets)
{
    QWidget* previous = nullptr;
    for (QWidget* widget : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void setColors(QWidget* widget, const QColor& background, const QColor& text)
{
    QPalette palette = widget->palette();
    // The shelves are coloured again at every click; a palette set anew costs a resolve of its own.
    if (widget->testAttribute(Qt::WA_SetPalette) && widget->autoFillBackground() &&
        palette.color(QPalette::Window) == background && palette.color(QPalette::WindowText) == text)
        return;
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void paintBackground(QWidget* widget)
{
    // Drawn, not a picture to decode: it costs the windows nothing to open.
    QLinearGradient shade(0, 0, 0, 1);
    shade.setCoordinateMode(QGradient::ObjectMode);
    shade.setColorAt(0, QColor(58, 66, 84));
    shade.setColorAt(1, QColor(88, 100, 124));
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::Window, QBrush(shade));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QFont designFont(double points, bool bold)
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

namespace {

constexpr double kSmallestPoints = 6.5;

// The text as shown: "&" marks the access key and is not drawn, "&&" is one "&".
QString shownText(QString text)
{
    text.replace(QLatin1String("&&"), QString(QChar(0x1F)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x1F), QLatin1Char('&'));
    return text;
}

int roomFor(const QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width() -
           2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button) / 2;
}

void shrinkUntil(QWidget* widget, const QString& text, int room)
{
    QFont font = widget->font();
    int width = QFontMetrics(font).horizontalAdvance(text);
    if (width <= room || room <= 0)
        return;
    // Straight to the size the width asks for, in quarter points; each size tried loads a font.
    font.setPointSizeF(std::max(kSmallestPoints, std::floor(font.pointSizeF() * room / width * 4) / 4));
    while (font.pointSizeF() > kSmallestPoints && QFontMetrics(font).horizontalAdvance(text) > room)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    widget->setFont(font);
}

// How wide the label may grow: up to the nearest control to its right on the same line, or the
// window's edge.
int roomRightOf(const QLabel* label)
{
    QWidget* parent = label->parentWidget();
    int right = parent->width();
    const QRect own = label->geometry();
    const QList<QWidget*> siblings = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* other : siblings) {
        const QRect rect = other->geometry();
        if (other != label && !other->isHidden() && rect.left() >= own.right() && rect.top() < own.bottom() &&
            rect.bottom() > own.top())
            right = std::min(right, rect.left());
    }
    return right - own.left();
}

} // namespace

void fitCaptions(QWidget* window)
{
    // Buttons stand in rows: their type gets smaller.
    const QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
    for (QPushButton* button : buttons)
        shrinkUntil(button, shownText(button->text()), roomFor(button));
    // A caption on one line grows to its right as far as it may, then its type gets smaller.
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        if (label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        const int frame = label->width() - label->contentsRect().width() + 2 * label->margin();
        const int needed = label->fontMetrics().horizontalAdvance(label->text()) + frame;
        if (needed > label->width())
            label->resize(std::min(needed, roomRightOf(label)), label->height());
        shrinkUntil(label, label->text(), label->contentsRect().width() - 2 * label->margin());
    }
}

void bringUp(QWidget* window)
{
    if (QWidget* box = QApplication::activeModalWidget())
        window = box;
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

} // namespace Controls
