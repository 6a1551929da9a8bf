#include "store/SettingsStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

QString keyPath(const QString& section, const QString& key)
{
    return section + QLatin1Char('/') + key;
}

} // namespace

SettingsStore::SettingsStore(const QString& filePath, QObject* parent) : QObject(parent), m_filePath(filePath)
{
    open();
}

SettingsStore::~SettingsStore()
{
    if (m_openState != OpenState::Unreadable)
        flush();
}

QString SettingsStore::defaultFilePath()
{
#ifdef Q_OS_WIN
    // Where earlier versions kept the same sections and keys, so their data is read as it is.
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\") + QLatin1String(kApplication);
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           QLatin1String(kApplication) + QLatin1String(".ini");
#endif
}

bool SettingsStore::isRegistry() const
{
#ifdef Q_OS_WIN
    return m_filePath.startsWith(QLatin1String("HKEY_"));
#else
    return false;
#endif
}

std::unique_ptr<QSettings> SettingsStore::makeSettings() const
{
    return std::make_unique<QSettings>(m_filePath, isRegistry() ? QSettings::NativeFormat : QSettings::IniFormat);
}

void SettingsStore::open()
{
    if (isRegistry()) {
        m_settings = makeSettings();
        m_fileReady = true;
        return;
    }
    QFileInfo info(m_filePath);
    if (info.exists() && !info.isReadable()) {
        m_openState = OpenState::Unreadable;
        return;
    }
    m_settings = makeSettings();
    if (m_settings->status() != QSettings::FormatError)
        return;

    // QSettings would silently replace a damaged file with what it could salvage at the next
    // write, so keep the original bytes beside it first.
    m_openState = OpenState::Damaged;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    m_damagedCopyPath = m_filePath + QStringLiteral(".damaged-") + stamp;
    QFile::remove(m_damagedCopyPath);
    if (!QFile::copy(m_filePath, m_damagedCopyPath)) {
        // Without a copy the only safe course is to leave the file alone.
        m_damagedCopyPath.clear();
        m_settings.reset();
        m_openState = OpenState::Unreadable;
        return;
    }
    // A fresh object starts with a clean status, so later write errors are told apart.
    m_settings = makeSettings();
}

std::optional<QString> StoreValues::value(const QString& section, const QString& key) const
{
    const auto found = m_values.constFind(keyPath(section, key));
    if (found == m_values.cend())
        return std::nullopt;
    return *found;
}

void StoreValues::insert(const QString& section, const QString& key, const QString& value)
{
    m_values.insert(keyPath(section, key), value);
}

QString SettingsStore::getSetting(const QString& section, const QString& key, const QString& defaultValue) const
{
    ++m_reads;
    if (!m_settings)
        return defaultValue;
    const QVariant value = m_settings->value(keyPath(section, key));
    if (!value.isValid())
        return defaultValue;
    // A value written by another program as a list ("a, b") still reads as its text.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

bool SettingsStore::refuseWhileUnreadable()
{
    if (m_settings)
        return false;
    m_lastError = tr("The settings file could not be read, so Orvanta does not change it:\n%1")
                      .arg(QDir::toNativeSeparators(m_filePath));
    return true;
}

void SettingsStore::createPrivateFile()
{
    if (m_fileReady)
        return;
    // The file holds the access-code hash: only its owner may read it. QSettings keeps the mode
    // of an existing file when it replaces it, so the file is made private before its first write.
    if (!QFileInfo::exists(m_filePath)) {
        QDir().mkpath(QFileInfo(m_filePath).absolutePath());
        QFile file(m_filePath);
        if (!file.open(QIODevice::WriteOnly))
            return; // reported when the write itself fails
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    m_fileReady = true;
}

std::optional<QString> SettingsStore::stored(const Setting& setting) const
{
    ++m_reads;
    if (!m_settings)
        return std::nullopt;
    const QVariant value = m_settings->value(keyPath(setting.section, setting.key));
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

StoreValues SettingsStore::readSections(const QStringList& sections) const
{
    ++m_reads;
    StoreValues values;
    if (!m_settings)
        return values;
    for (const QString& section : sections) {
        m_settings->beginGroup(section);
        const QStringList keys = m_settings->childKeys();
        for (const QString& key : keys) {
            const QVariant value = m_settings->value(key);
            values.insert(section, key,
                          value.typeId() == QMetaType::QStringList ? value.toStringList().join(QStringLiteral(", "))
                                                                   : value.toString());
        }
        m_settings->endGroup();
    }
    return values;
}

bool SettingsStore::saveSetting(const QString& section, const QString& key, const QString& value)
{
    if (refuseWhileUnreadable())
        return false;
    createPrivateFile();
    m_settings->setValue(keyPath(section, key), value);
    scheduleFlush();
    return true;
}

bool SettingsStore::deleteSetting(const QString& section)
{
    if (refuseWhileUnreadable())
        return false;
    createPrivateFile();
    m_settings->remove(section);
    scheduleFlush();
    return true;
}

bool SettingsStore::deleteAll()
{
    if (refuseWhileUnreadable())
        return false;
    createPrivateFile();
    m_settings->clear();
    scheduleFlush();
    return true;
}

void SettingsStore::scheduleFlush()
{
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    QMetaObject::invokeMethod(this, &SettingsStore::flush, Qt::QueuedConnection);
}

bool SettingsStore::flush()
{
    m_flushScheduled = false;
    if (!m_settings)
        return false;
    // QSettings keeps an error status for good. After a failure each attempt uses a new object on
    // the same file: it starts with a clean status and still holds the unwritten changes, which
    // Qt keeps per file until they are written.
    if (m_failing)
        m_settings = makeSettings();
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError) {
        m_failing = false;
        return true;
    }
    if (!m_failing) {
        m_failing = true;
        Q_EMIT writeFailed(tr("Orvanta could not save its settings to the file\n%1\n\n"
                              "Check that the folder exists and that you may write to it. Your changes are kept "
                              "while Orvanta runs and are saved as soon as the file can be written.")
                               .arg(QDir::toNativeSeparators(m_filePath)));
    }
    return false;
}

bool SettingsStore::markSettingsSaved()
{
    return save(Layout::signature(), Layout::kSignatureValue);
}
