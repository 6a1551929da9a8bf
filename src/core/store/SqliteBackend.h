// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/StoreBackend.h"
#include "store/StoreFile.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <map>
#include <memory>

struct sqlite3;
class SqlStatement;
class StoreInspection;

// The store as an SQLite database: one table of (section, key, value, checksum) rows, section and
// key compared without regard to case, each row with its checksum (RowChecksum). The file and its
// folder are their owner's alone; the file is made at the first change.
class SqliteBackend : public StoreBackend {
public:
    struct Opening {
        enum class State { Ok, Damaged, CannotCheck };
        State state = State::Ok;
        QString problem;          // what was found, for the user
        QString damagedCopyPath;  // where the damaged file was kept
        int keptValues = 0;       // values of a damaged file carried into the new one
        QStringList lostSections; // sections of the values that could not be carried over
        bool unreadRows = false;  // some rows could not be read at all
    };

    explicit SqliteBackend(const QString& path);
    ~SqliteBackend() override;
    SqliteBackend(const SqliteBackend&) = delete;
    SqliteBackend& operator=(const SqliteBackend&) = delete;

    // Looks at the file before anything is written. A damaged file is copied aside, and what of it
    // is sound is carried into a new one; a file that cannot be checked now is left as it is.
    Opening open();
    // Whether the database has been made.
    bool exists() const { return m_db != nullptr; }

    // Copies the database, with everything committed, to a new file that is its owner's alone and on
    // the disk when this returns. False, with error() saying why, when it could not.
    bool copyTo(const QString& copyPath);

    static QByteArray checksum(QByteArrayView section, QByteArrayView key, QByteArrayView value);

    bool value(const QString& section, const QString& key, std::optional<QString>& value) override;
    bool readSections(const QStringList& sections, StoreValues& values) override;
    bool readAll(QList<StoredValue>& values) override;
    bool readAllIn(const QStringList& sections, QList<StoredValue>& values) override;
    bool readKeysIn(const QStringList& sections, const QStringList& keys, StoreValues& values) override;

    bool begin() override;
    bool save(const QString& section, const QString& key, const QString& value) override;
    bool removeSection(const QString& section) override;
    bool removeAll() override;
    bool commit() override;
    void rollback() override;
    void eraseOverwritten() override;

    QString error() const override { return m_error; }
    QString cause() const override { return m_cause; }

    using Row = StoreFile::Row;

private:
    Opening setAside(const QString& damage, const StoreInspection& inspection);
    bool create(const QList<Row>& rows = {});
    bool openConnection(const QByteArray& name);
    bool migrate();
    bool execute(const char* sql);
    bool failed(const QString& what);
    void noteCause();
    bool readFailed();
    // Hands every row of the sections to take (of those keys only, when keys are given), in the
    // order that orderBy gives (or none); true when all were read.
    bool readRowsIn(const QStringList& sections, const QStringList& keys, const char* orderBy,
                    const std::function<void(const QString& section, const QString& key, const QString& value)>& take);
    SqlStatement& statement(std::unique_ptr<SqlStatement>& slot, const char* sql);
    void closeDatabase();

    QString m_path;
    sqlite3* m_db = nullptr;
    QString m_error;
    QString m_cause;
    std::unique_ptr<SqlStatement> m_select;
    std::unique_ptr<SqlStatement> m_upsert;
    std::unique_ptr<SqlStatement> m_deleteSection;
    std::unique_ptr<SqlStatement> m_deleteAll;
    std::unique_ptr<SqlStatement> m_selectAll;
    // Reads of sets of sections, by their SQL.
    std::map<QByteArray, std::unique_ptr<SqlStatement>> m_sectionReads;
};
