// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/SettingsStore.h"
#include "store/StoreChange.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// Notes, from its making on, what each cabinet section held just before its first change, so that
// the change can be taken as a StoreChange: a change reads the sections it writes and no others,
// however many the cabinets hold.
class ChangeWatch : public SettingsStore::ChangeListener {
public:
    explicit ChangeWatch(SettingsStore& store);
    ~ChangeWatch() override;
    ChangeWatch(const ChangeWatch&) = delete;
    ChangeWatch& operator=(const ChangeWatch&) = delete;

    // What changed in the cabinets since the watch was made. Not known when a section could not be
    // read: a step over an unknown change could undo too much.
    struct Seen {
        bool known = true;
        std::optional<StoreChange> change; // nothing when the cabinets are as they were
    };
    Seen seen() const;

private:
    void aboutToChange(const QString& section) override;
    void aboutToDeleteAll() override;
    void note(const QList<StoredValue>& values, const QStringList& sections);

    SettingsStore& m_store;
    QMap<QString, QList<StoredValue>> m_before; // by folded section
    bool m_known = true;
};
