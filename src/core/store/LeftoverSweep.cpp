// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/LeftoverSweep.h"

#include "store/RollbackJournal.h"
#include "store/SyncedFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace LeftoverSweep {

void clear(const QString& storePath)
{
    // Drafts of the store and of the copies beside it, with what SQLite kept beside them, that a
    // kill cut off before they took their names.
    const QFileInfo store(storePath);
    SyncedFile::removeDrafts(store.absolutePath(), store.fileName());

    // The folder is read once and each name compared as bytes: decoding every name and matching it
    // against patterns cost the start more than the rest of the opening.
    const QByteArray folder = QFile::encodeName(store.absolutePath()) + '/';
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const QByteArray beforeRestore = QFile::encodeName(store.fileName()) + ".before-restore-";
    const QByteArrayView journalEnd("-journal");
    const auto named = [](QByteArrayView name, QByteArrayView start, QByteArrayView end) {
        return name.size() >= start.size() + end.size() && name.startsWith(start) && name.endsWith(end);
    };
    QList<QByteArray> journals;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (entry->d_type == DT_DIR)
            continue;
        if (named(name, beforeRestore, journalEnd))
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

namespace {

struct Copy {
    QByteArray moment;
    int number = 1;
    QByteArray name;
};

bool digits(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The moment and number of a name of the copies' shape past its start; nothing for another name.
std::optional<Copy> copyNamed(QByteArrayView rest)
{
    constexpr qsizetype kMoment = 15; // yyyyMMdd-hhmmss
    if (rest.size() < kMoment || rest[8] != '-' || !digits(rest.first(8)) || !digits(rest.sliced(9, 6)))
        return std::nullopt;
    const QByteArrayView moment = rest.first(kMoment);
    if (!QDateTime::fromString(QString::fromLatin1(moment), QStringLiteral("yyyyMMdd-hhmmss")).isValid())
        return std::nullopt;
    Copy copy{moment.toByteArray(), 1, {}};
    const QByteArrayView number = rest.sliced(kMoment);
    if (!number.isEmpty()) {
        // "-2" and on, as a name taken in the same second is followed.
        if (number[0] != '-' || !digits(number.sliced(1)) || number[1] == '0' || number.size() > 7)
            return std::nullopt;
        copy.number = number.sliced(1).toInt();
        if (copy.number < 2)
            return std::nullopt;
    }
    return copy;
}

} // namespace

void keepNewestCopies(const QString& storePath, const QString& newest, int keep)
{
    const QFileInfo store(storePath);
    const QByteArray start = QFile::encodeName(store.fileName()) + ".before-restore-";
    const QByteArray newestName = QFile::encodeName(QFileInfo(newest).fileName());
    DIR* dir = ::opendir(QFile::encodeName(store.absolutePath()).constData());
    if (!dir)
        return;
    QList<Copy> copies;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (!name.startsWith(start) || name == newestName)
            continue;
        std::optional<Copy> copy = copyNamed(name.sliced(start.size()));
        struct stat info {};
        if (!copy || ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        copy->name = name.toByteArray();
        copies.append(*copy);
    }
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
        return a.moment != b.moment ? a.moment > b.moment : a.number > b.number;
    });
    // The copy just made is one of those kept.
    for (qsizetype i = std::max(keep - 1, 0); i < copies.size(); ++i)
        ::unlinkat(::dirfd(dir), copies[i].name.constData(), 0);
    ::closedir(dir);
}

} // namespace LeftoverSweep
