// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/BackupFileReading.h"

#include "ui/BlockingWork.h"

namespace BackupFileReading {

void read(const QString& filePath, QObject* receiver, std::function<void(const BackupReader::Reading&)> done)
{
    // BackupReader::read runs away from the calling thread. The second lambda gets an empty
    // optional when no answer came within kGiveUpMs.
    BlockingWork::run<BackupReader::Reading>(
        receiver, kGiveUpMs, [filePath] { return BackupReader::read(filePath); },
        [done = std::move(done)](const std::optional<BackupReader::Reading>& reading) {
            if (reading) {
                done(*reading);
                return;
            }
            BackupReader::Reading none;
            // A timeout becomes a reading with only its error set; 10000 ms is worded as "10
            // seconds".
            none.error = QStringLiteral("The file gave no answer within %1 seconds.").arg(kGiveUpMs / 1000);
            done(none);
        });
}

} // namespace BackupFileReading
