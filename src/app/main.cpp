#include "browser/Form1.h"
#include "store/Selection.h"
#include "store/SettingsStore.h"
#include "ui/ProcessEnder.h"
#include "ui/QtDialogs.h"
#include "ui/Services.h"
#include "ui/StoreAlerts.h"
#include "ui/XdgLauncher.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanta"));

    SettingsStore store(SettingsStore::defaultFilePath());
    QtDialogs dialogs;
    if (!StoreAlerts::reportOpening(store, dialogs))
        return 1;
    StoreAlerts::watch(store, dialogs, &app);
    Selection selection;
    XdgLauncher launcher;
    ProcessEnder ender(store);
    Services services{store, selection, dialogs, launcher, ender};

    Form1 form(services);
    form.Load();
    form.show();
    return app.exec();
}
