// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "access/AccessGate.h"
#include "app/InstanceGuard.h"
#include "browser/MainWindow.h"
#include "store/SettingsStore.h"
#include "ui/ProcessEnder.h"
#include "ui/Selection.h"
#include "ui/Services.h"
#include "ui/XdgLauncher.h"

#include <QPointer>

#include <memory>
#include <optional>

class Dialogs;

// Ends the program as ProcessEnder does, and frees the instance name only once the store has let go.
class GuardReleasingEnder : public ProgramEnder {
public:
    GuardReleasingEnder(SettingsStore& store, InstanceGuard& guard) : m_store(store), m_guard(guard), m_ender(store) {}
    void endProgram() override;

private:
    SettingsStore& m_store;
    InstanceGuard& m_guard;
    ProcessEnder m_ender;
};

// The program's start: whether this is the only copy, then the store, and the access gate, which
// opens the main window once the right code is typed.
class Startup {
public:
    // Where a start looks.
    struct Places {
        QString instanceName;
        QString storePath;
        QString earlierSettingsPath;
        // This user's.
        static Places defaults();
    };

    // Called first, before the application and any thread: every thread takes its memory from the
    // one heap. The folder checks run on up to eight threads of their own, and each would otherwise
    // keep a heap of its own, at least 132 KiB, for the rest of the run.
    static void shareOneHeap();

    // Whether another copy runs is settled here, before anything else.
    Startup(Dialogs& dialogs, const Places& places);
    ~Startup();

    // Shows the gate. The exit code when the program ends before it (a second copy, a store it
    // cannot use, the first start); nothing when the gate is up and the event loop is to run.
    std::optional<int> showGate();

    AccessGate* gate() const { return m_gate; }
    // Once the right code was typed.
    MainWindow* mainWindow() const { return m_mainWindow.get(); }

private:
    // Brings up the window the user works in, for a copy started while this one runs.
    void showTopWindow();

    Places m_places;
    Dialogs& m_dialogs;
    InstanceGuard m_guard;
    Selection m_selection;
    XdgLauncher m_launcher;
    // Made only once this is known to be the only copy, so that a second copy never opens the store.
    std::optional<SettingsStore> m_store;
    std::optional<GuardReleasingEnder> m_ender;
    std::optional<Services> m_services;
    std::unique_ptr<MainWindow> m_mainWindow;
    // Once the right code was typed and the main window loaded.
    bool m_unlocked = false;
    QPointer<AccessGate> m_gate;
};
