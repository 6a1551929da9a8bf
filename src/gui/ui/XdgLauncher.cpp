// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/XdgLauncher.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>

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

} // namespace

XdgLauncher::XdgLauncher(QObject* parent) : QObject(parent) {}

void XdgLauncher::openFolder(const QString& path, WindowState, QObject* context, FailureHandler onFailure)
{
    // xdg-open offers no window states; the desktop decides how the file manager appears.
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

void XdgLauncher::start(const QString& path, bool isDocument, QObject* context, FailureHandler onFailure)
{
    // The process belongs to the launcher, not to the window that asked: closing that window
    // must not take the file manager or viewer with it.
    auto* process = new QProcess(this);
    process->setProgram(m_opener);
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
