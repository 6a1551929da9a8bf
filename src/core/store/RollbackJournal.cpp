// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/RollbackJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <iterator>

namespace {

// The header's mark and size, as SQLite writes them.
constexpr unsigned char kMagic[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr qint64 kHeaderBytes = 28;

quint32 bigEndian32(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

bool startsWithMagic(const char* bytes)
{
    return std::equal(std::begin(kMagic), std::end(kMagic), reinterpret_cast<const unsigned char*>(bytes));
}

} // namespace

// The records a header counts were synced before the first page of the database was overwritten,
// so each of them is whole unless the file was damaged afterwards; SQLite would stop at the first
// bad one and leave the change half undone.
RollbackJournal::State RollbackJournal::inspect(const QByteArray& journal, qint64 databasePageSize)
{
    if (journal.isEmpty())
        return State::None;
    if (journal.size() < kHeaderBytes)
        return State::Cut;
    bool replay = false;
    for (qint64 at = 0; at < journal.size();) {
        if (journal.size() - at < kHeaderBytes)
            return State::Cut;
        const char* header = journal.constData() + at;
        // A header's mark and count are written only once its records are synced: before that,
        // nothing it holds has touched the database.
        if (std::all_of(header, header + 12, [](char c) { return c == 0; }))
            break;
        if (!startsWithMagic(header))
            return State::Damaged;
        const quint32 records = bigEndian32(header + 8);
        const quint32 sumStart = bigEndian32(header + 12);
        const qint64 sectorSize = bigEndian32(header + 20);
        const qint64 pageSize = bigEndian32(header + 24);
        if (sectorSize < 512 || sectorSize > 65536 || (sectorSize & (sectorSize - 1)) != 0 ||
            pageSize != databasePageSize || records == 0xFFFFFFFF)
            return State::Damaged;
        // A change killed before its journal was synced has not touched the database.
        if (records == 0)
            break;
        const qint64 recordSize = pageSize + 8;
        qint64 record = at + sectorSize;
        for (quint32 r = 0; r < records; ++r, record += recordSize) {
            if (journal.size() < record + recordSize)
                return State::Cut;
            const char* data = journal.constData() + record + 4;
            quint32 sum = sumStart;
            for (qint64 i = pageSize - 200; i > 0; i -= 200)
                sum += static_cast<unsigned char>(data[i]);
            if (bigEndian32(journal.constData() + record) == 0 || bigEndian32(data + pageSize) != sum)
                return State::Damaged;
        }
        replay = true;
        at = (record + sectorSize - 1) / sectorSize * sectorSize;
    }
    return replay ? State::ToReplay : State::None;
}

qint64 RollbackJournal::pageSizeOf(const QByteArray& databaseHeader)
{
    if (databaseHeader.size() < 18)
        return 0;
    // 1 stands for 65536.
    const qint64 field = (qint64(static_cast<unsigned char>(databaseHeader.at(16))) << 8) |
                         static_cast<unsigned char>(databaseHeader.at(17));
    return field == 1 ? 65536 : field;
}

bool RollbackJournal::isCutOffCopy(const QByteArray& copy, const QByteArray& journal)
{
    struct stat copyInfo {};
    if (::lstat(copy.constData(), &copyInfo) != 0) {
        if (errno != ENOENT)
            return false;
    } else if (!S_ISREG(copyInfo.st_mode) || copyInfo.st_uid != ::geteuid()) {
        return false;
    }
    const int fd = ::open(journal.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat journalInfo {};
    std::array<char, 20> header{};
    const bool read = ::fstat(fd, &journalInfo) == 0 && S_ISREG(journalInfo.st_mode) &&
                      journalInfo.st_uid == ::geteuid() &&
                      ::read(fd, header.data(), header.size()) == static_cast<ssize_t>(header.size());
    ::close(fd);
    if (S_ISREG(journalInfo.st_mode) && journalInfo.st_uid == ::geteuid() && copyInfo.st_size == 0)
        return true;
    // The header's page count at 16: how large the copy was before its change.
    return read && startsWithMagic(header.data()) && bigEndian32(header.data() + 16) == 0;
}
