// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SyncedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace SyncedFile {

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

bool present(const QString& path)
{
    struct stat info {};
    return ::lstat(encoded(path).constData(), &info) == 0 || errno != ENOENT;
}

// Writes all the bytes, going on after a write cut short; false at the first that fails.
bool writeAll(int fd, const char* bytes, qint64 size)
{
    for (qint64 written = 0; written < size;) {
        const ssize_t put = ::write(fd, bytes + written, static_cast<size_t>(size - written));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        written += put;
    }
    return true;
}

// Syncs and closes a file made by newFile(), removing it when anything before failed; errno is
// that of the first failure.
bool finish(int out, const QByteArray& name, bool done)
{
    done = done && ::fsync(out) == 0;
    const int saved = errno;
    done = ::close(out) == 0 && done;
    if (!done) {
        ::unlink(name.constData());
        errno = saved;
    }
    return done;
}

// Narrows a file just made when the file system gave it more than the mode it was asked for (a
// share that sets every file's mode itself): it is never left readable by others. False, with the
// file left as it is, when it could not be narrowed.
bool ownersAlone(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return false;
    if ((info.st_mode & 077) == 0)
        return true;
    if (::fchmod(fd, info.st_mode & 0700) != 0)
        return false;
    // Some file systems answer a change of mode they cannot keep with success.
    if (::fstat(fd, &info) != 0)
        return false;
    if ((info.st_mode & 077) != 0) {
        errno = EPERM;
        return false;
    }
    return true;
}

// The descriptor of a file made under the name for its owner alone, or -1 with errno saying why.
int newFile(const QByteArray& name)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 || ownersAlone(fd))
        return fd;
    const int saved = errno;
    ::close(fd);
    ::unlink(name.constData());
    errno = saved;
    return -1;
}

// A file without a name in the folder, for its owner alone, or -1 with errno saying why: a kill
// before it is given a name leaves nothing behind.
int unnamedFile(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
    if (fd < 0 || ownersAlone(fd))
        return fd;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
}

constexpr QByteArrayView kDraftMark(".orvanta-draft-");
constexpr int kDraftRandom = 8;

bool letterOrDigit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Gives the written file the draft's name beside path; false, with the file closed, when it could
// not.
bool nameDraft(int fd, const QString& path, QByteArray& draft)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    bool named = false;
    for (int attempt = 0; !named && attempt < 100; ++attempt) {
        draft = encoded(draftName(path));
        named = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, draft.constData(), AT_SYMLINK_FOLLOW) == 0;
        if (!named && errno != EEXIST)
            break;
    }
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return named;
}

} // namespace

bool write(const QString& to, const QByteArray& bytes)
{
    const QByteArray name = encoded(to);
    const int out = newFile(name);
    if (out < 0)
        return false;
    return finish(out, name, writeAll(out, bytes.constData(), bytes.size()));
}

bool copy(const QString& from, const QString& to)
{
    const int in = ::open(encoded(from).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return false;
    const QByteArray name = encoded(to);
    const int out = newFile(name);
    if (out < 0) {
        const int saved = errno;
        ::close(in);
        errno = saved;
        return false;
    }
    bool done = true;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            done = got == 0;
            break;
        }
        if (!writeAll(out, buffer, got)) {
            done = false;
            break;
        }
    }
    done = finish(out, name, done);
    const int saved = errno;
    ::close(in);
    errno = saved;
    return done;
}

bool replace(const QString& path, const QByteArray& bytes)
{
    QByteArray draft;
    int out = unnamedFile(encoded(QFileInfo(path).absolutePath()));
    if (out >= 0) {
        const bool written = writeAll(out, bytes.constData(), bytes.size()) && ::fsync(out) == 0;
        if (!written) {
            const int saved = errno;
            ::close(out);
            errno = saved;
            return false;
        }
        if (!nameDraft(out, path, draft))
            return false;
    } else {
        // A file system that cannot make a file without a name: the draft is made under its name.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return false;
        for (int attempt = 0; out < 0 && attempt < 100; ++attempt) {
            draft = encoded(draftName(path));
            out = newFile(draft);
            if (out < 0 && errno != EEXIST)
                return false;
        }
        if (out < 0)
            return false;
        if (!finish(out, draft, writeAll(out, bytes.constData(), bytes.size())))
            return false;
    }
    if (::rename(draft.constData(), encoded(path).constData()) != 0) {
        const int saved = errno;
        ::unlink(draft.constData());
        errno = saved;
        return false;
    }
    return syncFolder(QFileInfo(path).absolutePath());
}

