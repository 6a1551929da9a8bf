#pragma once

class Dialogs;

// Tells the user that a drive could not be entered (code 68); other codes, 0 included, show nothing.
void ReportDeviceError(Dialogs& dialogs, int code);
