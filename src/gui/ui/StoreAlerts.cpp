// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StoreAlerts.h"

#include "store/SettingsStore.h"
#include "ui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>

namespace StoreAlerts {

namespace {

// Title of every message box shown from this namespace.
const QString kTitle = QStringLiteral("Orvanta");

// Translations are looked up under the fixed context "StoreAlerts", because these free functions
// have no class of their own to give one.
QString tr(const char* text)
{
    return QCoreApplication::translate("StoreAlerts", text);
}

} // namespace

// Shows the store's last error as the main text and its cause as the details, as the store holds
// them now, so it belongs right after the store call that failed.
void reportNotStored(const SettingsStore& store, Dialogs& dialogs)
{
    dialogs.messageWithDetails(store.lastError(), kTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Critical,
                               store.lastCause());
}

// Only tells the user that the program ends; ending it is left to the caller.
void reportNotRead(const SettingsStore& store, Dialogs& dialogs)
{
    dialogs.messageWithDetails(store.lastError() + QStringLiteral("\n\n") +
                                   tr("Orvanta ends now; nothing was changed."),
                               kTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Critical, store.lastCause());
}

bool reportOpening(const SettingsStore& store, Dialogs& dialogs)
{
    // The path in the platform's own separators, used in both messages below.
    const QString file = QDir::toNativeSeparators(store.filePath());
    switch (store.openState()) {
    case SettingsStore::OpenState::Ok:
        return true;
    case SettingsStore::OpenState::Damaged: {
        // The kept-values sentence is picked by count: 0 gives "nothing stored", 1 the singular,
        // and 3 gives "the 3 values that were sound". The lost sections and the note on unread
        // values are then appended, each after a space.
        QString kept = tr("Orvanta starts again with nothing stored.");
        if (store.keptValues() == 1)
            kept = tr("Orvanta starts again with the one value that was sound.");
        else if (store.keptValues() > 1)
            kept = tr("Orvanta starts again with the %1 values that were sound.").arg(store.keptValues());
        if (!store.lostSections().isEmpty())
            kept +=
                QLatin1Char(' ') +
                tr("The values of these sections were lost: %1.").arg(store.lostSections().join(QStringLiteral(", ")));
        if (store.someValuesUnread())
            kept += QLatin1Char(' ') + tr("Some values could not be read at all.");
        // Four placeholders: the file, the store's description of the damage, the path of the copy
        // kept, and the kept-values sentence.
        dialogs.message(tr("Orvanta's data file\n%1\nis damaged. %2\n\n"
                           "A copy of it as it was has been kept as\n%3\n\n%4\n\n"
                           "To bring back what was lost from a backup, register an access code, then choose "
                           "Settings \u25b8 Restore from Backup....")
                            .arg(file, store.damage(), QDir::toNativeSeparators(store.damagedCopyPath()), kept),
                        kTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Exclamation);
        // A damaged file was started afresh, so the program may go on.
        return true;
    }
    // The file was left untouched and cannot be used, so false makes the caller end.
    case SettingsStore::OpenState::CannotCheck:
        dialogs.message(tr("Orvanta's data file\n%1\ncannot be checked now. %2\n\n"
                           "Orvanta leaves it untouched and ends now. Close any other program that uses it, check "
                           "that you may read and write the file and its folder, then start Orvanta again.")
                            .arg(file, store.damage()),
                        kTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
        return false;
    }
    // An open state not handled above counts as usable.
    return true;
}

bool importEarlierSettings(SettingsStore& store, const QString& iniPath, Dialogs& dialogs)
{
    // The import runs first, and what it erased and cut is then read back from the store. The
    // removal notes below are shown whatever the import's outcome, while the note on cut names is
    // shown only after a full import.
    const SettingsStore::Import import = store.importEarlierSettings(iniPath);
    // The file behind another name is someone else's: the user hears that it still holds the code.
    if (store.lastErased() == SettingsStore::Erased::LinkRemoved)
        dialogs.message(tr("Orvanta has taken over its settings from\n%1\n\nThat name was a link to\n%2\n\nOrvanta "
                           "removed the link only. The file it points to is left as it was, and still holds the "
                           "access code in an older form that gives it away: remove it yourself if you no longer "
                           "need it.")
                            .arg(QDir::toNativeSeparators(iniPath), QDir::toNativeSeparators(store.erasedLinkTarget())),
                        kTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Information);
    else if (store.lastErased() == SettingsStore::Erased::NameRemoved)
        dialogs.message(tr("Orvanta has taken over its settings from\n%1\n\nThe file has other names too. Orvanta "
                           "removed this name only; under its other names the file is left as it was, and still "
                           "holds the access code in an older form that gives it away: remove it yourself if you no "
                           "longer need it.")
                            .arg(QDir::toNativeSeparators(iniPath)),
                        kTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Information);
    if (import == SettingsStore::Import::Imported && !store.lastImportCut().isEmpty())
        dialogs.message(tr("Orvanta has taken over its settings from\n%1\n\nThese names and titles were longer than "
                           "Orvanta keeps them and have been cut: %2.")
                            .arg(QDir::toNativeSeparators(iniPath), store.lastImportCut().join(QStringLiteral(", "))),
                        kTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Information);
    // Any outcome other than Failed lets the start go on, including one where nothing was
    // imported.
    if (import != SettingsStore::Import::Failed)
        return true;
    dialogs.message(tr("Orvanta could not take over its settings from\n%1\n\n%2\n\n"
                       "The file is left as it was; Orvanta tries again at its next start.")
                        .arg(QDir::toNativeSeparators(iniPath), store.lastError()),
                    kTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
    // False only after the failure was shown.
    return false;
}

} // namespace StoreAlerts
