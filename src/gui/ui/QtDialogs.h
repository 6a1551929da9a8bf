// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Dialogs.h"

class QWidget;

// The program's boxes: QMessageBox and QInputDialog.
class QtDialogs : public Dialogs {
public:
    // message passes empty details on to messageWithDetails, so every box is built in one place.
    Answer message(const QString& text, const QString& title, Buttons buttons, Icon icon) override;
    // This overrides the base class's version, which appends the details to the text; here the
    // details go into the box's expandable section.
    Answer messageWithDetails(const QString& text, const QString& title, Buttons buttons, Icon icon,
                              const QString& details) override;
    QString input(const QString& prompt, const QString& title, const QString& defaultText = QString()) override;
    int exec(QDialog& dialog) override;
    QString openFile(const QString& title, const QString& folder, const QString& fileName,
                     const QString& filter) override;

private:
    // This is shared by all boxes: it picks the active modal box, else the active window.
    static QWidget* parentWindow();
};
