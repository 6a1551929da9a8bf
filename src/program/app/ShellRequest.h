// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <optional>

// `orvanta --path WORDS...` and `orvanta --open WORDS...`: asks the running copy over the session
// bus (the one SessionBus finds; without one, says so) for the best match of the words, and prints its path or has it
// opened. Shows no window and never opens the store: only the running copy reads it.
class ShellRequest {
public:
    enum class Kind { Path, Open };

    // The request a command line makes, from its first argument on; nothing when it makes none.
    static std::optional<ShellRequest> from(const QStringList& arguments);

    // Asks the copy that holds the instance name; prints the path, or what went wrong, and gives
    // the exit code.
    int run(const QString& instanceName) const;

    Kind kind() const { return m_kind; }
    QStringList words() const { return m_words; }

private:
    int ask(const QDBusConnection& bus, const QString& instanceName) const;

    ShellRequest(Kind kind, QStringList words) : m_kind(kind), m_words(std::move(words)) {}

    Kind m_kind;
    QStringList m_words;
};
