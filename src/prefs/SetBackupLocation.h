#pragma once

class Form1;

// Lets the user choose the backup folder with the folder picker; what it stores is its only result.
void SetBackupLocation(Form1& mainWindow);