bool syncFolder(const QString& folder)
{
    const int dir = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    // Some file systems cannot sync a folder and say so; what they keep is all there is to keep.
    const bool synced = ::fsync(dir) == 0 || errno == EINVAL || errno == EROFS;
    const int saved = errno;
    ::close(dir);
    errno = saved;
    return synced;
}

bool makeFolder(const QString& folder)
{
    const QStringList parts = QDir::cleanPath(folder).split(QLatin1Char('/'));
    QString path;
    for (const QString& part : parts) {
        if (part.isEmpty() && path.isEmpty()) {
            path = QStringLiteral("/");
            continue;
        }
        path += (path.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + part;
        if (::mkdir(encoded(path).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return QFileInfo(folder).isDir();
}

bool tighten(const QString& path, mode_t mode)
{
    struct stat info {};
    const QByteArray name = encoded(path);
    if (::lstat(name.constData(), &info) != 0 || info.st_uid != ::geteuid() || (info.st_mode & 07777) == mode ||
        !(S_ISDIR(info.st_mode) || S_ISREG(info.st_mode)))
        return true;
    return ::chmod(name.constData(), (info.st_mode & 07777) & mode) == 0;
}

QString draftName(const QString& path)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QFileInfo target(path);
    QString draft = target.path() + QStringLiteral("/.") + target.fileName() + QLatin1String(kDraftMark);
    for (int i = 0; i < kDraftRandom; ++i)
        draft += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    return draft;
}

bool isDraftName(QByteArrayView name, QByteArrayView start)
{
    if (name.size() < 1 + start.size() || !name.startsWith('.') || !name.sliced(1).startsWith(start))
        return false;
    for (const QByteArrayView side :
         {QByteArrayView(""), QByteArrayView("-journal"), QByteArrayView("-wal"), QByteArrayView("-shm")}) {
        if (!name.endsWith(side))
            continue;
        const QByteArrayView draft = name.chopped(side.size());
        if (draft.size() < 1 + start.size() + kDraftMark.size() + kDraftRandom)
            continue;
        const QByteArrayView random = draft.last(kDraftRandom);
        if (draft.chopped(kDraftRandom).endsWith(kDraftMark) &&
            std::all_of(random.begin(), random.end(), letterOrDigit))
            return true;
    }
    return false;
}

void removeDrafts(const QString& folder, const QString& start)
{
    if (folder.isEmpty())
        return;
    // The folder may hold thousands of files: each name is looked at as bytes, and only a draft's is
    // looked at further, through the folder as opened, so that a folder renamed meanwhile loses
    // nothing else.
    DIR* dir = ::opendir(encoded(folder).constData());
    if (!dir)
        return;
    const QByteArray begins = encoded(start);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isDraftName(QByteArrayView(entry->d_name), begins))
            continue;
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == ::geteuid())
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

QString linkedFile(const QString& path)
{
    QString file = path;
    // The system gives up after as many links in a row.
    for (int depth = 0; depth < 40; ++depth) {
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t size = ::readlink(encoded(file).constData(), target.data(), static_cast<size_t>(target.size()));
        if (size < 0 || size >= target.size()) {
            if (depth == 0)
                return file;
            // Named by where its folder is, the way a file manager shows it.
            const QFileInfo found(file);
            const QString folder = found.absoluteDir().canonicalPath();
            return folder.isEmpty() ? file : folder + QLatin1Char('/') + found.fileName();
        }
        target.truncate(size);
        const QString to = QFile::decodeName(target);
        if (QDir::isAbsolutePath(to)) {
            file = QDir::cleanPath(to);
            continue;
        }
        // A target named from the link's folder: "..", through a folder that is itself a link,
        // leads where the system goes, not where the letters do.
        const QFileInfo link(file);
        const QString folder = link.absoluteDir().canonicalPath();
        file = QDir::cleanPath((folder.isEmpty() ? link.absolutePath() : folder) + QLatin1Char('/') + to);
    }
    return file;
}

QString uniqueName(const QString& start, const QStringList& endings, const QDateTime& at)
{
    const QString stamped = start + at.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const auto taken = [&endings](const QString& name) {
        if (present(name))
            return true;
        for (const QString& ending : endings)
            if (present(name + ending))
                return true;
        return false;
    };
    QString name = stamped;
    for (int n = 2; taken(name); ++n)
        name = stamped + QStringLiteral("-%1").arg(n);
    return name;
}

State stateOf(const QString& path)
{
    struct stat info {};
    if (::lstat(encoded(path).constData(), &info) != 0)
        return {};
    return {true, info.st_dev, info.st_ino, info.st_size,
            static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

} // namespace SyncedFile
