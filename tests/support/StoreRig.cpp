#include "StoreRig.h"

#include <QFile>
#include <QSettings>

namespace {

// QSettings answers every object on one path from a per-file cache, so each look at the disk
// reads a copy under a name never used before.
QString freshCopy(const QTemporaryDir& dir, const QString& storePath)
{
    static int counter = 0;
    const QString copy = dir.filePath(QStringLiteral("ondisk-%1.ini").arg(++counter));
    QFile::copy(storePath, copy);
    return copy;
}

} // namespace

StoreRig::StoreRig() : storePath(dir.filePath(QStringLiteral("Orvanta1_0.ini")))
{
    store = std::make_unique<SettingsStore>(storePath);
}

void StoreRig::put(const QString& section, const QString& key, const QString& value)
{
    store->saveSetting(section, key, value);
    store->flush();
}

QString StoreRig::onDisk(const QString& section, const QString& key, const QString& defaultValue) const
{
    QSettings settings(freshCopy(dir, storePath), QSettings::IniFormat);
    const QVariant value = settings.value(section + QLatin1Char('/') + key);
    return value.isValid() ? value.toString() : defaultValue;
}

bool StoreRig::sectionOnDisk(const QString& section) const
{
    QSettings settings(freshCopy(dir, storePath), QSettings::IniFormat);
    return settings.childGroups().contains(section);
}

QString StoreRig::contents() const
{
    QSettings settings(freshCopy(dir, storePath), QSettings::IniFormat);
    QStringList lines;
    const QStringList keys = settings.allKeys();
    for (const QString& key : keys)
        lines.append(key + QLatin1Char('=') + settings.value(key).toString());
    lines.sort();
    return lines.join(QLatin1Char('\n'));
}

QByteArray StoreRig::fileBytes() const
{
    QFile file(storePath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool StoreRig::fileExists() const
{
    return QFile::exists(storePath);
}

void StoreRig::reopen()
{
    store->flush();
    store.reset();
    store = std::make_unique<SettingsStore>(storePath);
}
