#pragma once

#include "RecordingLauncher.h"
#include "ScriptedDialogs.h"
#include "TestEnder.h"

#include "store/Selection.h"
#include "store/SettingsStore.h"
#include "ui/Services.h"

#include <QTemporaryDir>

#include <memory>

// A real store in a temporary folder plus the scripted platform edges, ready as Services.
class TestRig {
public:
    TestRig();

    // The store file's text as it is on disk now.
    QString fileText() const;
    // Writes a value through the store and waits until it is on disk.
    void put(const QString& section, const QString& key, const QString& value);
    // Reads a value as a fresh process would: from the file on disk.
    QString onDisk(const QString& section, const QString& key,
                   const QString& defaultValue = QStringLiteral("<missing>")) const;
    bool sectionOnDisk(const QString& section) const;
    // Starts over with a new store object on the same file, as a new run of the program would.
    void reopen();

    QTemporaryDir dir;
    QString storePath;
    std::unique_ptr<SettingsStore> store;
    Selection selection;
    ScriptedDialogs dialogs;
    RecordingLauncher launcher;
    TestEnder ender;
    Services services() { return Services{*store, selection, dialogs, launcher, ender}; }
};
