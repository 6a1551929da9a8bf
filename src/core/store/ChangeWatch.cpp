// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ChangeWatch.h"

#include "store/Layout.h"

ChangeWatch::ChangeWatch(SettingsStore& store) : m_store(store)
{
    m_store.addListener(this);
}

ChangeWatch::~ChangeWatch()
{
    m_store.removeListener(this);
}

void ChangeWatch::aboutToChange(const QString& section)
{
    const QString folded = section.toCaseFolded();
    // A section is read only the first time it is about to change, so m_before keeps it as it
    // stood before its first change, not before later ones.
    if (!m_known || m_before.contains(folded) || !Layout::isCabinetSection(section))
        return;
    note(m_store.readAllIn({section}), {folded});
}

void ChangeWatch::aboutToDeleteAll()
{
    if (!m_known)
        return;
    QStringList unseen;
    // Before everything is deleted, every cabinet section not yet noted is read in one call.
    for (const QString& section : Layout::cabinetSections()) {
        if (!m_before.contains(section.toCaseFolded()))
            unseen.append(section.toCaseFolded());
    }
    note(m_store.readAllIn(unseen), unseen);
}

void ChangeWatch::note(const QList<StoredValue>& values, const QStringList& sections)
{
    // After a failed read m_known is false, so the notifications record nothing more and seen()
    // reports the change as unknown.
    if (m_store.lastReadFailed()) {
        m_known = false;
        return;
    }
    const QMap<QString, QList<StoredValue>> read = StoreChange::bySection(values);
    for (const QString& section : sections)
        m_before.insert(section, read.value(section));
}

ChangeWatch::Seen ChangeWatch::seen() const
{
    if (!m_known)
        return {false, std::nullopt};
    if (m_before.isEmpty())
        return {};
    const QStringList sections = m_before.keys();
    // Each noted section is read again and compared with its noted state; only the sections that
    // differ go into the StoreChange.
    const QList<StoredValue> now = m_store.readAllIn(sections);
    if (m_store.lastReadFailed())
        return {false, std::nullopt};
    const QMap<QString, QList<StoredValue>> is = StoreChange::bySection(now);
    QStringList changed;
    QList<StoredValue> before;
    QList<StoredValue> after;
    for (const QString& section : sections) {
        const QList<StoredValue> was = m_before.value(section);
        const QList<StoredValue> isNow = is.value(section);
        if (was == isNow)
            continue;
        changed.append(section);
        before.append(was);
        after.append(isNow);
    }
    if (changed.isEmpty())
        return {};
    return {true, StoreChange(changed, before, after)};
}
