// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SettingsStore.h"

#include "store/StoreBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include "store/RegistryBackend.h"
#else
#include "store/SqliteBackend.h"
#endif

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("SettingsStore", text);
}

} // namespace

SettingsStore::SettingsStore(const QString& path) : m_path(path)
{
#ifdef Q_OS_WIN
    m_backend = std::make_unique<RegistryBackend>(path);
#else
    auto backend = std::make_unique<SqliteBackend>(path);
    const SqliteBackend::Opening opening = backend->open();
    m_damage = opening.damage;
    m_damagedCopyPath = opening.damagedCopyPath;
    switch (opening.state) {
    case SqliteBackend::Opening::State::Ok:
        break;
    case SqliteBackend::Opening::State::Damaged:
        m_openState = OpenState::Damaged;
        break;
    case SqliteBackend::Opening::State::Unreadable:
        m_openState = OpenState::Unreadable;
        // The file stays as it is: nothing may be written over it.
        return;
    }
    m_backend = std::move(backend);
#endif
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::defaultFilePath()
{
#ifdef Q_OS_WIN
    // Where the program's data has always lived, so it is read as it is.
    return Layout::registryKey();
#else
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') +
                           QLatin1String(kApplication);
    return folder + QLatin1Char('/') + QLatin1String(kApplication) + QLatin1String(".db");
#endif
}

QString SettingsStore::earlierSettingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           QLatin1String(kApplication) + QLatin1String(".ini");
}

SettingsStore::Import SettingsStore::importEarlierSettings(const QString& iniPath)
{
#ifdef Q_OS_WIN
    Q_UNUSED(iniPath);
    return Import::Nothing;
#else
    auto* sqlite = dynamic_cast<SqliteBackend*>(m_backend.get());
    if (!sqlite || sqlite->exists() || !QFileInfo(iniPath).isFile())
        return Import::Nothing;

    // Read as the program that wrote it read it.
    QList<StoredValue> values;
    {
        QSettings ini(iniPath, QSettings::IniFormat);
        const QStringList keys = ini.allKeys();
        for (const QString& path : keys) {
            const qsizetype slash = path.indexOf(QLatin1Char('/'));
            const QVariant value = ini.value(path);
            const QString text = value.typeId() == QMetaType::QStringList
                                     ? value.toStringList().join(QStringLiteral(", "))
                                     : value.toString();
            if (slash < 0)
                values.append({QStringLiteral("General"), path, text});
            else
                values.append({path.left(slash), path.mid(slash + 1), text});
        }
    }
    Transaction transaction(*this);
    for (const StoredValue& value : values)
        saveSetting(value.section, value.key, value.value);
    if (!transaction.commit())
        return Import::Failed;
    // Imported once: the next start finds the database.
    QFile::rename(iniPath, iniPath + QStringLiteral(".imported"));
    return Import::Imported;
#endif
}

void SettingsStore::fail(const QString& error) const
{
    m_lastError = error;
}

QString SettingsStore::getSetting(const QString& section, const QString& key, const QString& defaultValue) const
{
    ++m_reads;
    if (!m_backend)
        return defaultValue;
    return m_backend->value(section, key).value_or(defaultValue);
}

std::optional<QString> SettingsStore::stored(const Setting& setting) const
{
    ++m_reads;
    if (!m_backend)
        return std::nullopt;
    return m_backend->value(setting.section, setting.key);
}

StoreValues SettingsStore::readSections(const QStringList& sections) const
{
    ++m_reads;
    StoreValues values;
    if (m_backend)
        m_backend->readSections(sections, values);
    return values;
}

QList<StoredValue> SettingsStore::readAll() const
{
    ++m_reads;
    return m_backend ? m_backend->readAll() : QList<StoredValue>();
}

bool SettingsStore::write(const std::function<bool(StoreBackend&)>& change)
{
    if (!m_backend) {
        fail(m_openState == OpenState::Unreadable
                 ? tr("Orvanta's data file could not be read, so Orvanta does not change it:\n%1")
                       .arg(QDir::toNativeSeparators(m_path))
                 : tr("Orvanta's data file is closed."));
        m_transactionFailed = true;
        return false;
    }
    if (m_transactionDepth > 0) {
        // One failed change fails the whole transaction; what follows is not tried.
        if (m_transactionFailed)
            return false;
        if (!change(*m_backend)) {
            m_transactionFailed = true;
            fail(m_backend->error());
            return false;
        }
        return true;
    }
    Transaction transaction(*this);
    if (!m_transactionFailed && !change(*m_backend)) {
        m_transactionFailed = true;
        fail(m_backend->error());
    }
    return transaction.commit();
}

bool SettingsStore::saveSetting(const QString& section, const QString& key, const QString& value)
{
    return write([&](StoreBackend& backend) { return backend.save(section, key, value); });
}

bool SettingsStore::deleteSetting(const QString& section)
{
    return write([&](StoreBackend& backend) { return backend.removeSection(section); });
}

bool SettingsStore::deleteAll()
{
    const bool deleted = write([](StoreBackend& backend) { return backend.removeAll(); });
    if (deleted)
        eraseOverwritten();
    return deleted;
}

bool SettingsStore::markSettingsSaved()
{
    return save(Layout::signature(), Layout::kSignatureValue);
}

void SettingsStore::eraseOverwritten()
{
    if (m_backend && m_transactionDepth == 0)
        m_backend->eraseOverwritten();
}

void SettingsStore::close()
{
    m_backend.reset();
}

SettingsStore::Transaction::Transaction(SettingsStore& store) : m_store(store)
{
    if (m_store.m_transactionDepth++ > 0)
        return;
    m_store.m_transactionFailed = false;
    if (m_store.m_backend && !m_store.m_backend->begin()) {
        m_store.m_transactionFailed = true;
        m_store.fail(m_store.m_backend->error());
    }
}

SettingsStore::Transaction::~Transaction()
{
    if (!m_done) {
        m_store.m_transactionFailed = true;
        commit();
    }
}

bool SettingsStore::Transaction::commit()
{
    if (m_done)
        return !m_store.m_transactionFailed;
    m_done = true;
    if (--m_store.m_transactionDepth > 0)
        return !m_store.m_transactionFailed;
    StoreBackend* backend = m_store.m_backend.get();
    if (!backend) {
        m_store.m_transactionFailed = true;
        return false;
    }
    if (m_store.m_transactionFailed) {
        backend->rollback();
        return false;
    }
    if (!backend->commit()) {
        m_store.m_transactionFailed = true;
        m_store.fail(backend->error());
        backend->rollback();
        return false;
    }
    return true;
}
