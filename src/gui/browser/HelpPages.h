// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Services.h"

class Dialogs;

#include <QString>

class QObject;

// Opens the master help page in the desktop's viewer and explains why when it cannot.
class HelpPages {
public:
    // programFolder: the folder of the program's executable.
    HelpPages(const Services& services, QObject* context, const QString& programFolder);

    // Opens the master page; a failure is told in two messages, the particular one first.
    void openHelpFile();
    // The master page's path: beside the program, or in share/orvanta/ of the folder the program
    // was installed in. Beside the program when neither holds it.
    QString masterPagePath() const;
    // The message for a failure number.
    static QString messageFor(int errorNumber);
    // Names the help pages that belong beside the program.
    static void dispHelpFileError(Dialogs& dialogs);

private:
    static void reportFailure(Dialogs& dialogs, int errorNumber);

    Services m_services;
    QObject* m_context;
    QString m_programFolder;
};
