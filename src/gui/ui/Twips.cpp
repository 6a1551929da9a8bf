// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Twips.h"

#include <QVariant>
#include <QWidget>

#include <cmath>

namespace {
// The name of the dynamic property in which place() keeps the twip rectangle.
constexpr const char* kTwipsProperty = "orvantaTwips";
}

namespace Twips {

int toPixels(double twips)
{
    // Rounds to the nearest pixel, with halves going away from zero: 22.5 twips is 1.5 pixels,
    // which becomes 2.
    return static_cast<int>(std::lround(twips / kPerPixel));
}

double fromPixels(int pixels)
{
    return pixels * kPerPixel;
}

void place(QWidget* widget, double left, double top, double width, double height)
{
    // The exact twip rectangle is kept, so that geometry() gives back what was asked rather than
    // values worked back from rounded pixels.
    widget->setProperty(kTwipsProperty, QRectF(left, top, width, height));
    widget->setGeometry(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

QRectF geometry(const QWidget* widget)
{
    // A widget that was never placed has no such property, and the invalid QVariant yields an
    // empty rectangle.
    return widget->property(kTwipsProperty).toRectF();
}

QColor colorFromBgr(unsigned bgr)
{
    // The low byte is red, the next is green and the third is blue, so 0x0000FF gives red 255. Any
    // higher byte is ignored.
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

} // namespace Twips
