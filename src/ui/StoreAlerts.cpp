// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StoreAlerts.h"

#include "store/SettingsStore.h"
#include "ui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>

namespace StoreAlerts {

namespace {

const QString kTitle = QStringLiteral("Orvanta");

QString tr(const char* text)
{
    return QCoreApplication::translate("StoreAlerts", text);
}

} // namespace

void reportNotStored(const SettingsStore& store, Dialogs& dialogs)
{
    dialogs.message(store.lastError(), kTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
}

bool reportOpening(const SettingsStore& store, Dialogs& dialogs)
{
    const QString file = QDir::toNativeSeparators(store.filePath());
    switch (store.openState()) {
    case SettingsStore::OpenState::Ok:
        return true;
    case SettingsStore::OpenState::Damaged:
        dialogs.message(tr("Orvanta's data file\n%1\nis damaged and cannot be used. %2\n\n"
                           "A copy of it as it was has been kept as\n%3\n\n"
                           "Orvanta starts again with nothing stored.")
                            .arg(file, store.damage(), QDir::toNativeSeparators(store.damagedCopyPath())),
                        kTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Exclamation);
        return true;
    case SettingsStore::OpenState::Unreadable:
        dialogs.message(tr("Orvanta's data file\n%1\ncould not be read.\n\n"
                           "Orvanta leaves it untouched and ends now. Check that you may read and write it, then "
                           "start Orvanta again.")
                            .arg(file),
                        kTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
        return false;
    }
    return true;
}

bool importEarlierSettings(SettingsStore& store, const QString& iniPath, Dialogs& dialogs)
{
    if (store.importEarlierSettings(iniPath) != SettingsStore::Import::Failed)
        return true;
    dialogs.message(tr("Orvanta could not take over its settings from\n%1\n\n%2\n\n"
                       "The file is left as it was; Orvanta tries again at its next start.")
                        .arg(QDir::toNativeSeparators(iniPath), store.lastError()),
                    kTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
    return false;
}

} // namespace StoreAlerts
