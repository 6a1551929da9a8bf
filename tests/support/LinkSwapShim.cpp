// SPDX-License-Identifier: GPL-3.0-or-later
// Put before the C library with LD_PRELOAD, plays another program that puts a symbolic link in a
// file's place between two looks of the process at that name: at the k-th time the process asks
// the file system about ORVANTA_SWAP_PATH (stat, lstat, statx and their kin), the link to
// ORVANTA_SWAP_TARGET is made there first, once. ORVANTA_SWAP_AT gives k. The process's own code
// knows nothing of it; what it does then is what it would do with the link there.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<int> g_looks{0};

// Counts a look at the path, and makes the link before the k-th.
void look(int dirfd, const char* path)
{
    const char* watched = std::getenv("ORVANTA_SWAP_PATH");
    const char* target = std::getenv("ORVANTA_SWAP_TARGET");
    const char* at = std::getenv("ORVANTA_SWAP_AT");
    if (!watched || !target || !at || !path || (path[0] != '/' && dirfd != AT_FDCWD) || std::strcmp(path, watched) != 0)
        return;
    if (++g_looks == std::atoi(at))
        ::symlink(target, watched);
}

template <typename Function> Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int statx(int dirfd, const char* path, int flags, unsigned int mask, struct statx* buffer)
{
    look(dirfd, path);
    static const auto real = next<int (*)(int, const char*, int, unsigned int, struct statx*)>("statx");
    return real(dirfd, path, flags, mask, buffer);
}

int stat(const char* path, struct stat* buffer)
{
    look(AT_FDCWD, path);
    static const auto real = next<int (*)(const char*, struct stat*)>("stat");
    return real(path, buffer);
}

int lstat(const char* path, struct stat* buffer)
{
    look(AT_FDCWD, path);
    static const auto real = next<int (*)(const char*, struct stat*)>("lstat");
    return real(path, buffer);
}

int stat64(const char* path, struct stat64* buffer)
{
    look(AT_FDCWD, path);
    static const auto real = next<int (*)(const char*, struct stat64*)>("stat64");
    return real(path, buffer);
}

int lstat64(const char* path, struct stat64* buffer)
{
    look(AT_FDCWD, path);
    static const auto real = next<int (*)(const char*, struct stat64*)>("lstat64");
    return real(path, buffer);
}

int fstatat(int dirfd, const char* path, struct stat* buffer, int flags)
{
    look(dirfd, path);
    static const auto real = next<int (*)(int, const char*, struct stat*, int)>("fstatat");
    return real(dirfd, path, buffer, flags);
}

int fstatat64(int dirfd, const char* path, struct stat64* buffer, int flags)
{
    look(dirfd, path);
    static const auto real = next<int (*)(int, const char*, struct stat64*, int)>("fstatat64");
    return real(dirfd, path, buffer, flags);
}

} // extern "C"
