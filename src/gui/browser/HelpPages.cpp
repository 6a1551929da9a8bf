// SPDX-License-Identifier: GPL-3.0-or-later
#include "browser/HelpPages.h"

#include "store/LineBreak.h"
#include "ui/Dialogs.h"
#include "ui/Launcher.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kMasterPage = QStringLiteral("QuelmHelp.htm");

} // namespace

HelpPages::HelpPages(const Services& services, QObject* context, const QString& programFolder)
    : m_services(services), m_context(context), m_programFolder(programFolder)
{
}

QString HelpPages::masterPagePath() const
{
    // The page is looked for first beside the program, and then under the folder that
    // ORVANTA_HELP_FROM_PROGRAM gives relative to the program folder. cleanPath resolves any ".."
    // in that relative part.
    const QString beside = QDir(m_programFolder).filePath(kMasterPage);
    const QString installed = QDir::cleanPath(
        m_programFolder + QLatin1Char('/') + QLatin1String(ORVANTA_HELP_FROM_PROGRAM) + QLatin1Char('/') + kMasterPage);
    // The installed path is used only when the page is missing beside the program and present
    // there. Otherwise the path beside the program is returned even when the page is missing, so
    // the failure refers to that path.
    if (!QFileInfo::exists(beside) && QFileInfo::exists(installed))
        return installed;
    return beside;
}

void HelpPages::openHelpFile()
{
    // Failures are told later, when the viewer has not come up; this object may be gone by then.
    Dialogs* dialogs = &m_services.dialogs;
    // The launcher reports a failure later through the callback. The callback captures only the
    // dialogs pointer, not this, so it still works after this object is gone.
    m_services.launcher.openDocument(masterPagePath(), m_context,
                                     [dialogs](int errorNumber) { reportFailure(*dialogs, errorNumber); });
}

QString HelpPages::messageFor(int errorNumber)
{
    // Each known failure number maps to a fixed message, and any other number gives "Unknown
    // error".
    switch (errorNumber) {
    case 2:
        return QStringLiteral("File not found");
    case 3:
        return QStringLiteral("Path not found");
    case 5:
        return QStringLiteral("Access denied");
    case 8:
        return QStringLiteral("Out of memory");
    case 11:
        return QStringLiteral("Invalid EXE file or error in EXE image");
    case 26:
        return QStringLiteral("A sharing violation occurred");
    case 27:
        return QStringLiteral("Incomplete or invalid file association");
    case 28:
        return QStringLiteral("DDE Time out");
    case 29:
        return QStringLiteral("DDE transaction failed");
    case 30:
        return QStringLiteral("DDE busy");
    case 31:
        return QStringLiteral("No association for file extension");
    case 32:
        return QStringLiteral("DLL not found");
    default:
        return QStringLiteral("Unknown error");
    }
}

void HelpPages::reportFailure(Dialogs& dialogs, int errorNumber)
{
    // The message for the particular failure is shown first, then the general one that lists the
    // help pages.
    dialogs.message(messageFor(errorNumber), QStringLiteral("Orvanta"), Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
    dispHelpFileError(dialogs);
}

void HelpPages::dispHelpFileError(Dialogs& dialogs)
{
    // This message is also public and static, so it can be shown without a HelpPages object or a
    // failure number.
    dialogs.message(
        QStringLiteral("The Orvanta Master Help File (QuelmHelp.htm) was not found in the folder where you installed "
                       "Orvanta.") +
            kCrLf + kCrLf +
            QStringLiteral("Please make sure that the following help files exist in the Orvanta installtion folder:") +
            kCrLf + kCrLf + QStringLiteral("QuelmHelp.htm") + kCrLf + QStringLiteral("HlpPrefs.htm") + kCrLf +
            QStringLiteral("HlpOverview.htm"),
        QStringLiteral(" Help files not found."), Dialogs::Buttons::Ok, Dialogs::Icon::Exclamation);
}
