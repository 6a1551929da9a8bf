// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

// What makes a database file the store's, as every part that opens, checks or salvages it sees it.
namespace StoreFile {

// Its application id ("ORVN"), its version, and its one table. Version 1 had no checksums; it is
// given them at its first opening.
constexpr int kApplicationId = 0x4F52564E;
constexpr int kSchemaVersion = 2;
constexpr int kUnsummedVersion = 1;
constexpr const char* kCreateTable =
    "CREATE TABLE settings (section TEXT NOT NULL COLLATE NOCASE, key TEXT NOT NULL COLLATE NOCASE, value TEXT NOT "
    "NULL, checksum BLOB NOT NULL, PRIMARY KEY (section, key)) WITHOUT ROWID";
constexpr const char* kCreateUnsummedTable =
    "CREATE TABLE settings (section TEXT NOT NULL COLLATE NOCASE, key TEXT NOT NULL COLLATE NOCASE, value TEXT NOT "
    "NULL, PRIMARY KEY (section, key)) WITHOUT ROWID";
// How long a change waits for another connection to let go of the file.
constexpr int kBusyTimeoutMs = 1000;
// How long opening waits for a file another program holds before it gives up.
constexpr int kOpeningTimeoutMs = 3000;

// A row as stored, in UTF-8.
struct Row {
    QByteArray section;
    QByteArray key;
    QByteArray value;
};

inline QString tr(const char* text)
{
    return QCoreApplication::translate("SettingsStore", text);
}

} // namespace StoreFile
