#include "picker/ReportDeviceError.h"

#include "picker/FolderBrowsing.h"
#include "ui/Dialogs.h"

void ReportDeviceError(Dialogs& dialogs, int code)
{
    if (code != FolderBrowsing::kDeviceUnavailable)
        return;
    dialogs.message(QStringLiteral("The selected device is not available"), QStringLiteral("Device Unavailable"),
                    Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
}
