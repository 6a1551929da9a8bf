// SPDX-License-Identifier: GPL-3.0-or-later
#include "browser/LocationPanel.h"

#include "browser/Palette.h"
#include "store/CabinetModel.h"
#include "ui/Controls.h"
#include "ui/Twips.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

constexpr std::array<int, 8> kTopsLeft = {2190, 2674, 3153, 3632, 4111, 4590, 5069, 5550};
constexpr std::array<int, 8> kTopsRight = {2190, 2670, 3150, 3630, 4110, 4590, 5070, 5550};
constexpr int kLabelWidth = 1935;

} // namespace

LocationPanel::LocationPanel(QWidget* canvas, QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("locationPanel"));
    m_background = Controls::label(canvas, "lblFolderBG", QString(), 4920, 2400, 4215, 3465);
    Controls::setColors(m_background, Twips::colorFromBgr(Palette::kHighlightColor), Palette::kBlack);
    m_caption = Controls::label(canvas, "lblActiveShelfName", QString(), 5205, 1440, 3660, 220);
    Controls::setColors(m_caption, Palette::kBlack, Palette::kWhite);

    const QColor text = canvas->palette().color(QPalette::WindowText);
    for (int l = 1; l <= 16; ++l) {
        const QRectF r = labelGeometry(l);
        QLabel* label = Controls::label(canvas, "", QString(), r.left(), r.top(), r.width(), r.height());
        label->setObjectName(QStringLiteral("lblLocation%1").arg(l));
        label->setFrameShape(QFrame::Box);
        label->setAlignment(Qt::AlignCenter);
        Controls::setColors(label, QColor(255, 255, 128), text);
        label->installEventFilter(this);
        m_labels[l - 1] = label;
    }
    m_marker = Controls::label(canvas, "lblActiveLocationMark", QString(), 6960, 2160, kMarkerSize, kMarkerSize);
    Controls::setColors(m_marker, QColor(0, 0, 255), Palette::kWhite);
}

QRectF LocationPanel::labelGeometry(int location)
{
    const int row = (location - 1) % 8;
    const bool left = location <= 8;
    const int top = left ? kTopsLeft[row] : kTopsRight[row];
    return QRectF(left ? 5055 : 7095, top, kLabelWidth, row == 0 ? 455 : 450);
}

void LocationPanel::showTitles(const CabinetSnapshot& snapshot)
{
    for (int l = 1; l <= 16; ++l)
        m_labels[l - 1]->setText(snapshot.titleLabel(l));
}

void LocationPanel::showCaption(int shelf, const QString& shelfName)
{
    m_caption->setText(QStringLiteral("Locations of Shelf %1: ").arg(shelf) + shelfName);
}

void LocationPanel::markLocation(int location)
{
    if (location < 1 || location > 16) {
        m_marker->hide();
        return;
    }
    const QRectF label = Twips::geometry(m_labels[location - 1]);
    Twips::place(m_marker, label.left() + label.width() - kMarkerSize, label.top(), kMarkerSize, kMarkerSize);
}

bool LocationPanel::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (!press && event->type() != QEvent::MouseButtonDblClick)
        return QObject::eventFilter(watched, event);
    for (int l = 1; l <= 16; ++l) {
        if (watched != m_labels[l - 1])
            continue;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (press)
            Q_EMIT locationPressed(l, mouse->button(), mouse->globalPosition().toPoint());
        else if (mouse->button() == Qt::LeftButton)
            Q_EMIT locationDoubleClicked(l);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
