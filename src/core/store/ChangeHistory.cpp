// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ChangeHistory.h"

#include "store/Layout.h"
#include "store/SettingsStore.h"

#include <QMap>

namespace {

// The values of each section, by its folded name, in the store's order.
QMap<QString, QList<StoredValue>> bySection(const QList<StoredValue>& values)
{
    QMap<QString, QList<StoredValue>> sections;
    for (const StoredValue& value : values)
        sections[value.section.toCaseFolded()].append(value);
    return sections;
}

// The values of the given sections only.
QList<StoredValue> within(const QList<StoredValue>& values, const QStringList& sections)
{
    QList<StoredValue> kept;
    for (const StoredValue& value : values) {
        // sections must already be folded, as every Step's sections are.
        if (sections.contains(value.section.toCaseFolded()))
            kept.append(value);
    }
    return kept;
}

} // namespace

ChangeHistory::Contents ChangeHistory::contents() const
{
    const QList<StoredValue> all = m_store.readAll();
    if (m_store.lastReadFailed())
        return std::nullopt;
    QList<StoredValue> cabinets;
    for (const StoredValue& value : all) {
        // Only cabinet sections are kept, so undo and redo never compare or rewrite any other
        // section.
        if (Layout::isCabinetSection(value.section))
            cabinets.append(value);
    }
    return cabinets;
}

void ChangeHistory::record(const QString& name, const Place& place, const Contents& before)
{
    const Contents after = contents();
    if (!before || !after) {
        clear();
        return;
    }
    const QMap<QString, QList<StoredValue>> was = bySection(*before);
    const QMap<QString, QList<StoredValue>> is = bySection(*after);
    QStringList changed;
    // This loop catches sections that changed or emptied. The next loop catches sections that
    // exist only afterwards.
    for (auto it = was.cbegin(); it != was.cend(); ++it) {
        if (is.value(it.key()) != it.value())
            changed.append(it.key());
    }
    for (auto it = is.cbegin(); it != is.cend(); ++it) {
        if (!was.contains(it.key()))
            changed.append(it.key());
    }
    if (changed.isEmpty())
        return;
    // Cutting the list to m_done drops every undone step. For example, with 3 steps and 1 undone
    // (m_done 2), step 3 is dropped, the new step takes its place, and m_done becomes 3.
    m_steps.resize(m_done);
    m_steps.push_back({name, place, changed, within(*before, changed), within(*after, changed)});
    m_done = m_steps.size();
}

void ChangeHistory::clear()
{
    m_steps.clear();
    m_done = 0;
}

QString ChangeHistory::undoName() const
{
    return canUndo() ? m_steps[m_done - 1].name : QString();
}

QString ChangeHistory::redoName() const
{
    return canRedo() ? m_steps[m_done].name : QString();
}

ChangeHistory::Outcome ChangeHistory::undo()
{
    if (!canUndo())
        return Outcome::Done;
    const Step& step = m_steps[m_done - 1];
    // The store must still hold the step's after state; if it does, its before state is written
    // back.
    const Outcome outcome = apply(step, step.after, step.before);
    if (outcome == Outcome::Done) {
        m_place = step.place;
        --m_done;
    }
    return outcome;
}

ChangeHistory::Outcome ChangeHistory::redo()
{
    if (!canRedo())
        return Outcome::Done;
    const Step& step = m_steps[m_done];
    const Outcome outcome = apply(step, step.before, step.after);
    if (outcome == Outcome::Done) {
        m_place = step.place;
        ++m_done;
    }
    return outcome;
}

ChangeHistory::Outcome ChangeHistory::apply(const Step& step, const QList<StoredValue>& from,
                                            const QList<StoredValue>& to)
{
    const Contents now = contents();
    if (!now)
        return Outcome::NotStored;
    // Only the step's own sections are compared. Any difference means something else has changed
    // them since the step.
    if (within(*now, step.sections) != from) {
        clear();
        return Outcome::ChangedSince;
    }
    SettingsStore::Transaction transaction(m_store);
    // Whole sections are deleted before the values are written, so keys that exist now but not in
    // to are removed.
    for (const QString& section : step.sections)
        m_store.deleteSetting(section);
    for (const StoredValue& value : to)
        m_store.saveSetting(value.section, value.key, value.value);
    m_store.markSettingsSaved();
    return transaction.commit() ? Outcome::Done : Outcome::NotStored;
}
