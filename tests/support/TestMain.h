// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QTest>
#if defined(QT_WIDGETS_LIB)
#include <QApplication>
#endif

namespace TestMain {

// Runs the test object as QTest::qExec does, with two rules more: a warning the test function does
// not expect (with QTest::ignoreMessage) fails it, and platform noise is dropped unseen.
int run(QObject* test, int argc, char* argv[]);

} // namespace TestMain

// QTEST_MAIN and QTEST_GUILESS_MAIN, through TestMain::run.
#define ORVANTA_TEST_MAIN_WITH(Application, TestObject)                                                                \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        Application app(argc, argv);                                                                                   \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject test;                                                                                               \
        return TestMain::run(&test, argc, argv);                                                                       \
    }
#define ORVANTA_TEST_MAIN(TestObject) ORVANTA_TEST_MAIN_WITH(QApplication, TestObject)
#define ORVANTA_TEST_GUILESS_MAIN(TestObject) ORVANTA_TEST_MAIN_WITH(QCoreApplication, TestObject)
