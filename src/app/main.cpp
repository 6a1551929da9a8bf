#include "access/AccessGate.h"
#include "app/InstanceLock.h"
#include "browser/MainWindow.h"
#include "store/Selection.h"
#include "store/SettingsStore.h"
#include "ui/ProcessEnder.h"
#include "ui/QtDialogs.h"
#include "ui/Services.h"
#include "ui/StoreAlerts.h"
#include "ui/XdgLauncher.h"

#include <QApplication>

#include <memory>

namespace {

// Ends the program as ProcessEnder does, and lets the next start find no lock of ours.
class LockReleasingEnder : public ProgramEnder {
public:
    LockReleasingEnder(SettingsStore& store, InstanceLock& lock) : m_store(store), m_lock(lock), m_ender(store) {}
    void endProgram() override
    {
        // The store lets go of its file before another instance may start and open it.
        m_store.close();
        m_lock.release();
        m_ender.endProgram();
    }

private:
    SettingsStore& m_store;
    InstanceLock& m_lock;
    ProcessEnder m_ender;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanta"));
    // The program ends only through its own sequences; the gate closes before the main window
    // is shown, which must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    // Whether another instance was running is fixed now, for the life of this process.
    InstanceLock lock(InstanceLock::defaultFilePath());

    SettingsStore store(SettingsStore::defaultFilePath());
    QtDialogs dialogs;
    // A second instance only says that it cannot run.
    if (!lock.anotherInstanceRunning() &&
        (!StoreAlerts::reportOpening(store, dialogs) ||
         !StoreAlerts::importEarlierSettings(store, SettingsStore::earlierSettingsFilePath(), dialogs)))
        return 1;
    Selection selection;
    XdgLauncher launcher;
    LockReleasingEnder ender(store, lock);
    const Services services{store, selection, dialogs, launcher, ender};

    // The gate opens the main window once the right code is typed; it lives until the process ends.
    std::unique_ptr<MainWindow> mainWindow;
    auto* gate = new AccessGate(services, lock.anotherInstanceRunning(), [&services, &mainWindow]() -> QWidget* {
        mainWindow = std::make_unique<MainWindow>(services);
        mainWindow->load();
        return mainWindow.get();
    });
    if (!gate->load())
        return 0;
    gate->setAttribute(Qt::WA_DeleteOnClose);
    gate->show();
    return app.exec();
}
