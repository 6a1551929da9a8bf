// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class QObject;

// Starts other programs: the file manager for a folder, the desktop's viewer for a document, the
// desktop's terminal in a folder.
// Neither call waits; a failure is reported later through the callback, and only while the
// context object still exists.
class Launcher {
public:
    enum class WindowState { Hidden, NormalWithFocus, MinimizedWithoutFocus };

    // Error numbers handed to onFailure.
    static constexpr int kFileNotFound = 2;
    static constexpr int kPathNotFound = 3;
    static constexpr int kNoAssociation = 31;
    static constexpr int kCannotStart = 53;
    static constexpr int kUnknown = 0;

    using FailureHandler = std::function<void(int errorNumber)>;

    virtual ~Launcher() = default;

    // The path is handed over as one argument, never through a shell.
    virtual void openFolder(const QString& path, WindowState state, QObject* context, FailureHandler onFailure) = 0;
    // Failures: kFileNotFound for a missing document, kNoAssociation when no viewer can open it,
    // kUnknown for anything else.
    virtual void openDocument(const QString& path, QObject* context, FailureHandler onFailure) = 0;
    // The terminal starts with the folder as its working directory. Failures: kPathNotFound for a
    // folder that is not there (or gave no answer in time), kCannotStart when no terminal is
    // installed or it could not be started.
    virtual void openTerminal(const QString& folder, QObject* context, FailureHandler onFailure) = 0;
};
