// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/StoreChange.h"

#include "store/ChangeWatch.h"
#include "store/SettingsStore.h"

#include <QHash>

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

namespace {

// A key's place in a section: the store tells keys apart as NOCASE does, by case in ASCII letters only.
QString keyOf(const StoredValue& value)
{
    QString key = value.key;
    for (QChar& c : key) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return key;
}

} // namespace

void StoreChange::putBack(SettingsStore& store, const QString& section, const QList<StoredValue>& was,
                          const QList<StoredValue>& wanted)
{
    // Only the keys whose value differs are written: a section may hold many keys a change never
    // touched, and rewriting them all would make an undo as slow as the section is long. A key to go,
    // or one spelled otherwise than it is to be, takes the section down and up again whole.
    QHash<QString, const StoredValue*> stored;
    for (const StoredValue& value : was)
        stored.insert(keyOf(value), &value);
    QList<const StoredValue*> changed;
    qsizetype kept = 0;
    for (const StoredValue& value : wanted) {
        const StoredValue* now = stored.value(keyOf(value));
        if (!now) {
            changed.append(&value);
            continue;
        }
        ++kept;
        if (now->section != value.section || now->key != value.key) {
            kept = -1;
            break;
        }
        if (now->value != value.value)
            changed.append(&value);
    }
    if (kept != was.size()) {
        store.deleteSetting(section);
        for (const StoredValue& value : wanted)
            store.saveSetting(value.section, value.key, value.value);
        return;
    }
    for (const StoredValue* value : std::as_const(changed))
        store.saveSetting(value->section, value->key, value->value);
}

StoreChange::Outcome StoreChange::apply(SettingsStore& store, const QList<StoredValue>& from,
                                        const QList<StoredValue>& to) const
{
    const QList<StoredValue> now = store.readAllIn(m_sections);
    if (store.lastReadFailed())
        return Outcome::NotStored;
    if (bySection(now) != bySection(from))
        return Outcome::ChangedSince;
    const QMap<QString, QList<StoredValue>> was = bySection(from);
    const QMap<QString, QList<StoredValue>> wanted = bySection(to);
    SettingsStore::Transaction transaction(store);
    for (const QString& section : m_sections)
        putBack(store, section, was.value(section), wanted.value(section));
    store.markSettingsSaved();
    return transaction.commit() ? Outcome::Done : Outcome::NotStored;
}
