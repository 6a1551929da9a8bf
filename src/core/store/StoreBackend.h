// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/StoreValues.h"

#include <QList>
#include <QStringList>

#include <optional>
#include <utility>

// Where the store keeps its values. Changes happen between begin() and commit() or rollback().
// Every call answers false, with error() saying why, when it failed: a value that could not be read
// is never taken for a missing one.
class StoreBackend {
public:
    virtual ~StoreBackend() = default;

    // value is left empty when the key is not stored.
    virtual bool value(const QString& section, const QString& key, std::optional<QString>& value) = 0;
    virtual bool readSections(const QStringList& sections, StoreValues& values) = 0;
    // The values of the given sections stored under one of the given keys; a backend that cannot
    // pick them out reads the sections whole.
    virtual bool readKeysIn(const QStringList& sections, const QStringList&, StoreValues& values)
    {
        return readSections(sections, values);
    }
    virtual bool readAll(QList<StoredValue>& values) = 0;
    // Every value of the given sections, in readAll()'s order; a backend that cannot pick them out
    // reads everything.
    virtual bool readAllIn(const QStringList& sections, QList<StoredValue>& values)
    {
        QStringList folded;
        for (const QString& section : sections)
            folded.append(section.toCaseFolded());
        QList<StoredValue> all;
        if (!readAll(all))
            return false;
        for (StoredValue& value : all) {
            if (folded.contains(value.section.toCaseFolded()))
                values.append(std::move(value));
        }
        return true;
    }

    virtual bool begin() = 0;
    virtual bool save(const QString& section, const QString& key, const QString& value) = 0;
    virtual bool removeSection(const QString& section) = 0;
    virtual bool removeAll() = 0;
    virtual bool commit() = 0;
    virtual void rollback() = 0;
    // Overwrites what earlier changes replaced or deleted, wherever the backend may still hold it.
    virtual void eraseOverwritten() {}

    // Why the last call failed, for the user.
    virtual QString error() const = 0;
    // What lies behind it: the file and the system's own error, when the system gave one.
    virtual QString cause() const { return {}; }
};
