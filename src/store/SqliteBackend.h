// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/StoreBackend.h"

struct sqlite3;
struct sqlite3_stmt;

// The store as an SQLite database: one table of (section, key, value) text rows, section and key
// compared without regard to case. The file and its folder are its owner's alone; the file is made
// at the first change.
class SqliteBackend : public StoreBackend {
public:
    struct Opening {
        enum class State { Ok, Damaged, Unreadable };
        State state = State::Ok;
        QString damage;          // what was found, for the user
        QString damagedCopyPath; // where the damaged file was kept
    };

    explicit SqliteBackend(const QString& path);
    ~SqliteBackend() override;

    // Looks at the file before anything is written. A damaged file is copied aside and taken away,
    // so that the store starts empty; one that cannot even be copied is left as it is.
    Opening open();
    // Whether the database has been made.
    bool exists() const { return m_db != nullptr; }

    std::optional<QString> value(const QString& section, const QString& key) override;
    void readSections(const QStringList& sections, StoreValues& values) override;
    QList<StoredValue> readAll() override;

    bool begin() override;
    bool save(const QString& section, const QString& key, const QString& value) override;
    bool removeSection(const QString& section) override;
    bool removeAll() override;
    bool commit() override;
    void rollback() override;
    void eraseOverwritten() override;

    QString error() const override { return m_error; }

private:
    class Statement;

    // Why the opened file is no database of ours; empty when it is. hasWal: a log was left beside it.
    QString checkOpened(bool hasWal);
    bool create();
    void configure();
    bool execute(const char* sql);
    bool failed(const QString& what);
    Statement& statement(std::unique_ptr<Statement>& slot, const char* sql);
    void closeDatabase();

    QString m_path;
    sqlite3* m_db = nullptr;
    QString m_error;
    std::unique_ptr<Statement> m_select;
    std::unique_ptr<Statement> m_upsert;
    std::unique_ptr<Statement> m_deleteSection;
    std::unique_ptr<Statement> m_deleteAll;
    std::unique_ptr<Statement> m_selectAll;
};
