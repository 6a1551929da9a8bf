// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/PageSalvage.h"

#include <optional>

namespace {

// The SQLite file header fills the first 100 bytes of page 1, so that page's b-tree header starts
// after it.
constexpr qsizetype kFileHeaderBytes = 100;
// Page-type bytes of an index b-tree's leaf and interior pages in the SQLite file format; every
// other page type is skipped.
constexpr unsigned char kIndexLeaf = 0x0A;
constexpr unsigned char kIndexInterior = 0x02;

// The bytes of the file, read with every bound checked: any offset a damaged page gives is safe.
class Bytes {
public:
    explicit Bytes(const QByteArray& bytes) : m_bytes(bytes) {}

    bool has(qint64 at, qint64 count) const { return at >= 0 && count >= 0 && at + count <= m_bytes.size(); }
    quint32 byte(qint64 at) const { return static_cast<unsigned char>(m_bytes.at(at)); }
    quint32 big16(qint64 at) const { return (byte(at) << 8) | byte(at + 1); }
    quint32 big32(qint64 at) const { return (big16(at) << 16) | big16(at + 2); }
    QByteArray slice(qint64 at, qint64 count) const { return m_bytes.mid(at, count); }

    // An SQLite varint at `at` within [.., end): its value, and `at` moved past it.
    std::optional<quint64> varint(qint64& at, qint64 end) const
    {
        // The first eight bytes give 7 bits each, with the high bit meaning more follows, and a
        // ninth byte gives all 8 bits. For example, 0x81 0x00 gives (1 << 7) | 0 = 128.
        quint64 value = 0;
        for (int i = 0; i < 9; ++i) {
            if (at >= end || !has(at, 1))
                return std::nullopt;
            const quint32 b = byte(at++);
            if (i == 8)
                return (value << 8) | b;
            value = (value << 7) | (b & 0x7F);
            if ((b & 0x80) == 0)
                return value;
        }
        return std::nullopt;
    }

private:
    const QByteArray& m_bytes;
};

// A cell's payload: what is on its page, and the rest along its chain of overflow pages.
std::optional<QByteArray> payload(const Bytes& file, qint64 pageSize, qint64 usable, qint64 cell, qint64 pageEnd)
{
    qint64 at = cell;
    const std::optional<quint64> size = file.varint(at, pageEnd);
    // A size over 1 GiB is taken as damage, and the cell is skipped.
    if (!size || *size > quint64(1) << 30)
        return std::nullopt;
    const qint64 total = static_cast<qint64>(*size);
    // The SQLite bounds on an index cell's local bytes. With 4096 usable bytes, maxLocal = 4084 ×
    // 64 / 255 - 23 = 1002 and minLocal = 4084 × 32 / 255 - 23 = 489.
    const qint64 maxLocal = (usable - 12) * 64 / 255 - 23;
    const qint64 minLocal = (usable - 12) * 32 / 255 - 23;
    qint64 local = total;
    // For example, with 4096 usable bytes, a 2000-byte payload gives 489 + 1511 % 4092 = 2000,
    // which is over 1002, so only 489 bytes stay on the page and the rest go to overflow pages.
    if (total > maxLocal) {
        local = minLocal + (total - minLocal) % (usable - 4);
        if (local > maxLocal)
            local = minLocal;
    }
    if (!file.has(at, local) || at + local > pageEnd)
        return std::nullopt;
    QByteArray bytes = file.slice(at, local);
    if (local == total)
        return bytes;
    // The first overflow page's number follows the local bytes as four big-endian bytes.
    if (at + local + 4 > pageEnd)
        return std::nullopt;
    quint32 next = file.big32(at + local);
    // Each overflow page holds the next one's number, then its share.
    for (int pages = 0; bytes.size() < total; ++pages) {
        // Page numbers count from 1, so 0 means the chain ended early, and the cap of 2^20 pages
        // stops a chain that loops.
        const qint64 start = (qint64(next) - 1) * pageSize;
        if (next == 0 || pages > (1 << 20) || !file.has(start, 4))
            return std::nullopt;
        // Each overflow page gives usable - 4 bytes, and the last gives only what remains.
        const qint64 share = qMin(usable - 4, total - bytes.size());
        if (!file.has(start + 4, share))
            return std::nullopt;
        bytes += file.slice(start + 4, share);
        next = file.big32(start);
    }
    return bytes;
}

// A record of exactly three texts and a blob.
std::optional<PageSalvage::Row> record(const QByteArray& bytes)
{
    const Bytes record(bytes);
    qint64 at = 0;
    // The header is its own length as a varint, then one serial type per column. Text types are
    // odd and at least 13, and blob types even and at least 12; the length is (type - 13) / 2 or
    // (type - 12) / 2, so type 23 is a 5-byte text.
    const std::optional<quint64> headerSize = record.varint(at, bytes.size());
    if (!headerSize || *headerSize > quint64(bytes.size()))
        return std::nullopt;
    const qint64 headerEnd = static_cast<qint64>(*headerSize);
    QList<quint64> types;
    while (at < headerEnd) {
        const std::optional<quint64> type = record.varint(at, headerEnd);
        if (!type)
            return std::nullopt;
        types.append(*type);
    }
    // Records with any other number of columns, such as other tables' rows, are passed over.
    if (types.size() != 4)
        return std::nullopt;
    QByteArray columns[4];
    qint64 body = headerEnd;
    for (int i = 0; i < 4; ++i) {
        const bool text = types[i] >= 13 && types[i] % 2 == 1;
        const bool blob = types[i] >= 12 && types[i] % 2 == 0;
        if ((i < 3 && !text) || (i == 3 && !blob))
            return std::nullopt;
        const qint64 length = static_cast<qint64>((types[i] - (text ? 13 : 12)) / 2);
        if (!record.has(body, length))
            return std::nullopt;
        columns[i] = record.slice(body, length);
        body += length;
    }
    return PageSalvage::Row{columns[0], columns[1], columns[2], columns[3]};
}

} // namespace

