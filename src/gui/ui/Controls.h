// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <initializer_list>

class QLabel;
class QPushButton;
class QWidget;

// Building blocks of the windows: children placed at their rectangle in twips and named with their
// control names, so tests and screenshots can find them.
namespace Controls {

QLabel* label(QWidget* parent, const char* name, const QString& text, double left, double top, double width,
              double height);
QPushButton* button(QWidget* parent, const char* name, const QString& caption, double left, double top, double width,
                    double height);

// Keyboard focus passes through the widgets in the order given.
void setTabOrder(std::initializer_list<QWidget*> widgets);

// An opaque background and a text colour.
void setColors(QWidget* widget, const QColor& background, const QColor& text);

// The program's background, the same on all its windows: a quiet slate shading from top to bottom.
void paintBackground(QWidget* widget);

// The windows' type sizes, in the platform's default sans-serif.
QFont designFont(double points = 8.25, bool bold = false);

// Where the platform's font and style make a caption wider than its control, the caption's type is
// made smaller, in quarter points, until it fits: buttons, and labels on one line. The controls keep
// their places and sizes.
void fitCaptions(QWidget* window);

// Brings up to the user the box that is to be answered first, when one is open, else window
// (none: nothing), from the taskbar too.
void bringUp(QWidget* window);

} // namespace Controls
