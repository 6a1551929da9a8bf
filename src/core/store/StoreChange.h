// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/StoreValues.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <memory>
#include <optional>

class ChangeWatch;
class SettingsStore;

// One change to the cabinets, as the sections it touched held before and after it, so that it can be
// undone and made again exactly: keys that did not exist before are gone again after an undo.
class StoreChange {
public:
    // Notes what the cabinets hold from now on, as far as a change touches them (see ChangeWatch).
    using Contents = std::shared_ptr<ChangeWatch>;
    static Contents watch(SettingsStore& store);

    enum class Outcome {
        Done,
        NotStored,   // the store refused; nothing changed (the store's lastError() says why)
        ChangedSince // the sections no longer hold what the change left (or undid); nothing changed
    };
    // Each is one transaction, and checks first that the sections are as it expects them.
    Outcome undo(SettingsStore& store) const { return apply(store, m_after, m_before); }
    Outcome redo(SettingsStore& store) const { return apply(store, m_before, m_after); }

private:
    friend class ChangeWatch;
    // The values of each section, by its folded name, in the store's order.
    static QMap<QString, QList<StoredValue>> bySection(const QList<StoredValue>& values);
    StoreChange(QStringList sections, QList<StoredValue> before, QList<StoredValue> after);
    Outcome apply(SettingsStore& store, const QList<StoredValue>& from, const QList<StoredValue>& to) const;
    // Makes one section hold wanted where it holds was, within the caller's transaction.
    static void putBack(SettingsStore& store, const QString& section, const QList<StoredValue>& was,
                        const QList<StoredValue>& wanted);

    QStringList m_sections; // folded
    QList<StoredValue> m_before;
    QList<StoredValue> m_after;
};
