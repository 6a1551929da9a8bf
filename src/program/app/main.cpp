// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SessionBus.h"
#include "app/ShellRequest.h"
#include "app/Startup.h"
#include "ui/QtDialogs.h"

#include <QApplication>
#include <QCommandLineParser>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

void describeOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Orvanta keeps folder shortcuts in cabinets and shelves, behind an access code, and opens them in your file "
        "manager.\n\nWhile Orvanta runs and its access code has been accepted:\n"
        "  orvanta --path WORDS...  prints the path of the folder-location that best matches the words\n"
        "  orvanta --open WORDS...  opens that folder-location's folder in your file manager"));
    parser.addHelpOption();
    parser.addVersionOption();
}

// Whether the command line asks for the help or the version, read before the application exists:
// Qt's own options are not known yet and are passed over.
bool asksToPrint(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    describeOptions(parser);
    parser.parse(arguments);
    return parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")) ||
           parser.isSet(QStringLiteral("version"));
}

// --help and --version print and end here, before any window, store or lock. The application has
// taken Qt's own options (-platform, -style, ...) away; Orvanta takes no other arguments.
void handleArguments(const QApplication& app)
{
    QCommandLineParser parser;
    describeOptions(parser);
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        std::fputs(
            qPrintable(
                QStringLiteral("orvanta: unexpected argument: %1\n").arg(parser.positionalArguments().constFirst())),
            stderr);
        std::exit(1);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    Startup::shareOneHeap();
    // Before anything can ask for the session bus: Qt's platform plugins and accessibility do.
    SessionBus::settle();
    // A write past the file-size limit then fails like one on a full disk, and is reported, instead
    // of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication::setOrganizationName(QStringLiteral("Orvanta"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvanta"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANTA_VERSION));
    // A request from the shell is answered by the running copy: no window, no display, no store.
    if (argc > 1) {
        QStringList arguments;
        for (int i = 1; i < argc; ++i)
            arguments.append(QString::fromLocal8Bit(argv[i]));
        if (const std::optional<ShellRequest> request = ShellRequest::from(arguments)) {
            const QCoreApplication app(argc, argv);
            SessionBus::seal();
            return request->run(Startup::Places::defaults().instanceName);
        }
    }
    // Printing the help or the version shows no window, so it needs no display: the application is
    // made on the offscreen platform then, unless the command line names a platform.
    if (argc > 1 && asksToPrint(argc, argv))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    SessionBus::seal();
    if (argc > 1)
        handleArguments(app);
    QGuiApplication::setDesktopFileName(QStringLiteral("orvanta"));
    // The program ends only through its own sequences; the gate closes before the main window
    // is shown, which must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    QtDialogs dialogs;
    Startup startup(dialogs, Startup::Places::defaults());
    if (const std::optional<int> ended = startup.showGate())
        return *ended;
    return app.exec();
}
