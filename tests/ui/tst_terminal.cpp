// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestMain.h"

#include "ui/TerminalStarter.h"
#include "ui/XdgLauncher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using Command = TerminalStarter::Command;

namespace {

// An executable that, when run, writes its working directory and its arguments to record.
void makeTerminal(const QString& path, const QString& record = QStringLiteral("/dev/null"))
{
    // QVERIFY here returns from this helper only, so a failed write is recorded but the calling
    // test carries on.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // pwd -P overwrites the record with the folder, links resolved; printf then appends each
    // argument on its own line. With no arguments printf still prints one empty line, so a run
    // without arguments records the folder followed by a blank line.
    file.write("#!/bin/sh\npwd -P > '" + QFile::encodeName(record) + "'\nprintf '%s\\n' \"$@\" >> '" +
               QFile::encodeName(record) + "'\n");
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// Sets an environment variable for the life of the object, as it was before afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value) : m_name(name)
    {
        // Whether the variable was set is kept apart from its value, so a variable that was set to
        // empty is restored as empty rather than unset.
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<QByteArray> m_old;
};

} // namespace

class TestTerminal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsTheDesktopsTerminal_data();
    void findsTheDesktopsTerminal();
    void startsInTheFolderWithoutAShell();
    void failuresAreReported_data();
    void failuresAreReported();
};

void TestTerminal::findsTheDesktopsTerminal_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("terminalVariable");
    QTest::addColumn<std::optional<Command>>("expected");
    // Expected programs are bare names here; the test function puts the temporary bin folder in
    // front before comparing.
    const auto found = [](const QString& name, const QStringList& arguments = {}) {
        return std::optional<Command>(Command{name, arguments});
    };
    const QStringList all{"x-terminal-emulator", "xterm", "konsole", "my term"};
    QTest::newRow("TERMINAL first") << all << "konsole" << found("konsole");
    // TERMINAL is split as quoted words: the quoted name with a blank is one program, and "a b"
    // stays one argument.
    QTest::newRow("TERMINAL with arguments and quotes")
        << all << "\"my term\" --hold \"a b\"" << found("my term", {"--hold", "a b"});
    // A TERMINAL naming nothing on the search path falls back to the alternative, as if the
    // variable were not set.
    QTest::newRow("TERMINAL not installed: Debian's alternative")
        << all << "nosuchterm" << found("x-terminal-emulator");
    QTest::newRow("no TERMINAL: Debian's alternative") << all << "" << found("x-terminal-emulator");
    // With no alternative installed, the finder must choose konsole over both xterm and kitty,
    // whatever their order in the folder.
    QTest::newRow("the first known terminal installed")
        << QStringList{"xterm", "kitty", "konsole"} << "" << found("konsole");
    // A name the finder does not know is no terminal unless TERMINAL names it, so nothing is
    // found.
    QTest::newRow("none installed") << QStringList{"my term"} << "" << std::optional<Command>();
}

void TestTerminal::findsTheDesktopsTerminal()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, terminalVariable);
    QFETCH(std::optional<Command>, expected);
    QTemporaryDir bin;
    for (const QString& name : installed)
        makeTerminal(bin.filePath(name));
    // A file of a terminal's name that cannot be run is not a terminal.
    QFile plain(bin.filePath("gnome-terminal"));
    // Opened for writing only to make the file, which keeps the default permissions with no
    // execute bit.
    QVERIFY(plain.open(QIODevice::WriteOnly));
    // A fresh environment: the finder sees only PATH and perhaps TERMINAL, never those of the
    // machine running the test.
    QProcessEnvironment environment;
    // The second folder on PATH is never made, so the finder must pass over a folder that does not
    // exist.
    environment.insert("PATH", bin.path() + ":" + bin.filePath("missing"));
    if (!terminalVariable.isEmpty())
        environment.insert("TERMINAL", terminalVariable);
    std::optional<Command> found = TerminalStarter::find(environment);
    // The expected command then holds the absolute path that find must return, e.g. the bin folder
    // followed by /konsole.
    if (expected)
        expected->program = bin.filePath(expected->program);
    QCOMPARE(found, expected);
}

void TestTerminal::startsInTheFolderWithoutAShell()
{
    QTemporaryDir bin;
    QTemporaryDir home;
    // Blanks, quotes and a shell's special characters stay part of the one folder.
    const QString folder = home.filePath("it's a \"$(folder)\"; echo");
    QVERIFY(QDir().mkpath(folder));
    const QString record = home.filePath("record");
    makeTerminal(bin.filePath("xterm"), record);
    // Only bin is on PATH, so xterm is the one terminal found; TERMINAL is set empty so no
    // variable of the machine takes over.
    const ScopedVariable path("PATH", QFile::encodeName(bin.path()));
    const ScopedVariable terminal("TERMINAL", "");
    XdgLauncher launcher;
    QObject context;
    std::optional<int> failure;
    launcher.openTerminal(folder, &context, [&failure](int error) { failure = error; });
    // The terminal starts on its own and writes later; QTRY_VERIFY keeps the event loop running,
    // polling for up to five seconds.
    QTRY_VERIFY(QFile::exists(record) && QFile(record).size() > 0);
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // One line with the resolved folder, then the empty line of printf with no arguments: the
    // folder came as the working directory and not as an argument.
    QCOMPARE(QString::fromUtf8(file.readAll()), QFileInfo(folder).canonicalFilePath() + "\n\n");
    // A pause after the record appears, so that a failure reported late is still seen by the check
    // below.
    QTest::qWait(100);
    QCOMPARE(failure, std::nullopt);
}

void TestTerminal::failuresAreReported_data()
{
    QTest::addColumn<bool>("terminalInstalled");
    QTest::addColumn<bool>("folderThere");
    QTest::addColumn<int>("error");
    QTest::newRow("no terminal installed") << false << true << Launcher::kCannotStart;
    QTest::newRow("folder not there") << true << false << Launcher::kPathNotFound;
}

void TestTerminal::failuresAreReported()
{
    QFETCH(bool, terminalInstalled);
    QFETCH(bool, folderThere);
    QFETCH(int, error);
    QTemporaryDir bin;
    QTemporaryDir home;
    const QString record = home.filePath("record");
    if (terminalInstalled)
        makeTerminal(bin.filePath("xterm"), record);
    const ScopedVariable path("PATH", QFile::encodeName(bin.path()));
    const ScopedVariable terminal("TERMINAL", "");
    XdgLauncher launcher;
    QObject context;
    std::optional<int> failure;
    // The gone folder is never made, so the launcher must report a missing path.
    launcher.openTerminal(folderThere ? home.path() : home.filePath("gone"), &context,
                          [&failure](int e) { failure = e; });
    QTRY_COMPARE(failure, std::optional<int>(error));
    // Neither failure starts the terminal: it is not there, or the launcher reports the missing
    // folder before starting it.
    QVERIFY(!QFile::exists(record));
}

ORVANTA_TEST_MAIN(TestTerminal)
#include "tst_terminal.moc"
