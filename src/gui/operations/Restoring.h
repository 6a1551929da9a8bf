// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/BackupReader.h"
#include "operations/OperationContext.h"
#include "operations/OperationResult.h"

#include <QSet>

// Brings the cabinets, shelves and folder-locations back from a backup file, after the access code
// has been typed again. The start-up section (access code, backup folder, preferences) stays this
// machine's.
// The file is read, and the backup's folders looked for on this machine, off the thread that draws
// the windows; done is called when it is over, with the history starting anew when the store holds
// the backup's cabinets.
class Restoring {
public:
    explicit Restoring(OperationContext context) : m_context(std::move(context)) {}

    void restoreFromBackup(const OperationDone& done);

private:
    // Once the file is read off the thread that draws the windows: its folders are looked for here.
    void checkFolders(const QString& path, const BackupReader::Reading& reading, const OperationDone& done) const;
    // The preview's question, once the folders found here are known; then the question of a home
    // folder of another machine.
    void preview(const BackupReader::Backup& backup, const QSet<QString>& here, const OperationDone& done) const;
    void offerHome(BackupReader::Backup backup, const QString& foreign, const QSet<QString>& movedHere, int locations,
                   const OperationDone& done) const;
    // Keeps the store as it is aside, then replaces the cabinets by the backup's; true when it did.
    bool replace(const BackupReader::Backup& backup) const;

    OperationContext m_context;
};
