// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

// A connection to the store's file as every part of the store opens it, and what SQLite's errors
// mean for it.
namespace SqliteConnection {

// Opens the file for reading and writing, used by one thread, with extended error codes, the row
// checksum function, and the settings every change relies on. False when it could not be opened; db is then whatever
// SQLite left, for its error, and the caller closes it.
bool open(const QByteArray& name, sqlite3*& db);
// Whether every commit reaches the disk in full and what is deleted is overwritten, as open() set.
bool settingsHold(sqlite3* db);
// Every change made in the file itself, its former pages in a journal that is emptied once the
// change is whole.
bool useJournal(sqlite3* db);
// What an error of SQLite's that is no damage means, in the system's own words where it gave any.
QString ioProblem(sqlite3* db, int code);
// Whether SQLite's error says the file is damaged: only what it calls corrupt is.
bool isDamage(int code);
bool isBusy(int code);

} // namespace SqliteConnection
