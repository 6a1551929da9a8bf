// SPDX-License-Identifier: GPL-3.0-or-later
#include "CiGate.h"

#include <QList>

#include <utility>

namespace {

// The skips that may stand under CI, each with why CI cannot run it. Short on purpose: a test that
// cannot run on CI's machine is one whose tools scripts/test should install.
const QList<std::pair<QLatin1String, QLatin1String>> kMayStand{
    // The gate's own test runs a test that skips, to see that such a skip is let through.
    {QLatin1String("CiGateProbe::skipThatMayStand"), QLatin1String("the skip-gate's own test of a skip let through")},
};

} // namespace

QString CiGate::whySkipMayStand(const QString& testFunction)
{
    // A data row of a function stands if its function does.
    const QString function = testFunction.left(testFunction.indexOf(QLatin1Char('(')));
    for (const auto& [name, why] : kMayStand) {
        if (function == name)
            return why;
    }
    return {};
}

QStringList CiGate::skipsThatMayNotStand(const QByteArray& tapLog)
{
    QStringList found;
    QString testClass;
    const QList<QByteArray> lines = tapLog.split('\n');
    for (const QByteArray& line : lines) {
        // The heading names the class: "# TestClass", before the first result.
        if (testClass.isEmpty() && line.startsWith("# ")) {
            testClass = QString::fromUtf8(line.mid(2)).trimmed();
            continue;
        }
        // "ok 2 - function(row) # SKIP reason"
        if (!line.startsWith("ok "))
            continue;
        const qsizetype dash = line.indexOf(" - ");
        const qsizetype skip = line.indexOf(" # SKIP", dash);
        if (dash < 0 || skip < 0)
            continue;
        const QString function =
            testClass + QLatin1String("::") + QString::fromUtf8(line.mid(dash + 3, skip - dash - 3));
        if (whySkipMayStand(function).isEmpty())
            found.append(function + QLatin1String(": ") + QString::fromUtf8(line.mid(skip + 7)).trimmed());
    }
    return found;
}
