// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/StoreChange.h"

#include "store/Layout.h"
#include "store/SettingsStore.h"

#include <QMap>

#include <utility>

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
        if (sections.contains(value.section.toCaseFolded()))
            kept.append(value);
    }
    return kept;
}

} // namespace

StoreChange::StoreChange(QStringList sections, QList<StoredValue> before, QList<StoredValue> after)
    : m_sections(std::move(sections)), m_before(std::move(before)), m_after(std::move(after))
{
}

StoreChange::Contents StoreChange::cabinets(const SettingsStore& store)
{
    const QList<StoredValue> all = store.readAll();
    if (store.lastReadFailed())
        return std::nullopt;
    QList<StoredValue> cabinets;
    for (const StoredValue& value : all) {
        if (Layout::isCabinetSection(value.section))
            cabinets.append(value);
    }
    return cabinets;
}

std::optional<StoreChange> StoreChange::between(const QList<StoredValue>& before, const QList<StoredValue>& after)
{
    const QMap<QString, QList<StoredValue>> was = bySection(before);
    const QMap<QString, QList<StoredValue>> is = bySection(after);
    QStringList changed;
    for (auto it = was.cbegin(); it != was.cend(); ++it) {
        if (is.value(it.key()) != it.value())
            changed.append(it.key());
    }
    for (auto it = is.cbegin(); it != is.cend(); ++it) {
        if (!was.contains(it.key()))
            changed.append(it.key());
    }
    if (changed.isEmpty())
        return std::nullopt;
    return StoreChange(changed, within(before, changed), within(after, changed));
}

StoreChange::Outcome StoreChange::apply(SettingsStore& store, const QList<StoredValue>& from,
                                        const QList<StoredValue>& to) const
{
    const Contents now = cabinets(store);
    if (!now)
        return Outcome::NotStored;
    if (within(*now, m_sections) != from)
        return Outcome::ChangedSince;
    SettingsStore::Transaction transaction(store);
    for (const QString& section : m_sections)
        store.deleteSetting(section);
    for (const StoredValue& value : to)
        store.saveSetting(value.section, value.key, value.value);
    store.markSettingsSaved();
    return transaction.commit() ? Outcome::Done : Outcome::NotStored;
}
