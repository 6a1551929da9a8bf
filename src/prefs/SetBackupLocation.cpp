#include "prefs/SetBackupLocation.h"

#include "browser/Form1.h"
#include "picker/Form3.h"
#include "prefs/frmSettings.h"
#include "ui/Dialogs.h"

void SetBackupLocation(Form1& mainWindow)
{
    frmSettings& settings = mainWindow.SettingsWindow();
    settings.setTag(frmSettings::kBackupPickerTag);
    {
        Form3 picker(mainWindow);
        picker.applyBackupLocationLayout();
        picker.placeOnMainWindow();
        mainWindow.services().dialogs.exec(picker);
    }
    settings.setTag(QString());
}
