// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/XdgLauncher.h"

#include "ui/BlockingWork.h"
#include "ui/FolderChecks.h"
#include "ui/TerminalStarter.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QWindow>

namespace {

// How long xdg-open gets to report a failure; still running after that means the viewer is up.
constexpr int kVerdictMs = 1000;

int errorNumberForExitCode(int exitCode, bool isDocument)
{
    switch (exitCode) {
    case 2: // the file or folder does not exist
        return isDocument ? Launcher::kFileNotFound : Launcher::kPathNotFound;
    case 3: // no program found to open it
    case 4: // that program failed
        return Launcher::kNoAssociation;
    default:
        return Launcher::kUnknown;
    }
}

// How long after a start that is to leave the keyboard alone the keyboard is taken back: a file
// manager that is not running yet takes a few seconds to show its window.
constexpr int kKeepFocusMs = 8000;

// Window managers give each new window the keyboard. For a while after the start this takes it
// back, once, when no window of the program has it any longer, for the window that had it last.
class FocusKeeper : public QObject {
public:
    explicit FocusKeeper(QObject* parent) : QObject(parent), m_last(QGuiApplication::focusWindow())
    {
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &FocusKeeper::focusMoved);
        QTimer::singleShot(kKeepFocusMs, this, [this] { deleteLater(); });
    }

private:
    void focusMoved(QWindow* window)
    {
        if (window) {
            m_last = window;
            return;
        }
        if (m_last && m_last->isVisible()) {
            m_last->raise();
            m_last->requestActivate();
        }
        // Once only: the file manager's window is behind now, and a window the user or another
        // program brings up after it (a second copy's refusal) keeps the keyboard.
        deleteLater();
    }

    QPointer<QWindow> m_last;
};

} // namespace

XdgLauncher::XdgLauncher(QObject* parent) : QObject(parent) {}

void XdgLauncher::openFolder(const QString& path, WindowState state, QObject* context, FailureHandler onFailure)
{
    // xdg-open offers no window states; the desktop decides how the file manager appears. Only
    // one that is to stay out of the way is kept behind, by keeping the keyboard here.
    if (state == WindowState::MinimizedWithoutFocus)
        new FocusKeeper(this);
    start(path, false, context, std::move(onFailure));
}

void XdgLauncher::openDocument(const QString& path, QObject* context, FailureHandler onFailure)
{
    if (!QFileInfo::exists(path)) {
        QPointer<QObject> guard(context);
        QTimer::singleShot(0, this, [guard, onFailure] {
            if (guard && onFailure)
                onFailure(Launcher::kFileNotFound);
        });
        return;
    }
    start(path, true, context, std::move(onFailure));
}

void XdgLauncher::openTerminal(const QString& folder, QObject* context, FailureHandler onFailure)
{
    // The context receives the answer: once it is gone, nothing is told.
    const auto report = [onFailure = std::move(onFailure)](int errorNumber) {
        if (onFailure)
            onFailure(errorNumber);
    };
    const std::optional<TerminalStarter::Command> command =
        TerminalStarter::find(QProcessEnvironment::systemEnvironment());
    if (!command) {
        QTimer::singleShot(0, context, [report] { report(Launcher::kCannotStart); });
        return;
    }
    // The folder may lie on a share that hangs: its look-up and the start run off the drawing
    // thread, and a start without an answer in time counts as a folder not there.
    BlockingWork::run<TerminalStarter::Started>(
        context, FolderChecks::kGiveUpMs,
        [command = *command, folder] { return TerminalStarter::start(command, folder); },
        [report](std::optional<TerminalStarter::Started> started) {
            if (!started || *started == TerminalStarter::Started::FolderNotThere)
                report(Launcher::kPathNotFound);
            else if (*started == TerminalStarter::Started::CannotStart)
                report(Launcher::kCannotStart);
        });
}

void XdgLauncher::start(const QString& path, bool isDocument, QObject* context, FailureHandler onFailure)
{
    // The process belongs to the launcher, not to the window that asked: closing that window
    // must not take the file manager or viewer with it.
    auto* process = new QProcess(this);
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({path});
    QPointer<QObject> guard(context);
    auto reported = std::make_shared<bool>(false);
    auto report = [guard, onFailure = std::move(onFailure), reported](int errorNumber) {
        if (*reported)
            return;
        *reported = true;
        if (guard && onFailure)
            onFailure(errorNumber);
    };
    connect(process, &QProcess::errorOccurred, this, [process, report, isDocument](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            report(isDocument ? Launcher::kNoAssociation : Launcher::kCannotStart);
            process->deleteLater();
        }
    });
    connect(process, &QProcess::finished, this, [process, report, isDocument](int exitCode, QProcess::ExitStatus) {
        if (exitCode != 0)
            report(errorNumberForExitCode(exitCode, isDocument));
        process->deleteLater();
    });
    QTimer::singleShot(kVerdictMs, this, [reported] { *reported = true; });
    process->start();
}
