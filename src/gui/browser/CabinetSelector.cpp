// SPDX-License-Identifier: GPL-3.0-or-later
#include "browser/CabinetSelector.h"

#include "browser/Palette.h"
#include "store/CabinetModel.h"
#include "ui/Controls.h"
#include "ui/Twips.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

CabinetSelector::CabinetSelector(QWidget* canvas, QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("cabinetSelector"));
    m_combo = new QComboBox(canvas);
    m_combo->setObjectName(QStringLiteral("cmbCabinets"));
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setCompleter(nullptr);
    m_combo->setEditText(QStringLiteral("Combo1"));
    Twips::place(m_combo, 330, 425, 3870, 315);
    // Its text field takes the focus for it, so a screen reader needs a name for the field too.
    m_combo->lineEdit()->setAccessibleName(QStringLiteral("Cabinet"));
    // A pick from the list is a selection; typing leaves no entry selected.
    connect(m_combo, &QComboBox::activated, this, &CabinetSelector::cabinetPicked);
    connect(m_combo->lineEdit(), &QLineEdit::textEdited, this, [this] {
        {
            const QSignalBlocker blocker(m_combo);
            m_combo->setCurrentIndex(-1);
        }
        Q_EMIT textTyped();
    });

    m_setDefault =
        Controls::button(canvas, "cmdDefaultCabinet", QStringLiteral("Set As &Default"), 330, 840, 1215, 350);
    m_rename = Controls::button(canvas, "cmdRenameCabinet", QStringLiteral("&Rename..."), 1665, 840, 1215, 350);
    m_delete = Controls::button(canvas, "cmdDeleteCabinet", QStringLiteral("Delete..."), 3000, 840, 1200, 350);
    connect(m_setDefault, &QPushButton::clicked, this, &CabinetSelector::setDefaultRequested);
    connect(m_rename, &QPushButton::clicked, this, &CabinetSelector::renameRequested);
    connect(m_delete, &QPushButton::clicked, this, &CabinetSelector::deleteRequested);

    m_caption = Controls::label(canvas, "lblActiveCabinetName", QString(), 555, 1440, 3600, 220);
    Controls::setColors(m_caption, Palette::kBlack, Palette::kWhite);
}

void CabinetSelector::showEntries(const CabinetSnapshot& snapshot, int activeCabinet)
{
    // Filled by the program: nothing here is a pick or typing by the user.
    const QSignalBlocker blocker(m_combo);
    for (int c = 0; c < CabinetSnapshot::kCabinets; ++c) {
        if (c < m_combo->count())
            m_combo->setItemText(c, snapshot.cabinetEntry(c));
        else
            m_combo->addItem(snapshot.cabinetEntry(c));
    }
    m_combo->setCurrentIndex(activeCabinet);
    // Typed text that matched no entry stays until the selection is made again.
    m_combo->setEditText(m_combo->itemText(activeCabinet));
}

void CabinetSelector::showCaption()
{
    m_caption->setText(QStringLiteral("Shelves of ") + m_combo->currentText());
}

void CabinetSelector::announcePick()
{
    if (!m_combo->hasFocus())
        return;
    // The selector's own focus event named the cabinet as it was: its text field, which holds the
    // cabinet picked, takes the reader's focus now.
    QAccessibleEvent event(m_combo->lineEdit(), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

int CabinetSelector::currentIndex() const
{
    return m_combo->currentIndex();
}
