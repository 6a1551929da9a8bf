// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/PathCommands.h"

#include "store/LineBreak.h"
#include "ui/Dialogs.h"
#include "ui/Launcher.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

// Each title is shared by that command's empty-location box and, for the terminal, its failure
// box.
const QString kTerminalTitle = QStringLiteral("Open in Terminal");
const QString kCopyTitle = QStringLiteral("Copy Path");

// Only kPathNotFound gets the text naming the folder. Every other code is taken to mean no
// terminal program started.
void reportNoTerminal(Dialogs& dialogs, const QString& path, int error)
{
    const QString text =
        error == Launcher::kPathNotFound
            ? QStringLiteral("No terminal could be opened in the folder of this Folder-Location:") + kCrLf + path +
                  kCrLf + kCrLf +
                  QStringLiteral("It was not found: it may have been moved, renamed or deleted, or it is not "
                                 "reachable now.")
            : QStringLiteral("No terminal program could be started.") + kCrLf + kCrLf +
                  QStringLiteral("Install one, or set the TERMINAL variable to the terminal you use.");
    dialogs.message(text, kTerminalTitle, Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
}

} // namespace

// Both commands pass through here, so an empty folder-location gets the same box under the
// command's own title.
bool PathCommands::holdsFolder(const QString& path, const QString& title)
{
    if (!path.isEmpty())
        return true;
    m_services.dialogs.message(QStringLiteral("The Folder-Location was found empty."), title, Dialogs::Buttons::Ok,
                               Dialogs::Icon::Critical);
    return false;
}

void PathCommands::openTerminal(const QString& path)
{
    if (!holdsFolder(path, kTerminalTitle))
        return;
    Dialogs& dialogs = m_services.dialogs;
    // path is copied into the callback because a failure may be reported after this returns.
    // m_window bounds how long the callback may be kept.
    m_services.launcher.openTerminal(path, m_window,
                                     [&dialogs, path](int error) { reportNoTerminal(dialogs, path, error); });
}

void PathCommands::copyPath(const QString& path)
{
    if (!holdsFolder(path, kCopyTitle))
        return;
    // QClipboard takes ownership of the object it is given, so a new one is made for each copy.
    QGuiApplication::clipboard()->setMimeData(clipboardData(path));
}

QMimeData* PathCommands::clipboardData(const QString& path)
{
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path)});
    data->setText(path);
    return data;
}