QList<PageSalvage::Row> PageSalvage::rows(const QByteArray& bytes)
{
    QList<Row> found;
    const Bytes file(bytes);
    if (!file.has(0, kFileHeaderBytes))
        return found;
    // The page size as the header gives it (1 stands for 65536), less the bytes kept at each page's end.
    const quint32 sizeField = file.big16(16);
    const qint64 pageSize = sizeField == 1 ? 65536 : sizeField;
    const qint64 usable = pageSize - file.byte(20);
    // A page size must be a power of two from 512 up, and fewer than 480 usable bytes is refused.
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || usable < 480)
        return found;
    // Only whole pages are walked, so in a file cut short only the last partial page is lost.
    for (qint64 page = 0; (page + 1) * pageSize <= bytes.size(); ++page) {
        const qint64 start = page * pageSize;
        const qint64 header = start + (page == 0 ? kFileHeaderBytes : 0);
        const qint64 end = start + usable;
        // An index tree keeps whole rows on its inner pages too, each after its child's page number.
        const quint32 type = file.byte(header);
        if (type != kIndexLeaf && type != kIndexInterior)
            continue;
        // Leaf pages have an 8-byte header and interior pages a 12-byte one. Each interior cell
        // starts with a 4-byte child page number, which is skipped to reach the payload.
        const qint64 headerSize = type == kIndexLeaf ? 8 : 12;
        const qint64 skipped = type == kIndexLeaf ? 0 : 4;
        const quint32 cells = file.big16(header + 3);
        for (quint32 c = 0; c < cells; ++c) {
            const qint64 pointer = header + headerSize + 2 * qint64(c);
            // A cell count larger than the page can hold stops at the page's usable end.
            if (pointer + 2 > end)
                break;
            const qint64 cell = start + file.big16(pointer) + skipped;
            // Cell pointers are relative to the page. One pointing into the header or past the
            // usable bytes skips only that cell, and the page's other cells are still read.
            if (cell < header + headerSize || cell >= end)
                continue;
            if (const std::optional<QByteArray> bytesOfCell = payload(file, pageSize, usable, cell, end))
                if (const std::optional<Row> row = record(*bytesOfCell))
                    found.append(*row);
        }
    }
    return found;
}
