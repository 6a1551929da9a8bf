// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/BackupExport.h"

#include "store/Layout.h"
#include "store/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSaveFile>
#include <QStringEncoder>

namespace BackupExport {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString quoted(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QString text(const SettingsStore& store)
{
    // One read: every value as of one moment.
    const QList<StoredValue> values = store.readAll();
    QString text = QStringLiteral("Windows Registry Editor Version 5.00") + kCrLf + kCrLf;
    text += QLatin1Char('[') + Layout::registryKey() + QLatin1Char(']') + kCrLf;
    QString section;
    for (const StoredValue& value : values) {
        if (section.isNull() || value.section.compare(section, Qt::CaseInsensitive) != 0) {
            section = value.section;
            text += kCrLf + QLatin1Char('[') + Layout::registryKey() + QLatin1Char('\\') + section + QLatin1Char(']') +
                    kCrLf;
        }
        text += quoted(value.key) + QLatin1Char('=') + quoted(value.value) + kCrLf;
    }
    return text + kCrLf;
}

std::optional<QString> exportSettings(const SettingsStore& store, const QString& filePath)
{
    const auto failed = [&filePath](const QString& why) {
        return QCoreApplication::translate("BackupExport", "%1: %2").arg(QDir::toNativeSeparators(filePath), why);
    };
#ifdef Q_OS_WIN
    // The registry editor exports the key itself, hidden, and is not waited for.
    if (!QProcess::startDetached(QStringLiteral("regedit.exe"),
                                 {QStringLiteral("/s"), QStringLiteral("/e"), filePath, Layout::registryKey()}))
        return failed(QCoreApplication::translate("BackupExport", "The registry editor could not be started."));
    return std::nullopt;
#endif
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    // The backup holds everything stored, the access code's hash among it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray bytes = utf16.encode(text(store));
    if (file.write(bytes) != bytes.size() || !file.commit())
        return failed(file.errorString());
    return std::nullopt;
}

} // namespace BackupExport
