// SPDX-License-Identifier: GPL-3.0-or-later
#include "browser/WindowPlacement.h"

#include "store/Layout.h"
#include "store/StoreValues.h"
#include "ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

void WindowPlacement::place(QWidget* window, const StoreValues& values, int fullHeight, int clientPixels)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect screenArea = screen->geometry();
    const double centredLeft =
        Twips::fromPixels(screenArea.left()) +
        (Twips::fromPixels(screenArea.width()) - Twips::fromPixels(window->frameGeometry().width())) / 2;
    const double centredTop =
        Twips::fromPixels(screenArea.top()) + (Twips::fromPixels(screenArea.height()) - fullHeight) / 2;

    // A stored value that is no number, or beyond any screen's coordinates, reads as the centred position.
    double left = values.number(Layout::winPosX()).value_or(centredLeft);
    double top = values.number(Layout::winPosY()).value_or(centredTop);

    // The window has no close box: lying wholly off every screen it could never be reached.
    const QRect wanted(Twips::toPixels(left), Twips::toPixels(top), window->frameGeometry().width(), clientPixels);
    const QList<QScreen*> screens = QGuiApplication::screens();
    const bool visible = std::any_of(screens.begin(), screens.end(),
                                     [&wanted](const QScreen* s) { return s->geometry().intersects(wanted); });
    if (!visible) {
        left = centredLeft;
        top = centredTop;
    }
    window->move(Twips::toPixels(left), Twips::toPixels(top));
}
