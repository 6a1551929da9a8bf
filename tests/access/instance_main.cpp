// SPDX-License-Identifier: GPL-3.0-or-later
// Another copy for tst_instance, in a process of its own:
//   orvanta_instance hold <name> <store>          takes the lock of the store and the instance name
//                                                 and says "only", "another" or "unsure"; holding
//                                                 them, says "show" for each request for its window
//   orvanta_instance start <name> <store> <ini>   runs the program's start over that store and
//                                                 settings file; says each box as it is shown
//                                                 (icon|title|text), then "gate" once the gate is up
//   orvanta_instance bus                          says the session bus address a program it starts
//                                                 is given, or "unset"
// hold and start wait then until their input closes or they are killed; start ends with its exit
// code. Both find the session bus as the program does.
#include "app/InstanceGuard.h"
#include "app/SessionBus.h"
#include "app/Startup.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QProcess>
#include <QSocketNotifier>

#include <unistd.h>

#include <iostream>

namespace {

void say(const QString& line)
{
    std::cout << line.toStdString() << std::endl;
}

// A user who reads each box and takes OK, or No where there is a choice.
class SayingDialogs : public Dialogs {
public:
    Answer message(const QString& text, const QString& title, Buttons buttons, Icon icon) override
    {
        static const char* const kIcons[] = {"critical", "exclamation", "question", "information"};
        QString shown = text;
        shown.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
        say(QLatin1String(kIcons[static_cast<int>(icon)]) + QLatin1Char('|') + title + QLatin1Char('|') + shown);
        return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
    }
    QString input(const QString& prompt, const QString& title, const QString&) override
    {
        say(QStringLiteral("input|") + title + QLatin1Char('|') + prompt);
        return QString();
    }
    int exec(QDialog&) override
    {
        say(QStringLiteral("window"));
        return 0;
    }
    QString openFile(const QString& title, const QString&, const QString&, const QString&) override
    {
        say(QStringLiteral("file|") + title);
        return QString();
    }
};

// Runs the event loop until the test closes our input.
int waitForInputToClose(QApplication& app)
{
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app, &input] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            app.quit();
        }
    });
    return QApplication::exec();
}

} // namespace

int main(int argc, char* argv[])
{
    SessionBus::settle();
    QApplication app(argc, argv);
    SessionBus::seal();
    QApplication::setQuitOnLastWindowClosed(false);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("hold") && argc == 4) {
        InstanceGuard guard(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        QObject::connect(&guard, &InstanceGuard::showRequested, &guard, [] { say(QStringLiteral("show")); });
        switch (guard.standing()) {
        case InstanceGuard::Standing::Only:
            say(QStringLiteral("only"));
            break;
        case InstanceGuard::Standing::AnotherRunning:
            say(QStringLiteral("another"));
            break;
        case InstanceGuard::Standing::Unsure:
            say(QStringLiteral("unsure"));
            std::cerr << guard.failure().toStdString() << std::endl;
            break;
        }
        return waitForInputToClose(app);
    }
    if (mode == QLatin1String("bus") && argc == 2) {
        QProcess child;
        child.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("echo \"${DBUS_SESSION_BUS_ADDRESS-unset}\"")});
        if (!child.waitForFinished())
            return 1;
        say(QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed());
        return 0;
    }
    if (mode == QLatin1String("start") && argc == 5) {
        SayingDialogs dialogs;
        Startup startup(dialogs, {QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                  QString::fromLocal8Bit(argv[4])});
        if (const std::optional<int> ended = startup.showGate())
            return *ended;
        say(QStringLiteral("gate"));
        return waitForInputToClose(app);
    }
    return 2;
}
