#pragma once

#include "store/SettingsStore.h"

#include <QTemporaryDir>

#include <memory>

// A real store in a temporary folder, and ways to look at what has reached the disk.
class StoreRig {
public:
    StoreRig();

    // Writes a value through the store and waits until it is on disk.
    void put(const QString& section, const QString& key, const QString& value);
    // Reads a value as a fresh process would: from the disk.
    QString onDisk(const QString& section, const QString& key,
                   const QString& defaultValue = QStringLiteral("<missing>")) const;
    bool sectionOnDisk(const QString& section) const;
    // Everything on disk, one "section/key=value" line each in a fixed order: equal texts mean
    // equal stores.
    QString contents() const;
    // The store file's bytes as they are on disk now.
    QByteArray fileBytes() const;
    bool fileExists() const;
    // Starts over with a new store object on the same file, as a new run of the program would.
    void reopen();

    QTemporaryDir dir;
    QString storePath;
    std::unique_ptr<SettingsStore> store;
};
