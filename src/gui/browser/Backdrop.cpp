// SPDX-License-Identifier: GPL-3.0-or-later
#include "browser/Backdrop.h"

#include "browser/Palette.h"
#include "ui/Controls.h"
#include "ui/Twips.h"

#include <QFrame>
#include <QLabel>

namespace {

// Every picture is a 480 by 480 twip label whose pixmap is scaled to fill it, whatever the image's
// own size.
QLabel* makePicture(QWidget* parent, const char* name, const QString& resource, double left, double top)
{
    QLabel* picture = Controls::label(parent, name, QString(), left, top, 480, 480);
    picture->setPixmap(QPixmap(resource));
    picture->setScaledContents(true);
    return picture;
}

// A line is a frame from x1 to x2 at height y, Twips::kPerPixel twips high; Line2, from 480 to
// 3900, comes out 3420 twips wide.
void makeLine(QWidget* parent, const char* name, double x1, double y, double x2)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    Twips::place(line, x1, y, x2 - x1, Twips::kPerPixel);
    Controls::setColors(line, Palette::kWhite, Palette::kWhite);
}

QLabel* makePanel(QWidget* parent, const char* name, double left, double top, double width, double height)
{
    QLabel* panel = Controls::label(parent, name, QString(), left, top, width, height);
    Controls::setColors(panel, Palette::kBlack, Palette::kWhite);
    return panel;
}

} // namespace

void Backdrop::buildBelowControls(QWidget* client)
{
    // Starting at -120, the top strip reaches past the client's left edge, out to 9570 on the
    // right.
    makePanel(client, "Label3", -120, 0, 9690, 1335);
    makeLine(client, "Line1", 0, 1320, 9700);
    makePanel(client, "Label34", 480, 1395, 3750, 4470);
    makePanel(client, "Label4", 5145, 1395, 3780, 885);

    // The heading's background is not filled, so the panel under it shows through, and adjustSize
    // then shrinks the label to its text.
    QLabel* heading =
        Controls::label(client, "Label1", QStringLiteral("Select a Cabinet to see its contents:"), 360, 195, 3120, 195);
    heading->setFont(Controls::designFont(8.25, true));
    Controls::setColors(heading, Palette::kBlack, Palette::kWhite);
    heading->setAutoFillBackground(false);
    heading->adjustSize();
}

void Backdrop::buildAboveControls(QWidget* client)
{
    // Two question marks in different greys, the second 49 twips right of and 30 below the first;
    // made later, it is drawn over it.
    for (auto [name, left, top, color] : {std::tuple{"Label5", 6911, 90, QColor(224, 224, 224)},
                                          std::tuple{"Label2", 6960, 120, QColor(128, 128, 128)}}) {
        QLabel* label = Controls::label(client, name, QStringLiteral("?"), left, top, 495, 495);
        label->setFont(Controls::designFont(24, true));
        label->setAlignment(Qt::AlignCenter);
        Controls::setColors(label, Palette::kWhite, color);
    }
    // Made after the controls, these pictures and lines are drawn over any control they overlap.
    makePicture(client, "Image1", QStringLiteral(":/resources/cabinet.png"), 5520, 120);
    makePicture(client, "Image3", QStringLiteral(":/resources/folder.png"), 8280, 120);
    makePicture(client, "imgShelves", QStringLiteral(":/resources/shelf.png"), 3800, 1680);
    makePicture(client, "imgLocations", QStringLiteral(":/resources/folder.png"), 8577, 1666);
    makeLine(client, "Line2", 480, 1800, 3900);
    makeLine(client, "Line3", 5160, 1800, 8633);
}
