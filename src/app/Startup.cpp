// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"

#include "access/AccessGate.h"
#include "ui/StoreAlerts.h"

void LockReleasingEnder::endProgram()
{
    // The store lets go of its file before another instance may start and open it.
    m_store.close();
    m_lock.release();
    m_ender.endProgram();
}

Startup::Startup()
    : m_lock(InstanceLock::defaultFilePath()), m_store(SettingsStore::defaultFilePath()),
      m_ender(m_store, m_lock), m_services{m_store, m_selection, m_dialogs, m_launcher, m_ender}
{
}

Startup::~Startup() = default;

std::optional<int> Startup::showGate()
{
    // A second instance only says that it cannot run.
    if (!m_lock.anotherInstanceRunning() &&
        (!StoreAlerts::reportOpening(m_store, m_dialogs) ||
         !StoreAlerts::importEarlierSettings(m_store, SettingsStore::earlierSettingsFilePath(), m_dialogs)))
        return 1;

    // The main window lives until the process ends.
    m_gate = new AccessGate(m_services, m_lock.anotherInstanceRunning(), [this]() -> QWidget* {
        m_mainWindow = std::make_unique<MainWindow>(m_services);
        m_mainWindow->load();
        return m_mainWindow.get();
    });
    if (!m_gate->load())
        return 0;
    m_gate->setAttribute(Qt::WA_DeleteOnClose);
    m_gate->show();
    return std::nullopt;
}
