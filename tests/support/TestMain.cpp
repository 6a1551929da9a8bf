// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestMain.h"

#include "PlatformNoise.h"

#include <QThread>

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
    // QTest::qInit installs Qt Test's handler; this one goes in front of it for the run.
    QTest::qInit(test, argc, argv);
    testLibHandler = qInstallMessageHandler(handleMessage);
    const int failures = QTest::qRun();
    qInstallMessageHandler(testLibHandler);
    QTest::qCleanup();
    return failures;
}
