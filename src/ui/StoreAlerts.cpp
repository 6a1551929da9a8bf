#include "ui/StoreAlerts.h"

#include "store/SettingsStore.h"
#include "ui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>

namespace StoreAlerts {

namespace {
const QString kTitle = QStringLiteral("Orvanta");
}

void watch(SettingsStore& store, Dialogs& dialogs, QObject* context)
{
    QObject::connect(&store, &SettingsStore::writeFailed, context, [&dialogs](const QString& reason) {
        dialogs.message(reason, kTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
    });
}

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
        dialogs.message(QCoreApplication::translate(
                            "StoreAlerts", "The settings file\n%1\nis damaged and could only be read in part.\n\n"
                                           "A copy of it as it was has been kept as\n%2\n\n"
                                           "Orvanta goes on with what could be read.")
                            .arg(file, QDir::toNativeSeparators(store.damagedCopyPath())),
                        kTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Exclamation);
        return true;
    case SettingsStore::OpenState::Unreadable:
        dialogs.message(QCoreApplication::translate("StoreAlerts",
                                                    "The settings file\n%1\ncould not be read.\n\n"
                                                    "Orvanta leaves it untouched and ends now. Check that you may "
                                                    "read and write it, then start Orvanta again.")
                            .arg(file),
                        kTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
        return false;
    }
    return true;
}

} // namespace StoreAlerts
