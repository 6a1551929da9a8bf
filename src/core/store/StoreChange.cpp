// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/StoreChange.h"

#include "store/ChangeWatch.h"
#include "store/SettingsStore.h"

#include <utility>

QMap<QString, QList<StoredValue>> StoreChange::bySection(const QList<StoredValue>& values)
{
    QMap<QString, QList<StoredValue>> sections;
    for (const StoredValue& value : values)
        sections[value.section.toCaseFolded()].append(value);
    return sections;
}

StoreChange::Contents StoreChange::watch(SettingsStore& store)
{
    return std::make_shared<ChangeWatch>(store);
}

StoreChange::StoreChange(QStringList sections, QList<StoredValue> before, QList<StoredValue> after)
    : m_sections(std::move(sections)), m_before(std::move(before)), m_after(std::move(after))
{
}

StoreChange::Outcome StoreChange::apply(SettingsStore& store, const QList<StoredValue>& from,
                                        const QList<StoredValue>& to) const
{
    const QList<StoredValue> now = store.readAllIn(m_sections);
    if (store.lastReadFailed())
        return Outcome::NotStored;
    if (bySection(now) != bySection(from))
        return Outcome::ChangedSince;
    SettingsStore::Transaction transaction(store);
    for (const QString& section : m_sections)
        store.deleteSetting(section);
    for (const StoredValue& value : to)
        store.saveSetting(value.section, value.key, value.value);
    store.markSettingsSaved();
    return transaction.commit() ? Outcome::Done : Outcome::NotStored;
}
