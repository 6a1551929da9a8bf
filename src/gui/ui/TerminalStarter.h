// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// Finds the desktop's terminal and starts it in a folder, never through a shell: the folder is the
// new process's working directory, not a word of a command line.
class TerminalStarter {
public:
    struct Command {
        QString program; // a full path
        QStringList arguments;
        bool operator==(const Command&) const = default;
    };

    // Terminals looked for when neither TERMINAL nor x-terminal-emulator is there, in this order.
    static QStringList knownTerminals();

    // The TERMINAL variable (a program, possibly with arguments of its own), else
    // x-terminal-emulator, else the first known terminal installed, each looked up on the
    // environment's PATH. Nothing when none is installed.
    static std::optional<Command> find(const QProcessEnvironment& environment);

    enum class Started { Yes, FolderNotThere, CannotStart };
    // Blocks until the terminal's process has started or failed to: the folder may lie on a share
    // that hangs, so callers run this off the drawing thread.
    static Started start(const Command& command, const QString& folder);
};
