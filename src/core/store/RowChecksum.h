// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

struct sqlite3;

// A row's checksum: BLAKE2b with a 16-byte output over the UTF-8 of section, a zero byte, key, a
// zero byte and value, so that damage SQLite cannot see is found. libsodium must be set up first.
namespace RowChecksum {

constexpr int kBytes = 16;

QByteArray of(QByteArrayView section, QByteArrayView key, QByteArrayView value);
// Gives the connection orvanta_checksum(section, key, value), so that a row and its checksum are
// written by one statement from the very bytes that are stored.
void install(sqlite3* db);
// Every row's checksum in the store's table, read on a connection of its own that only reads:
// SQLITE_DONE when every one holds, SQLITE_ROW at the first that does not, otherwise the error.
int checkAll(const QByteArray& path, int busyTimeoutMs);

} // namespace RowChecksum
