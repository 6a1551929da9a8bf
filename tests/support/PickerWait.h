// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTest>
#include <QWidget>

// The folder picker reads its folders off the thread that draws the windows, and shows a busy
// cursor until what it shows has been read. Waits for that; false if it has not come in time.
inline bool pickerSettled(const QWidget& picker)
{
    return QTest::qWaitFor([&picker] { return picker.cursor().shape() != Qt::BusyCursor; }, 10000);
}
