// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded with LD_PRELOAD into a process of a test's own: counts the calls that change a file under
// one folder and kills the process with SIGKILL just before the k-th, as a kill at that moment would
// stop it.
//   ORVANTA_KILL_UNDER  the folder; only calls on its files (and itself) count, so that the
//                       toolkit's own writes (event pipes, caches) leave the count alone
//   ORVANTA_KILL_AT     k; 0 or unset kills never
// Counting starts only once the process calls orvantaKillShimArm() (found with dlsym), so that
// what it prepares before the flow under test is not counted. Each counted call is told on
// descriptor 2 when ORVANTA_KILL_TRACE is set.
// The settle waits of a store that looks damaged (usleep) pass at once: nothing else touches the
// test's files, and a kill test walks through many starts.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<bool> g_armed{false};
std::atomic<long> g_count{0};

const char* folder()
{
    static const char* const under = std::getenv("ORVANTA_KILL_UNDER");
    return under;
}

bool isUnder(const char* path)
{
    const char* root = folder();
    if (!root || !*root || !path)
        return false;
    const size_t length = std::strlen(root);
    return std::strncmp(path, root, length) == 0 && (path[length] == '\0' || path[length] == '/');
}

// The path a descriptor was opened with, in path; whether it lies under the folder.
bool fdIsUnder(int fd, char (&path)[PATH_MAX])
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t got = ::readlink(link, path, sizeof path - 1);
    path[got > 0 ? got : 0] = '\0';
    return got > 0 && isUnder(path);
}

// The path a call names relative to a folder descriptor, as the kernel would resolve it.
bool atIsUnder(int dirFd, const char* name)
{
    if (!name)
        return false;
    if (name[0] == '/' || dirFd == AT_FDCWD) {
        if (name[0] == '/')
            return isUnder(name);
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return false;
        char full[PATH_MAX * 2];
        std::snprintf(full, sizeof full, "%s/%s", cwd, name);
        return isUnder(full);
    }
    char folderPath[PATH_MAX];
    return fdIsUnder(dirFd, folderPath);
}

// "kill point <k>: <call> <path under the folder>", on descriptor 2.
void tell(long count, const char* call, const char* path)
{
    if (!std::getenv("ORVANTA_KILL_TRACE"))
        return;
    const size_t root = std::strlen(folder());
    const char* shown = !isUnder(path) ? path : std::strlen(path) > root ? path + root + 1 : ".";
    char line[PATH_MAX + 96];
    const int length = std::snprintf(line, sizeof line, "kill point %ld: %s %s\n", count, call, shown);
    // Straight to the kernel: write() is the shim's own.
    if (length > 0)
        static_cast<void>(::syscall(SYS_write, 2, line, static_cast<size_t>(length)));
}

// Counts a call that changes a file under the folder, and kills the process before the k-th.
void count(bool counted, const char* call, const char* path)
{
    if (!counted)
        return;
    static const long killAt = std::getenv("ORVANTA_KILL_AT") ? std::atol(std::getenv("ORVANTA_KILL_AT")) : 0;
    const long now = ++g_count;
    tell(now, call, path);
    if (now == killAt)
        ::kill(::getpid(), SIGKILL);
}

template <typename Function> Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

void orvantaKillShimArm()
{
    g_armed = true;
}

ssize_t write(int fd, const void* buffer, size_t size)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    char path[PATH_MAX];
    if (g_armed.load())
        count(fdIsUnder(fd, path), "write", path);
    return real(fd, buffer, size);
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    char path[PATH_MAX];
    if (g_armed.load())
        count(fdIsUnder(fd, path), "pwrite", path);
    return real(fd, buffer, size, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off64_t offset)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    char path[PATH_MAX];
    if (g_armed.load())
        count(fdIsUnder(fd, path), "pwrite64", path);
    return real(fd, buffer, size, offset);
}

int fsync(int fd)
{
    static const auto real = next<int (*)(int)>("fsync");
    char path[PATH_MAX];
    if (g_armed.load())
        count(fdIsUnder(fd, path), "fsync", path);
    return real(fd);
}

int fdatasync(int fd)
{
    static const auto real = next<int (*)(int)>("fdatasync");
    char path[PATH_MAX];
    if (g_armed.load())
        count(fdIsUnder(fd, path), "fdatasync", path);
    return real(fd);
}

int ftruncate(int fd, off_t length)
{
    static const auto real = next<int (*)(int, off_t)>("ftruncate");
    char path[PATH_MAX];
    if (g_armed.load())
        count(fdIsUnder(fd, path), "ftruncate", path);
    return real(fd, length);
}

int ftruncate64(int fd, off64_t length)
{
    static const auto real = next<int (*)(int, off64_t)>("ftruncate64");
    char path[PATH_MAX];
    if (g_armed.load())
        count(fdIsUnder(fd, path), "ftruncate64", path);
    return real(fd, length);
}

int rename(const char* from, const char* to)
{
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    if (g_armed.load())
        count(atIsUnder(AT_FDCWD, from) || atIsUnder(AT_FDCWD, to), "rename", to);
    return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    if (g_armed.load())
        count(atIsUnder(fromDir, from) || atIsUnder(toDir, to), "renameat", to);
    return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    if (g_armed.load())
        count(atIsUnder(fromDir, from) || atIsUnder(toDir, to), "renameat2", to);
    return real(fromDir, from, toDir, to, flags);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    if (g_armed.load())
        count(atIsUnder(toDir, to), "linkat", to);
    return real(fromDir, from, toDir, to, flags);
}

int unlink(const char* path)
{
    static const auto real = next<int (*)(const char*)>("unlink");
    if (g_armed.load())
        count(atIsUnder(AT_FDCWD, path), "unlink", path);
    return real(path);
}

int unlinkat(int dirFd, const char* path, int flags)
{
    static const auto real = next<int (*)(int, const char*, int)>("unlinkat");
    if (g_armed.load())
        count(atIsUnder(dirFd, path), "unlinkat", path);
    return real(dirFd, path, flags);
}

int usleep(useconds_t)
{
    return 0;
}

} // extern "C"
