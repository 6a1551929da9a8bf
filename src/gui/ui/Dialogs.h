// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QDialog;

// Modal boxes and modal windows. Texts and titles go in exactly as the program writes them,
// CR LF line breaks included.
class Dialogs {
public:
    // YesNoDefaultNo: for a question whose Yes loses something stored.
    enum class Buttons { Ok, YesNo, YesNoDefaultNo };
    enum class Icon { Critical, Exclamation, Question, Information };
    enum class Answer { Ok, Yes, No };

    virtual ~Dialogs() = default;

    // Yes is the default button of a Yes/No box, No that of a YesNoDefaultNo box.
    virtual Answer message(const QString& text, const QString& title, Buttons buttons, Icon icon) = 0;
    // The same box with the cause behind its text (the system's error, the path), shown on request.
    virtual Answer messageWithDetails(const QString& text, const QString& title, Buttons buttons, Icon icon,
                                      const QString& details)
    {
        return message(details.isEmpty() ? text : text + QStringLiteral("\n\n") + details, title, buttons, icon);
    }
    // OK gives the edited text, Cancel the empty text.
    virtual QString input(const QString& prompt, const QString& title, const QString& defaultText = QString()) = 0;
    // Shows the window modally and returns when it has closed.
    virtual int exec(QDialog& dialog) = 0;
    // Lets the user choose an existing file, starting in folder with fileName selected; the chosen
    // file's path, or the empty text when the user cancelled.
    virtual QString openFile(const QString& title, const QString& folder, const QString& fileName,
                             const QString& filter) = 0;
};
