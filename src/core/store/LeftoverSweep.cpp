// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/LeftoverSweep.h"

#include "store/RollbackJournal.h"
#include "store/StoreFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <dirent.h>
#include <unistd.h>

#include <cerrno>

namespace LeftoverSweep {

void clear(const QString& storePath)
{
    // What a start killed while making the store left behind.
    const QString draft = storePath + QStringLiteral(".new");
    for (const char* part : {"", "-journal", "-wal", "-shm"})
        QFile::remove(draft + QLatin1String(part));

    // The folder is read once and each name compared as bytes: decoding every name and matching it
    // against patterns cost the start more than the rest of the opening.
    const QFileInfo store(storePath);
    const QByteArray folder = QFile::encodeName(store.absolutePath()) + '/';
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const QByteArray beforeRestore = QFile::encodeName(store.fileName()) + ".before-restore-";
    const QByteArray damaged = QFile::encodeName(store.fileName()) + ".damaged-";
    const QByteArrayView partial(StoreFile::kPartialCopy);
    const QByteArrayView journalEnd("-journal");
    const auto named = [](QByteArrayView name, QByteArrayView start, QByteArrayView end) {
        return name.size() >= start.size() + end.size() && name.startsWith(start) && name.endsWith(end);
    };
    QList<QByteArray> journals;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (entry->d_type == DT_DIR)
            continue;
        // Copies before a restore, with the journal SQLite keeps beside them, and copies of a damaged
        // file, that a kill cut off before they were whole.
        if (named(name, beforeRestore, partial) || named(name, damaged, partial) ||
            (named(name, beforeRestore, journalEnd) && name.chopped(journalEnd.size()).endsWith(partial)))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        else if (named(name, beforeRestore, journalEnd))
            journals.append(folder + name.toByteArray());
    }
    ::closedir(dir);

    // A copy before a restore made under its final name and cut off half way. The copy goes first: a
    // kill between the two then leaves a journal of nothing, not a copy that looks whole.
    for (const QByteArray& journal : std::as_const(journals)) {
        const QByteArray copy = journal.chopped(journalEnd.size());
        if (!RollbackJournal::isCutOffCopy(copy, journal))
            continue;
        if (::unlink(copy.constData()) == 0 || errno == ENOENT)
            ::unlink(journal.constData());
    }
}

} // namespace LeftoverSweep
