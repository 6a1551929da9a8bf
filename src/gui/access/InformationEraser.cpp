// SPDX-License-Identifier: GPL-3.0-or-later
#include "access/InformationEraser.h"

#include "store/LineBreak.h"
#include "store/SettingsStore.h"
#include "ui/ConfirmByCode.h"
#include "ui/Dialogs.h"
#include "ui/ProgramEnder.h"
#include "ui/StoreAlerts.h"

namespace {

// The leading space is part of the caption; both the warning and the number confirmation use it.
const QString kWarningTitle = QStringLiteral(" Orvanta: Critical Action Warning");

} // namespace

void InformationEraser::deleteAllInformation()
{
    Dialogs& dialogs = m_services.dialogs;
    const Dialogs::Answer answer = dialogs.message(
        QStringLiteral("WARNING!") + kCrLf + kCrLf +
            QStringLiteral("YOU ARE ABOUT TO DELETE ALL THE CABINETS, SHELVES & FOLDER-LOCATIONS CURRENTLY STORED IN "
                           "ORVANTA!") +
            kCrLf + kCrLf + QStringLiteral("THIS ACTION CANNOT BE UNDONE!") + kCrLf + kCrLf +
            QStringLiteral("Are you sure?"),
        kWarningTitle, Dialogs::Buttons::YesNo, Dialogs::Icon::Exclamation);
    // Any answer but Yes returns before anything else is asked or deleted.
    if (answer != Dialogs::Answer::Yes)
        return;
    // The prompt is given in two pieces, the text before the number and the text after it, so the
    // number goes between "Please enter " and " in the cell below"; a false result returns with
    // nothing deleted.
    if (!ConfirmByCode::confirmByNumber(dialogs, kWarningTitle,
                                        QStringLiteral("DELETING ALL CABINETS, SHELVES & FOLDER LOCATIONS!") + kCrLf +
                                            kCrLf + QStringLiteral("Please enter "),
                                        QStringLiteral(" in the cell below to confirm this deletion:")))
        return;
    // When the store cannot delete, its problem is reported and the program keeps running.
    if (!m_services.store.deleteAll()) {
        StoreAlerts::reportNotStored(m_services.store, dialogs);
        return;
    }
    dialogs.message(QStringLiteral("All settings deleted. Please click OK and launch Orvanta again."),
                    QStringLiteral("Orvanta"), Dialogs::Buttons::Ok, Dialogs::Icon::Information);
    m_services.ender.endProgram();
}
