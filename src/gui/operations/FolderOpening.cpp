// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/FolderOpening.h"

#include "store/LineBreak.h"
#include "ui/Dialogs.h"
#include "ui/Launcher.h"

#include <QWidget>

namespace {

// Launcher's error codes are grouped into reasons. Path-not-found and file-not-found both mean the
// folder is missing, and no-association and cannot-start both mean no file manager started.
void reportNotOpened(Dialogs& dialogs, const QString& path, int error)
{
    QString reason;
    switch (error) {
    case Launcher::kPathNotFound:
    case Launcher::kFileNotFound:
        reason = QStringLiteral("It was not found: it may have been moved, renamed or deleted.");
        break;
    case Launcher::kNoAssociation:
    case Launcher::kCannotStart:
        reason = QStringLiteral("No file manager could be started to show it.");
        break;
    // Any other code is shown as its number, so codes without a reason of their own still reach
    // the user.
    default:
        reason = QStringLiteral("The file manager reported error %1.").arg(error);
        break;
    }
    dialogs.message(QStringLiteral("The folder of this Folder-Location could not be opened:") + kCrLf + path + kCrLf +
                        kCrLf + reason,
                    QStringLiteral("Open Location"), Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
}

} // namespace

// An empty path never reaches the launcher and gets the empty-location box instead. A non-empty
// one is handed to the launcher, which calls back only to report an error.
void FolderOpening::openFolder(const QString& path)
{
    if (!path.isEmpty()) {
        // The file manager is not started for a folder that does not exist, so that failure is
        // reported here.
        Dialogs& dialogs = m_services.dialogs;
        // path is captured by value because the error may come after openFolder has returned.
        // m_window bounds how long the callback may be kept.
        m_services.launcher.openFolder(path, Launcher::WindowState::NormalWithFocus, m_window,
                                       [&dialogs, path](int error) { reportNotOpened(dialogs, path, error); });
        // Returning here keeps the empty-location box for the empty path alone.
        return;
    }
    m_services.dialogs.message(
        QStringLiteral("The Folder-Location was found empty.") + kCrLf + kCrLf +
            QStringLiteral("To memorize a new folder-path in this Folder-Location, right-click on this "
                           "Folder-Location again and choose ''New Folder Location...''"),
        QStringLiteral("Open Location"), Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
}
