// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/FindWindow.h"

#include "ui/ReaderEvents.h"

#include <QAccessible>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

enum Column { CabinetColumn, ShelfColumn, TitleColumn, PathColumn };

} // namespace

FindWindow::FindWindow(LocationFinder finder, QWidget* parent) : QDialog(parent), m_finder(std::move(finder))
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral(" Find Folder-Location"));
    setAccessibleName(QStringLiteral("Find Folder-Location"));

    auto* prompt = new QLabel(QStringLiteral("&Words of the title or the path:"), this);
    prompt->setObjectName(QStringLiteral("lblFind"));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("txtFind"));
    m_text->setAccessibleName(QStringLiteral("Words to find"));
    m_text->setClearButtonEnabled(true);
    prompt->setBuddy(m_text);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lstMatches"));
    m_list->setAccessibleName(QStringLiteral("Matching folder-locations"));
    m_list->setColumnCount(4);
    m_list->setHeaderLabels(
        {QStringLiteral("Cabinet"), QStringLiteral("Shelf"), QStringLiteral("Title"), QStringLiteral("Path")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The text keeps the focus; the list is reached by Up and Down from there, or by the mouse.
    // The chosen match is the selected row, never the list's current item, which screen readers
    // would hear as a second focus: for them it is the text box's active descendant.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(CabinetColumn, 140);
    m_list->setColumnWidth(ShelfColumn, 120);
    m_list->setColumnWidth(TitleColumn, 160);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_text);
    layout->addWidget(m_list);
    // A size of its own, set once, rather than one the layout works out anew as rows come and go.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    setMinimumSize(360, 200);
    resize(720, 400);

    connect(m_text, &QLineEdit::textChanged, this, &FindWindow::showMatches);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { choose(Choice::Action::Show); });
    // A click selects the row as the arrows do; it leaves no current item behind.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (!current.isValid())
            return;
        m_list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        selectRow(current.row());
    });
    m_text->installEventFilter(this);
    m_text->setFocus();
}

void FindWindow::showMatches(const QString& query)
{
    m_matches = m_finder.find(query);
    QList<QTreeWidgetItem*> rows;
    rows.reserve(m_matches.size());
    for (const FoundLocation& match : std::as_const(m_matches))
        rows.append(new QTreeWidgetItem({match.cabinetEntry, match.shelfLabel, match.title, match.path}));
    m_list->clear();
    m_list->addTopLevelItems(rows);
    if (!rows.isEmpty())
        selectRow(0);
}

int FindWindow::selectedRow() const
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.constFirst());
}

void FindWindow::selectRow(int row)
{
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    if (!item)
        return;
    m_list->selectionModel()->select(m_list->model()->index(row, 0),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list->scrollToItem(item);
    if (!QAccessible::isActive())
        return;
    // The reader hears the match by its title while the text keeps the focus.
    m_list->doItemsLayout();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(m_list);
    if (list && list->tableInterface())
        ReaderEvents::activeDescendant(m_text, list->tableInterface()->cellAt(row, TitleColumn), row);
}

void FindWindow::moveSelection(int step)
{
    const int count = m_list->topLevelItemCount();
    if (count == 0)
        return;
    selectRow(std::clamp(selectedRow() + step, 0, count - 1));
}

void FindWindow::choose(Choice::Action action)
{
    const int row = selectedRow();
    if (row < 0 || row >= m_matches.size())
        return;
    const FoundLocation& match = m_matches[row];
    m_choice = Choice{action, match.cabinet, match.shelf, match.location};
    accept();
}

bool FindWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_text || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (modifiers != Qt::NoModifier)
            break;
        moveSelection(key->key() == Qt::Key_Up ? -1 : 1);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (modifiers != Qt::NoModifier)
            break;
        // A page of rows at a time, as the list itself would move.
        moveSelection((key->key() == Qt::Key_PageUp ? -1 : 1) *
                      std::max(1, m_list->viewport()->height() / std::max(1, m_list->sizeHintForRow(0))));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers == Qt::NoModifier)
            choose(Choice::Action::Open);
        else if (modifiers == Qt::ControlModifier)
            choose(Choice::Action::Show);
        return true;
    case Qt::Key_T:
        if (modifiers != Qt::ControlModifier)
            break;
        choose(Choice::Action::Terminal);
        return true;
    case Qt::Key_C:
        // Ctrl+C alone copies the text typed, as in any text box.
        if (modifiers != (Qt::ControlModifier | Qt::ShiftModifier))
            break;
        choose(Choice::Action::CopyPath);
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
