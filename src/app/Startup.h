// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "access/AccessGate.h"
#include "app/InstanceLock.h"
#include "browser/MainWindow.h"
#include "store/Selection.h"
#include "store/SettingsStore.h"
#include "ui/ProcessEnder.h"
#include "ui/QtDialogs.h"
#include "ui/Services.h"
#include "ui/XdgLauncher.h"

#include <QPointer>

#include <memory>
#include <optional>

// Ends the program as ProcessEnder does, and lets the next start find no lock of ours.
class LockReleasingEnder : public ProgramEnder {
public:
    LockReleasingEnder(SettingsStore& store, InstanceLock& lock) : m_store(store), m_lock(lock), m_ender(store) {}
    void endProgram() override;

private:
    SettingsStore& m_store;
    InstanceLock& m_lock;
    ProcessEnder m_ender;
};

// The program's start: the single-instance lock, the store, and the access gate, which opens the
// main window once the right code is typed.
class Startup {
public:
    Startup();
    ~Startup();

    // Shows the gate. The exit code when the program ends before it (a second instance, a store it
    // cannot use, the first start); nothing when the gate is up and the event loop is to run.
    std::optional<int> showGate();

    AccessGate* gate() const { return m_gate; }
    // Once the right code was typed.
    MainWindow* mainWindow() const { return m_mainWindow.get(); }

private:
    // Whether another instance was running is fixed first, for the life of the process.
    InstanceLock m_lock;
    SettingsStore m_store;
    QtDialogs m_dialogs;
    Selection m_selection;
    XdgLauncher m_launcher;
    LockReleasingEnder m_ender;
    Services m_services;
    std::unique_ptr<MainWindow> m_mainWindow;
    QPointer<AccessGate> m_gate;
};
