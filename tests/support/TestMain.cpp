// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestMain.h"

#include "CiGate.h"
#include "PlatformNoise.h"

#include <QFile>
#include <QTemporaryFile>
#include <QThread>

#include <cstdio>
#include <vector>

namespace {

// Qt Test's own handler, which reports a message and fails the test on a warning it was told to.
QtMessageHandler testLibHandler = nullptr;

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (isPlatformNoise(message))
        return;
    // Qt Test matches a message against what the test expects before what it fails on, so an
    // expected warning still passes. Its list of warnings to fail on belongs to the thread that
    // runs the tests: a warning from another thread is reported without failing.
    const QCoreApplication* app = QCoreApplication::instance();
    if ((type == QtWarningMsg || type == QtCriticalMsg) && app && QThread::currentThread() == app->thread())
        QTest::failOnWarning(qUtf8Printable(message));
    testLibHandler(type, context, message);
}

} // namespace

int TestMain::run(QObject* test, int argc, char* argv[])
{
    // Under CI a skip fails unless it may stand: Qt Test also writes its results to a TAP log, read
    // once the run is over. Without an output of the caller's, the usual one goes on too.
    QTemporaryFile tapLog;
    std::vector<QByteArray> extra;
    const bool gateSkips = onCi();
    if (gateSkips) {
        if (!tapLog.open()) {
            std::printf("FAIL!  : the log of skips could not be made: %s\n", qPrintable(tapLog.errorString()));
            return 1;
        }
        tapLog.close();
        bool outputGiven = false;
        for (int i = 1; i < argc; ++i)
            outputGiven = outputGiven || qstrcmp(argv[i], "-o") == 0;
        if (!outputGiven)
            extra = {"-o", "-,txt"};
        extra.insert(extra.end(), {"-o", QFile::encodeName(tapLog.fileName()) + ",tap"});
    }
    std::vector<char*> arguments(argv, argv + argc);
    for (QByteArray& argument : extra)
        arguments.push_back(argument.data());
    arguments.push_back(nullptr);

    // QTest::qInit installs Qt Test's handler; this one goes in front of it for the run.
    QTest::qInit(test, static_cast<int>(arguments.size() - 1), arguments.data());
    testLibHandler = qInstallMessageHandler(handleMessage);
    int failures = QTest::qRun();
    qInstallMessageHandler(testLibHandler);
    QTest::qCleanup();

    if (gateSkips) {
        QFile log(tapLog.fileName());
        if (!log.open(QIODevice::ReadOnly)) {
            std::printf("FAIL!  : the log of skips could not be read: %s\n", qPrintable(log.errorString()));
            return failures + 1;
        }
        const QStringList unseen = CiGate::skipsThatMayNotStand(log.readAll());
        for (const QString& skip : unseen)
            std::printf("FAIL!  : %s (a skip fails under CI, where every test must run)\n", qPrintable(skip));
        std::fflush(stdout);
        failures += static_cast<int>(unseen.size());
    }
    return failures;
}
