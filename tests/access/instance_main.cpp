// SPDX-License-Identifier: GPL-3.0-or-later
// A second instance for tst_instance.
//   orvanta_instance hold <lock file>   takes the lock, says "held" or "other", then waits until
//                                       its input closes or it is killed
//   orvanta_instance gate <lock file>   takes the lock and runs the start-up gate's load step with
//                                       a code set up; prints each box shown and how it ended
#include "TestRig.h"

#include "access/AccessGate.h"
#include "app/InstanceLock.h"

#include <QApplication>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void say(const QString& line)
{
    std::cout << line.toStdString() << std::endl;
}

int gate(bool otherInstanceRunning)
{
    TestRig rig;
    rig.put(QStringLiteral("Startup"), QStringLiteral("AuthorizedUserID"), QStringLiteral("any code set up"));
    rig.dialogs.answer(Dialogs::Answer::Ok);
    AccessGate access(rig.services(), otherInstanceRunning, [] { return nullptr; });
    say(access.load() ? QStringLiteral("login") : QStringLiteral("ended"));
    for (const ScriptedDialogs::Box& box : rig.dialogs.boxes)
        say(box.title + QLatin1Char('|') + box.text);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    InstanceLock lock(QString::fromLocal8Bit(argv[2]));
    if (mode == QLatin1String("gate"))
        return gate(lock.anotherInstanceRunning());
    say(lock.anotherInstanceRunning() ? QStringLiteral("other") : QStringLiteral("held"));
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
