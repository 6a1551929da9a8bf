// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"
#include "ui/QtDialogs.h"

#include <QApplication>
#include <QCommandLineParser>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// --help and --version print and end here, before any window, store or lock. Orvanta takes no
// other arguments.
void handleArguments(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Orvanta keeps folder shortcuts in cabinets and shelves, behind an access code, and opens them in your file "
        "manager."));
    parser.addHelpOption();
    parser.addVersionOption();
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
    // A write past the file-size limit then fails like one on a full disk, and is reported, instead
    // of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication::setOrganizationName(QStringLiteral("Orvanta"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvanta"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANTA_VERSION));
    if (argc > 1)
        handleArguments(argc, argv);

    QApplication app(argc, argv);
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
