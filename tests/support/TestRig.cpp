/*
 * Gives a test a settings store on an ini file in a temporary folder, with writes that go straight
 * to disk and reads that check the file itself. put writes through the store and flushes at once.
 * onDisk and sectionOnDisk read a freshly named copy through QSettings, so neither the store nor
 * an earlier read's cache can answer in place of the file. reopen builds a new store on the same
 * path.
 */
#include "TestRig.h"

#include <QFile>
#include <QSettings>
#include <QTest>

namespace {

// QSettings answers every object on one path from a per-file cache, so each look at the disk
// reads a copy under a name never used before.
QString freshCopy(const QTemporaryDir& dir, const QString& storePath)
{
    // Shared by every rig in the process, so copies never collide: the first read makes
    // ondisk-1.ini, the next ondisk-2.ini. QFile::copy would fail on a name already taken.
    static int counter = 0;
    const QString copy = dir.filePath(QStringLiteral("ondisk-%1.ini").arg(++counter));
    QFile::copy(storePath, copy);
    return copy;
}

} // namespace

TestRig::TestRig() : storePath(dir.filePath(QStringLiteral("Orvanta1_0.ini")))
{
    store = std::make_unique<SettingsStore>(storePath);
}

QString TestRig::fileText() const
{
    QFile file(storePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void TestRig::put(const QString& section, const QString& key, const QString& value)
{
    store->SaveSetting(section, key, value);
    store->flush();
}

QString TestRig::onDisk(const QString& section, const QString& key, const QString& defaultValue) const
{
    // If the store file is not there yet, the copy fails and QSettings reads nothing, so every key
    // gives its default.
    QSettings settings(freshCopy(dir, storePath), QSettings::IniFormat);
    const QVariant value = settings.value(section + QLatin1Char('/') + key);
    // An absent key gives an invalid QVariant, which picks the default; a key stored with an empty
    // value returns the empty string.
    return value.isValid() ? value.toString() : defaultValue;
}

bool TestRig::sectionOnDisk(const QString& section) const
{
    QSettings settings(freshCopy(dir, storePath), QSettings::IniFormat);
    return settings.childGroups().contains(section);
}

void TestRig::reopen()
{
    store->flush();
    store.reset();
    store = std::make_unique<SettingsStore>(storePath);
}
