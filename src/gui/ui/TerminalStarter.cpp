// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TerminalStarter.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// A name containing a slash is given to findExecutable without the environment's PATH. A bare name
// is searched only along that PATH. An empty name or a program that is not found gives nothing.
std::optional<TerminalStarter::Command> lookUp(const QString& name, const QStringList& arguments,
                                               const QStringList& path)
{
    if (name.isEmpty())
        return std::nullopt;
    const QString program = name.contains(QLatin1Char('/')) ? QStandardPaths::findExecutable(name)
                                                            : QStandardPaths::findExecutable(name, path);
    if (program.isEmpty())
        return std::nullopt;
    return TerminalStarter::Command{program, arguments};
}

} // namespace

QStringList TerminalStarter::knownTerminals()
{
    return {QStringLiteral("gnome-terminal"), QStringLiteral("konsole"),    QStringLiteral("xfce4-terminal"),
            QStringLiteral("mate-terminal"),  QStringLiteral("lxterminal"), QStringLiteral("qterminal"),
            QStringLiteral("tilix"),          QStringLiteral("terminator"), QStringLiteral("kitty"),
            QStringLiteral("alacritty"),      QStringLiteral("foot"),       QStringLiteral("xterm")};
}

std::optional<TerminalStarter::Command> TerminalStarter::find(const QProcessEnvironment& environment)
{
    // PATH comes from the given environment, not from this process, and empty entries are dropped:
    // "/usr/bin::/bin" gives two folders.
    const QStringList path = environment.value(QStringLiteral("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts);
    // Split at blanks outside double quotes, as a command line is, but run by no shell.
    const QStringList chosen = QProcess::splitCommand(environment.value(QStringLiteral("TERMINAL")));
    // An empty TERMINAL, or one whose program is not found, falls through to the fixed list rather
    // than failing.
    if (!chosen.isEmpty()) {
        if (std::optional<Command> command = lookUp(chosen.constFirst(), chosen.mid(1), path))
            return command;
    }
    // x-terminal-emulator is tried before the known terminals. The first one found wins, and it is
    // run with no arguments.
    const QStringList names = QStringList{QStringLiteral("x-terminal-emulator")} + knownTerminals();
    for (const QString& name : names) {
        if (std::optional<Command> command = lookUp(name, {}, path))
            return command;
    }
    return std::nullopt;
}

TerminalStarter::Started TerminalStarter::start(const Command& command, const QString& folder)
{
    // The folder is checked first, so that a missing folder is told apart from a program that
    // cannot start. The folder is passed as the working directory.
    if (!QFileInfo(folder).isDir())
        return Started::FolderNotThere;
    return QProcess::startDetached(command.program, command.arguments, folder) ? Started::Yes : Started::CannotStart;
}
