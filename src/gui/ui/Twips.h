// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QRectF>

class QWidget;

// Positions and sizes are modelled in twips (1/1440 inch) and turned into Qt's
// device-independent pixels here only: 96 logical dpi, so 15 twips make one pixel.
namespace Twips {

constexpr double kPerPixel = 15.0;

int toPixels(double twips);
double fromPixels(int pixels);

// Places a child widget and remembers the twip rectangle it was given.
void place(QWidget* widget, double left, double top, double width, double height);
// The twip rectangle last given to place(); empty when the widget was never placed.
QRectF geometry(const QWidget* widget);

// A colour given as a 0xBBGGRR number.
QColor colorFromBgr(unsigned bgr);

} // namespace Twips
