// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FailingBackend.h"

#include "store/SettingsStore.h"

#include <QTemporaryDir>

#include <memory>

// A value as the store reads it, through its own connection; missing when it holds none or the read fails.
QString storedText(const SettingsStore& store, const QString& section, const QString& key,
                   const QString& missing = QString());

// A real store in a temporary folder, and ways to look at what has reached the disk.
class StoreRig {
public:
    StoreRig();

    // Writes a value through the store; it is on disk when this returns.
    void put(const QString& section, const QString& key, const QString& value);
    // Reads a value as a fresh process would: from the disk.
    QString onDisk(const QString& section, const QString& key,
                   const QString& defaultValue = QStringLiteral("<missing>")) const;
    bool sectionOnDisk(const QString& section) const;
    // Everything on disk, one "section/key=value" line each in a fixed order: equal texts mean
    // equal stores. Read through a second connection, as another process would.
    QString contents() const;
    // The bytes of the store's files (the database and its log) as they are on disk now.
    QByteArray fileBytes() const;
    bool fileExists() const;
    // Starts over with a new store object on the same file, as a new run of the program would.
    void reopen();
    // Reopens the store over a layer that fails its k-th write from now on (a save, a removal or
    // a commit, counted from 1; 0 fails none) and counts them in writePlan. Windows that use the
    // store are made after this.
    void failWriteNumber(int k);
    // Reopens the store over the same layer, failing nothing, to count the reads that reach the
    // database from now on (each readSections() is one): reads().
    void countReads() { failWriteNumber(0); }
    int reads() const { return writePlan.reads; }

    // Another process writing to the store: while it exists, no change of the store's can begin.
    // One that holds the file exclusively keeps every other connection from reading it too.
    class Writer {
    public:
        explicit Writer(const QString& path, bool exclusive = false);
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;
        bool holds() const { return m_holds; }

    private:
        struct sqlite3* m_db = nullptr;
        bool m_holds = false;
    };
    std::unique_ptr<Writer> holdWriteLock() const { return std::make_unique<Writer>(storePath); }
    std::unique_ptr<Writer> holdExclusiveLock() const { return std::make_unique<Writer>(storePath, true); }
    // The rows of a query on the store's file through a second connection, columns joined by "|".
    QStringList rows(const char* sql) const;

    // A file's bytes, empty when it cannot be read.
    static QByteArray readFile(const QString& path);
    // Whether the file now holds exactly these bytes.
    static bool writeFile(const QString& path, const QByteArray& bytes);
    // Runs SQL on a database file of any kind, as another program would.
    static bool runSql(const QString& path, const char* sql);

    QTemporaryDir dir;
    QString storePath;
    FailingBackend::Plan writePlan;
    std::unique_ptr<SettingsStore> store;
};
