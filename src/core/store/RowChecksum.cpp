// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/RowChecksum.h"

#include <sodium.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace RowChecksum {

namespace {

// BLAKE2b with a 16-byte output and no key, set up once: a row's checksum starts from a copy of it.
const crypto_generichash_state& freshState()
{
    // Made once, on first use; each checksum copies it, so the setup is not repeated for every
    // row.
    static const crypto_generichash_state state = [] {
        crypto_generichash_state made;
        crypto_generichash_init(&made, nullptr, 0, kBytes);
        return made;
    }();
    return state;
}

void checksumInto(unsigned char* sum, QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    // The two zero separators add 2: section "A", key "k" and value "v" give the 5 bytes A, 0, k,
    // 0, v.
    const qsizetype size = section.size() + key.size() + value.size() + 2;
    // Opening checks every row: most rows fit a buffer on the stack and are hashed in one pass.
    char small[512];
    QByteArray large;
    char* input = small;
    // Only rows longer than 512 bytes take a buffer from the heap.
    if (size > qsizetype(sizeof small)) {
        large.resize(size);
        input = large.data();
    }
    char* at = input;
    const QByteArrayView parts[] = {section, key, value};
    for (std::size_t i = 0; i < std::size(parts); ++i) {
        // The separator comes before every part but the first, even when a part is empty: ("",
        // "ab", "") gives 0, a, b, 0.
        if (i > 0)
            *at++ = '\0';
        if (!parts[i].isEmpty())
            at = std::copy(parts[i].begin(), parts[i].end(), at);
    }
    crypto_generichash_state state = freshState();
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(input),
                              static_cast<unsigned long long>(size));
    crypto_generichash_final(&state, sum, kBytes);
}

QByteArrayView argument(sqlite3_value** arguments, int i)
{
    // A NULL argument gives no text and 0 bytes, so it is hashed as an empty part.
    return QByteArrayView(reinterpret_cast<const char*>(sqlite3_value_text(arguments[i])),
                          sqlite3_value_bytes(arguments[i]));
}

void checksumFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    unsigned char sum[kBytes];
    checksumInto(sum, argument(arguments, 0), argument(arguments, 1), argument(arguments, 2));
    // sum lives on the stack: SQLITE_TRANSIENT has SQLite copy it before the function returns.
    sqlite3_result_blob(context, sum, kBytes, SQLITE_TRANSIENT);
}

// Whether a row's checksum (the fourth argument) is the one its section, key and value give: one
// answer per row, with no checksum made for SQL to compare.
void checksumHoldsFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    unsigned char sum[kBytes];
    checksumInto(sum, argument(arguments, 0), argument(arguments, 1), argument(arguments, 2));
    // A checksum that is not a blob, such as NULL, or that is not 16 bytes long, never holds.
    const bool holds = sqlite3_value_type(arguments[3]) == SQLITE_BLOB && sqlite3_value_bytes(arguments[3]) == kBytes &&
                       std::memcmp(sqlite3_value_blob(arguments[3]), sum, kBytes) == 0;
    sqlite3_result_int(context, holds ? 1 : 0);
}

} // namespace

QByteArray of(QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    QByteArray sum(kBytes, '\0');
    checksumInto(reinterpret_cast<unsigned char*>(sum.data()), section, key, value);
    return sum;
}

void install(sqlite3* db)
{
    // Marked deterministic: the same three texts always give the same checksum.
    sqlite3_create_function_v2(db, "orvanta_checksum", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               &checksumFunction, nullptr, nullptr, nullptr);
}

int checkAll(const QByteArray& path, int busyTimeoutMs)
{
    sqlite3* db = nullptr;
    // A read-only connection of its own, used by this thread alone, so that nothing is written
    // while rows are checked.
    int code = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, busyTimeoutMs);
        // The check function is given only to this connection.
        sqlite3_create_function_v2(db, "orvanta_checksum_holds", 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   &checksumHoldsFunction, nullptr, nullptr, nullptr);
        sqlite3_stmt* rows = nullptr;
        // LIMIT 1 stops the scan at the first row whose checksum fails, which step() then reports
        // as SQLITE_ROW.
        code = sqlite3_prepare_v2(
            db, "SELECT 1 FROM settings WHERE NOT orvanta_checksum_holds(section, key, value, checksum) LIMIT 1", -1,
            &rows, nullptr);
        if (code == SQLITE_OK)
            code = sqlite3_step(rows);
        // Any other step or prepare result is replaced by the connection's extended error code.
        if (code != SQLITE_ROW && code != SQLITE_DONE)
            code = sqlite3_extended_errcode(db);
        sqlite3_finalize(rows);
    } else if (db) {
        code = sqlite3_extended_errcode(db);
    }
    // Closing runs on every path, including a failed open.
    sqlite3_close(db);
    return code;
}

} // namespace RowChecksum
