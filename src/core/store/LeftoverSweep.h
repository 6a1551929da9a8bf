// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What starts and copies killed half way leave beside the store: the drafts of the store and of
// its copies (SyncedFile::draftName()), and a copy before a restore that a kill cut off under its
// own name. Whole copies, and every file of another name, stay.
namespace LeftoverSweep {

void clear(const QString& storePath);

// Of the copies kept before restores beside the store, removes all but the newest `keep`, the copy
// just made (newest) kept whatever its moment says. Only names of exactly the shape a restore gives
// them (the store's name, ".before-restore-", the moment and maybe "-2", "-3"...) that are regular
// files of the user's own go; the rest of the folder, and anything a link points to, stays.
void keepNewestCopies(const QString& storePath, const QString& newest, int keep);

} // namespace LeftoverSweep
