// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"

#include "access/AccessGate.h"
#include "app/LocationsAdaptor.h"
#include "exchange/BackupExport.h"
#include "store/Layout.h"
#include "ui/BlockingWork.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/StoreAlerts.h"

#include <malloc.h>

namespace {

// Nothing waits for the answer; the bound only frees the thread's place in the pool.
constexpr int kLeftoversGiveUpMs = 10000;

} // namespace

void GuardReleasingEnder::endProgram()
{
    // The store lets go of its file before another copy may start and open it.
    m_store.close();
    m_guard.release();
    m_ender.endProgram();
}

Startup::Places Startup::Places::defaults()
{
    const QString store = SettingsStore::defaultFilePath();
    return {InstanceGuard::nameFor(store), store, SettingsStore::earlierSettingsFilePath()};
}

void Startup::shareOneHeap()
{
    ::mallopt(M_ARENA_MAX, 1);
}

Startup::Startup(Dialogs& dialogs, const Places& places)
    : m_places(places), m_dialogs(dialogs), m_guard(places.instanceName, places.storePath)
{
    QObject::connect(&m_guard, &InstanceGuard::showRequested, &m_guard, [this] { showTopWindow(); });
}

Startup::~Startup() = default;

std::optional<int> Startup::showGate()
{
    switch (m_guard.standing()) {
    case InstanceGuard::Standing::Only:
        break;
    case InstanceGuard::Standing::AnotherRunning:
        // The user is shown the copy that runs; this one only says that it cannot run.
        m_guard.askRunningCopyToShow();
        m_dialogs.message(QStringLiteral("Cannot load program again."),
                          QStringLiteral("Orvanta Application Already Running"), Dialogs::Buttons::Ok,
                          Dialogs::Icon::Exclamation);
        return 0;
    case InstanceGuard::Standing::Unsure:
        // Two copies over one store could lose changes: when in doubt, none starts.
        m_dialogs.message(QStringLiteral("Orvanta could not make sure that it is the only copy running, so it will "
                                         "not start.\r\n\r\n") +
                              m_guard.failure(),
                          QStringLiteral("Orvanta"), Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
        return 1;
    }

    m_store.emplace(m_places.storePath);
    m_ender.emplace(*m_store, m_guard);
    m_services.emplace(Services{*m_store, m_selection, m_dialogs, m_launcher, *m_ender});
    // The shell reaches folder-locations through the running copy, and only once it is unlocked.
    new LocationsAdaptor(m_guard.bus(),
                         {[this]() -> SettingsStore* { return m_unlocked ? &*m_store : nullptr; },
                          [this](const LocationSlot& slot) {
                              if (m_mainWindow)
                                  m_mainWindow->openFolderOf(slot);
                          }},
                         &m_guard);
    if (!StoreAlerts::reportOpening(*m_store, m_dialogs) ||
        !StoreAlerts::importEarlierSettings(*m_store, m_places.earlierSettingsPath, m_dialogs))
        return 1;
    // A backup killed before it took its file's place left its draft beside it. The backup folder may
    // be on a share that hangs, so it is looked at off the thread that draws the windows.
    if (const std::optional<QString> folder = m_store->stored(Layout::backupPath()))
        BlockingWork::start(nullptr, kLeftoversGiveUpMs, [folder = *folder] { BackupExport::removeLeftovers(folder); },
                            {});

    // The main window lives until the process ends. Building it reads nothing from the store.
    m_gate = new AccessGate(
        *m_services,
        [this](std::unique_ptr<QWidget> built) -> QWidget* {
            // The builder below made it.
            m_mainWindow.reset(static_cast<MainWindow*>(built.release()));
            if (!m_mainWindow)
                m_mainWindow = std::make_unique<MainWindow>(*m_services);
            m_mainWindow->load();
            m_unlocked = true;
            return m_mainWindow.get();
        },
        [this] { return std::make_unique<MainWindow>(*m_services); });
    if (!m_gate->load())
        return 0;
    m_gate->setAttribute(Qt::WA_DeleteOnClose);
    m_gate->show();
    return std::nullopt;
}

void Startup::showTopWindow()
{
    // A box or re-check open over the windows is what the user has to answer first.
    Controls::bringUp(m_mainWindow && m_mainWindow->isVisible() ? static_cast<QWidget*>(m_mainWindow.get())
                                                                : m_gate.data());
}
