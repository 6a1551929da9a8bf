// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/LocationPicking.h"

#include "store/CabinetModel.h"
#include "store/Layout.h"
#include "store/SettingsStore.h"
#include "ui/Dialogs.h"
#include "ui/StoreAlerts.h"

#include <QWidget>

std::optional<FolderPicker::Choice> LocationPicking::choose(const Services& services, QWidget* over)
{
    // The picker starts at the default location read from the store each time it opens.
    FolderPicker picker(FolderPicker::Mode::FolderLocation, services.store.read(Layout::defaultLocation()),
                        services.dialogs, over);
    // over is the connection's context, so the handler goes with that window. Each start folder
    // the user moves to is saved as it is chosen, and a failed save is reported.
    QObject::connect(&picker, &FolderPicker::startFolderChosen, over, [&services](const QString& folder) {
        if (!CabinetModel(services.store).saveStartFolder(folder))
            StoreAlerts::reportNotStored(services.store, services.dialogs);
    });
    // over is dereferenced here, so it must not be null.
    picker.move(over->pos());
    services.dialogs.exec(picker);
    return picker.choice();
}
