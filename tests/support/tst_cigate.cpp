// SPDX-License-Identifier: GPL-3.0-or-later
// The gate every test runs through under CI: a skip there fails unless it may stand. Runs itself
// again as a probe whose test functions skip, under each value of CI.
#include "CiGate.h"
#include "TestMain.h"

#include <QProcess>
#include <QTest>

namespace {

// Set in the child's environment by skipsFailUnderCiUnlessTheyMayStand; main then runs CiGateProbe
// in place of TestCiGate.
constexpr const char* kProbe = "ORVANTA_CIGATE_PROBE";
// The same suffix TestMain::run prints after each skip it fails, so the expected lines below match
// its output word for word.
const QString kFailure = QStringLiteral("(a skip fails under CI, where every test must run)");

} // namespace

// What the gate is shown: functions that skip, one with a data row.
class CiGateProbe : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void passes() {}
    // By the rows below, this skip is the only one never counted as a failure under CI.
    void skipThatMayStand() { QSKIP("allowed"); }
    void skipThatMayNotStand() { QSKIP("a tool is missing"); }
    void skipOfOneRow_data()
    {
        QTest::addColumn<bool>("skip");
        QTest::newRow("runs") << false;
        QTest::newRow("skips") << true;
    }
    // Under CI only the "skips" row fails, reported as CiGateProbe::skipOfOneRow(skips); the
    // "runs" row passes.
    void skipOfOneRow()
    {
        QFETCH(bool, skip);
        if (skip)
            QSKIP("not here");
    }
};

class TestCiGate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onCiReadsTheVariable_data();
    void onCiReadsTheVariable();
    void skipsFailUnderCiUnlessTheyMayStand_data();
    void skipsFailUnderCiUnlessTheyMayStand();
};

void TestCiGate::onCiReadsTheVariable_data()
{
    QTest::addColumn<QByteArray>("value"); // empty: unset
    QTest::addColumn<bool>("ci");
    QTest::newRow("unset") << QByteArray() << false;
    QTest::newRow("true") << QByteArray("true") << true;
    QTest::newRow("1") << QByteArray("1") << true;
    QTest::newRow("yes") << QByteArray("yes") << true;
    QTest::newRow("false") << QByteArray("false") << false;
    QTest::newRow("0") << QByteArray("0") << false;
}

void TestCiGate::onCiReadsTheVariable()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, ci);
    // Whether CI was set is kept apart from its value, so a CI set to empty is put back as set. It
    // is put back before QCOMPARE, which returns from the function on a mismatch and would
    // otherwise leave this row's value for the next.
    const QByteArray before = qgetenv("CI");
    const bool wasSet = qEnvironmentVariableIsSet("CI");
    if (value.isEmpty())
        qunsetenv("CI");
    else
        qputenv("CI", value);
    const bool seen = onCi();
    if (wasSet)
        qputenv("CI", before);
    else
        qunsetenv("CI");
    QCOMPARE(seen, ci);
}

void TestCiGate::skipsFailUnderCiUnlessTheyMayStand_data()
{
    QTest::addColumn<QString>("ci"); // empty: unset
    QTest::addColumn<QStringList>("functions");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("failures");
    // An empty list of function names makes the probe run all of its functions.
    const QStringList all;
    const QStringList mayNot{QStringLiteral("CiGateProbe::skipThatMayNotStand(): a tool is missing ") + kFailure,
                             QStringLiteral("CiGateProbe::skipOfOneRow(skips): not here ") + kFailure};
    QTest::newRow("not CI: a skip passes") << QString() << all << 0 << QStringList();
    QTest::newRow("CI=false: a skip passes") << QStringLiteral("false") << all << 0 << QStringList();
    // The exit code is Qt Test's failure count, zero here, plus one for each skip the gate
    // rejects: two.
    QTest::newRow("CI: every skip but the allowed fails") << QStringLiteral("true") << all << 2 << mayNot;
    QTest::newRow("CI: the allowed skip passes")
        << QStringLiteral("true") << QStringList{QStringLiteral("passes"), QStringLiteral("skipThatMayStand")} << 0
        << QStringList();
    // CI=1 counts as CI too; only the second entry of mayNot is expected.
    QTest::newRow("CI: a skip of one row fails")
        << QStringLiteral("1") << QStringList{QStringLiteral("skipOfOneRow")} << 1 << mayNot.mid(1);
    // With an output of the caller's the gate reads its own log all the same.
    QTest::newRow("CI, an output of the caller's")
        << QStringLiteral("true")
        << QStringList{QStringLiteral("-o"), QStringLiteral("-,txt"), QStringLiteral("skipThatMayNotStand")} << 1
        << mayNot.mid(0, 1);
}

void TestCiGate::skipsFailUnderCiUnlessTheyMayStand()
{
    QFETCH(QString, ci);
    QFETCH(QStringList, functions);
    QFETCH(int, exitCode);
    QFETCH(QStringList, failures);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The probe is this same executable; the variable turns its main into the probe's.
    env.insert(QLatin1String(kProbe), QStringLiteral("1"));
    if (ci.isEmpty())
        env.remove(QStringLiteral("CI"));
    else
        env.insert(QStringLiteral("CI"), ci);
    QProcess probe;
    probe.setProcessEnvironment(env);
    // Function names and options are passed as arguments, which Qt Test reads to pick the
    // functions and outputs.
    probe.start(QCoreApplication::applicationFilePath(), functions);
    // waitForFinished gives up after its default of thirty seconds, and the test fails there.
    QVERIFY(probe.waitForFinished());
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QVERIFY2(probe.exitCode() == exitCode, qPrintable(out));
    QStringList failed;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        // The prefix is nine characters long, so what is kept starts at the function name, as in
        // the expected lines.
        if (line.startsWith(QLatin1String("FAIL!  : ")))
            failed.append(line.mid(9));
    }
    QCOMPARE(failed, failures);
    // The usual output is there as ever.
    QVERIFY2(out.contains(QLatin1String("Totals: ")), qPrintable(out));
    // The TAP log goes only to the temporary file the gate reads, never to standard output.
    QVERIFY(!out.contains(QLatin1String("TAP version")));
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Only the outer run leaves this unset; a probe run skips on purpose so that the outer run can
    // check how its skips end.
    if (qEnvironmentVariableIsSet(kProbe)) {
        CiGateProbe probe;
        return TestMain::run(&probe, argc, argv);
    }
    TestCiGate test;
    return TestMain::run(&test, argc, argv);
}

#include "tst_cigate.moc"
