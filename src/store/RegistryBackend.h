// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#ifdef Q_OS_WIN

#include "store/StoreBackend.h"

#include <QSettings>

// The store in the registry key where the program's data has always lived. The registry keeps
// each value on its own; a change is written when it is made.
class RegistryBackend : public StoreBackend {
public:
    explicit RegistryBackend(const QString& key) : m_settings(key, QSettings::NativeFormat) {}

    std::optional<QString> value(const QString& section, const QString& key) override;
    void readSections(const QStringList& sections, StoreValues& values) override;
    QList<StoredValue> readAll() override;

    bool begin() override { return true; }
    bool save(const QString& section, const QString& key, const QString& value) override;
    bool removeSection(const QString& section) override;
    bool removeAll() override;
    bool commit() override;
    void rollback() override {}

    QString error() const override;

private:
    QSettings m_settings;
};

#endif
