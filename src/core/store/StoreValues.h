// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Layout.h"

#include <QHash>
#include <QString>

#include <optional>

// Values of some sections as they were when read, all in one pass. Sections and keys are compared
// without regard to case, as the store compares them.
class StoreValues {
public:
    std::optional<QString> value(const QString& section, const QString& key) const;
    QString read(const Setting& setting) const { return setting.reading(value(setting.section, setting.key)); }
    std::optional<double> number(const Setting& setting) const
    {
        return setting.number(value(setting.section, setting.key));
    }
    void insert(const QString& section, const QString& key, const QString& value);

private:
    // A section and key, found as the store finds them: ASCII letters without regard to case, every
    // other character as it is.
    struct Name {
        QString section;
        QString key;
        bool operator==(const Name& other) const;
    };
    friend size_t qHash(const Name& name, size_t seed) noexcept;

    QHash<Name, QString> m_values;
};

// One stored value with its section and key as first written.
struct StoredValue {
    QString section;
    QString key;
    QString value;
    bool operator==(const StoredValue&) const = default;
};
