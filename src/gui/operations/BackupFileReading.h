// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/BackupReader.h"

#include <functional>

class QObject;

// Reads a backup file off the thread that draws the windows. A file that gives no answer within
// kGiveUpMs, as on a share that hangs, is refused as one that cannot be read.
namespace BackupFileReading {

constexpr int kGiveUpMs = 10000;

// done gets the reading on the thread that called, unless receiver is gone by then.
void read(const QString& filePath, QObject* receiver, std::function<void(const BackupReader::Reading&)> done);

} // namespace BackupFileReading
