// SPDX-License-Identifier: GPL-3.0-or-later
#include "access/GuardedActions.h"

#include "access/AccessGate.h"
#include "access/InformationEraser.h"
#include "store/AccessCode.h"
#include "store/LineBreak.h"
#include "ui/Dialogs.h"
#include "ui/ProgramEnder.h"
#include "ui/StoreAlerts.h"

#include <QPushButton>

namespace {

// Caption of the access-denied message and of the message after a successful reset.
const QString kTitle = QStringLiteral("Orvanta");

} // namespace

// The two-argument constructor makes the gate a re-check over m_window; its result is read only
// after the modal run has ended.
GuardedActions::Recheck GuardedActions::recheckAccess()
{
    // The gate is loaded afresh for every re-check and goes when it closes. A code that could not
    // be read has been reported, and the program ended, by the load: no gate is shown then.
    AccessGate gate(m_services, m_window);
    if (!gate.load())
        return Recheck::ProgramEnded;
    m_services.dialogs.exec(gate);
    // A wrong code, Escape and the close box all leave accepted() false, so each of them counts as
    // Refused.
    return gate.accepted() ? Recheck::Accepted : Recheck::Refused;
}

void GuardedActions::changeAccessCode()
{
    Dialogs& dialogs = m_services.dialogs;
    const Dialogs::Answer answer = dialogs.message(
        QStringLiteral("Are you sure you wish to change the existing Access-Code?") + kCrLf + kCrLf +
            QStringLiteral("Once you successfully change the Access-Code, Orvanta will automatically exit and you "
                           "will require to start it again."),
        QStringLiteral("Orvanta 1.0"), Dialogs::Buttons::YesNo, Dialogs::Icon::Question);
    // Any answer but Yes, including a closed message box, returns with the stored code untouched.
    if (answer != Dialogs::Answer::Yes)
        return;
    const Recheck recheck = recheckAccess();
    if (recheck == Recheck::ProgramEnded)
        return;
    // A refused re-check is told to the user, but unlike verifyAccessForDeleteAll the program goes
    // on running.
    if (recheck == Recheck::Refused) {
        dialogs.message(QStringLiteral("Access Denied"), kTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
        return;
    }
    // The code is removed only after an accepted re-check; when removal fails, the store's problem
    // is reported and the program keeps running, with no reset message shown.
    if (!AccessCode::remove(m_services.store)) {
        StoreAlerts::reportNotStored(m_services.store, dialogs);
        return;
    }
    dialogs.message(QStringLiteral("The current Access-Code has been successfully reset. Please launch Orvanta again "
                                   "and register a new Access-Code."),
                    kTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Information);
    m_services.ender.endProgram();
}

void GuardedActions::verifyAccessForDeleteAll()
{
    Dialogs& dialogs = m_services.dialogs;
    const Recheck recheck = recheckAccess();
    if (recheck == Recheck::ProgramEnded)
        return;
    // Only an accepted re-check reaches the eraser, which still asks its own warning and
    // confirmation number before it deletes anything.
    if (recheck == Recheck::Accepted) {
        InformationEraser(m_services).deleteAllInformation();
        return;
    }
    // A refusal here, whether a wrong code, Escape or the close box, shows these two messages in
    // turn and then ends the program.
    dialogs.message(QStringLiteral("Invalid Access-Code detected. You must enter your valid Access-ID before you can "
                                   "take this action."),
                    QStringLiteral("Orvanta: Invalid Access-Code"), Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
    dialogs.message(QStringLiteral("Invalid Access-Code.") + kCrLf + kCrLf +
                        QStringLiteral("(Ending session for security reasons)."),
                    QStringLiteral("Orvanta: Unauthorized Access"), Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
    m_services.ender.endProgram();
}
