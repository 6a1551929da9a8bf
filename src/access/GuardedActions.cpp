#include "access/GuardedActions.h"

#include "access/AccessCode.h"
#include "access/frmAccess.h"
#include "browser/Form1.h"
#include "shared/ConfirmByCode.h"
#include "store/SettingsStore.h"
#include "ui/Dialogs.h"
#include "ui/ProgramEnder.h"

#include <QPushButton>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kTitle = QStringLiteral("Orvanta");
const QString kCriticalActionWarning = QStringLiteral(" Orvanta: Critical Action Warning");

} // namespace

bool RecheckAccess(Form1& form)
{
    // The gate is loaded afresh for every re-check and unloaded when it closes.
    frmAccess gate(form.services(), form);
    gate.Load();
    gate.resetButton()->setEnabled(false);
    form.setTag(RequestMarker::kRequested);
    form.services().dialogs.exec(gate);
    return form.Tag() == RequestMarker::kAccepted;
}

void ChangeAccessCode(Form1& form)
{
    Services& services = form.services();
    const Dialogs::Answer answer = services.dialogs.message(
        QStringLiteral("Are you sure you wish to change the existing Access-Code?") + kCrLf + kCrLf +
            QStringLiteral("Once you successfully change the Access-Code, Orvanta will automatically exit and you "
                           "will require to start it again."),
        QStringLiteral("Orvanta 1.0"), Dialogs::Buttons::YesNo, Dialogs::Icon::Question);
    if (answer == Dialogs::Answer::Yes) {
        if (!RecheckAccess(form)) {
            services.dialogs.message(QStringLiteral("Access Denied"), kTitle, Dialogs::Buttons::Ok,
                                     Dialogs::Icon::Critical);
            form.setTag(QString());
            return;
        }
        services.store.SaveSetting(AccessCode::kSection, AccessCode::kKey, QString());
        MarkSettingsSaved(services.store);
        form.setTag(QString());
        services.dialogs.message(QStringLiteral("The current Access-Code has been successfully reset. Please "
                                                "launch Orvanta again and register a new Access-Code."),
                                 kTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Information);
        services.ender.EndProgram();
    }
    form.setTag(QString());
}

void VerifyAccessForDeleteAll(Form1& form)
{
    Services& services = form.services();
    if (RecheckAccess(form)) {
        form.setTag(QString());
        DeleteAllInformation(services);
        form.setTag(QString());
        return;
    }
    services.dialogs.message(QStringLiteral("Invalid Access-Code detected. You must enter your valid Access-ID before "
                                            "you can take this action."),
                             QStringLiteral("Orvanta: Invalid Access-Code"), Dialogs::Buttons::Ok,
                             Dialogs::Icon::Critical);
    services.dialogs.message(QStringLiteral("Invalid Access-Code.") + kCrLf + kCrLf +
                                 QStringLiteral("(Ending session for security reasons)."),
                             QStringLiteral("Orvanta: Unauthorized Access"), Dialogs::Buttons::Ok,
                             Dialogs::Icon::Critical);
    services.ender.EndProgram();
}

void DeleteAllInformation(const Services& services)
{
    const Dialogs::Answer answer = services.dialogs.message(
        QStringLiteral("WARNING!") + kCrLf + kCrLf +
            QStringLiteral("YOU ARE ABOUT TO DELETE ALL THE CABINETS, SHELVES & FOLDER-LOCATIONS CURRENTLY STORED IN "
                           "ORVANTA!") +
            kCrLf + kCrLf + QStringLiteral("THIS ACTION CANNOT BE UNDONE!") + kCrLf + kCrLf +
            QStringLiteral("Are you sure?"),
        kCriticalActionWarning, Dialogs::Buttons::YesNo, Dialogs::Icon::Exclamation);
    if (answer != Dialogs::Answer::Yes)
        return;
    if (!ConfirmByNumber(services.dialogs, kCriticalActionWarning,
                         QStringLiteral("DELETING ALL CABINETS, SHELVES & FOLDER LOCATIONS!") + kCrLf + kCrLf +
                             QStringLiteral("Please enter "),
                         QStringLiteral(" in the cell below to confirm this deletion:")))
        return;
    services.store.DeleteSetting();
    services.dialogs.message(QStringLiteral("All settings deleted. Please click OK and launch Orvanta again."), kTitle,
                             Dialogs::Buttons::Ok, Dialogs::Icon::Information);
    services.ender.EndProgram();
}
