// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/RegistryBackend.h"

#ifdef Q_OS_WIN

#include <QCoreApplication>

std::optional<QString> RegistryBackend::value(const QString& section, const QString& key)
{
    const QVariant value = m_settings.value(section + QLatin1Char('/') + key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void RegistryBackend::readSections(const QStringList& sections, StoreValues& values)
{
    for (const QString& section : sections) {
        m_settings.beginGroup(section);
        const QStringList keys = m_settings.childKeys();
        for (const QString& key : keys)
            values.insert(section, key, m_settings.value(key).toString());
        m_settings.endGroup();
    }
}

QList<StoredValue> RegistryBackend::readAll()
{
    QList<StoredValue> all;
    const QStringList sections = m_settings.childGroups();
    for (const QString& section : sections) {
        m_settings.beginGroup(section);
        const QStringList keys = m_settings.childKeys();
        for (const QString& key : keys)
            all.append({section, key, m_settings.value(key).toString()});
        m_settings.endGroup();
    }
    return all;
}

bool RegistryBackend::save(const QString& section, const QString& key, const QString& value)
{
    m_settings.setValue(section + QLatin1Char('/') + key, value);
    return true;
}

bool RegistryBackend::removeSection(const QString& section)
{
    m_settings.remove(section);
    return true;
}

bool RegistryBackend::removeAll()
{
    m_settings.clear();
    return true;
}

bool RegistryBackend::commit()
{
    m_settings.sync();
    return m_settings.status() == QSettings::NoError;
}

QString RegistryBackend::error() const
{
    return QCoreApplication::translate("SettingsStore", "Orvanta could not write its settings to the registry.");
}

#endif
