// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingLauncher.h"

void RecordingLauncher::openFolder(const QString& path, WindowState state, QObject*, FailureHandler onFailure)
{
    // Recorded before any failure is reported, so a failed start is still in starts.
    starts.append({QStringLiteral("folder"), path, state});
    // One failure only: failNextWith is reset before onFailure runs, so a start made from the
    // handler succeeds. Without a handler, failNextWith stays set for the next start.
    if (failNextWith >= 0 && onFailure) {
        const int error = failNextWith;
        failNextWith = -1;
        onFailure(error);
    }
}

void RecordingLauncher::openDocument(const QString& path, QObject*, FailureHandler onFailure)
{
    // Documents and terminals take no window state; NormalWithFocus is recorded so that Start
    // values still compare.
    starts.append({QStringLiteral("document"), path, WindowState::NormalWithFocus});
    if (failNextWith >= 0 && onFailure) {
        const int error = failNextWith;
        failNextWith = -1;
        onFailure(error);
    }
}

void RecordingLauncher::openTerminal(const QString& folder, QObject*, FailureHandler onFailure)
{
    starts.append({QStringLiteral("terminal"), folder, WindowState::NormalWithFocus});
    if (failNextWith >= 0 && onFailure) {
        const int error = failNextWith;
        failNextWith = -1;
        onFailure(error);
    }
}
