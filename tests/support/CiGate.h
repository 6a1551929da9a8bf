// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Whether this run is CI's, where every tool a test needs is installed and every test must run: CI
// set, as CI services and .ci/run set it, to anything but "false" or "0".
inline bool onCi()
{
    const QByteArray ci = qgetenv("CI");
    return !ci.isEmpty() && ci != "false" && ci != "0";
}

namespace CiGate {

// Why a skip of this test function ("Class::function", or with its data row "Class::function(row)")
// may stand under CI; empty when it may not, which is for nearly every one: a skip there would pass
// unseen.
QString whySkipMayStand(const QString& testFunction);

// The skips a TAP log holds that may not stand under CI, as "Class::function(row): reason", with
// the class named by the log's heading.
QStringList skipsThatMayNotStand(const QByteArray& tapLog);

} // namespace CiGate
