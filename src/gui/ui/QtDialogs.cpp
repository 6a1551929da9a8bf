// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/QtDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

// Boxes open over the modal box the user must answer first, when there is one. Otherwise they open
// over the active window, which may be null and then leaves the box without a parent.
QWidget* QtDialogs::parentWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

Dialogs::Answer QtDialogs::message(const QString& text, const QString& title, Buttons buttons, Icon icon)
{
    // The details are empty, so both calls build the same box. This override replaces the base
    // class's joining of details onto the text.
    return messageWithDetails(text, title, buttons, icon, QString());
}

Dialogs::Answer QtDialogs::messageWithDetails(const QString& text, const QString& title, Buttons buttons, Icon icon,
                                              const QString& details)
{
    QMessageBox box(parentWindow());
    box.setObjectName(QStringLiteral("messageBox"));
    box.setWindowTitle(title);
    box.setText(text);
    // The text is plain, so a "<" in a path or system error is shown as written and never taken
    // for markup.
    box.setTextFormat(Qt::PlainText);
    if (!details.isEmpty())
        box.setDetailedText(details);
    switch (icon) {
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    }
    // YesNo and YesNoDefaultNo differ only in their default button. In both, Escape or closing the
    // box counts as No.
    if (buttons != Buttons::Ok) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(buttons == Buttons::YesNo ? QMessageBox::Yes : QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
    }
    const int result = box.exec();
    // An Ok box answers Ok however it was closed.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    // Any result other than Yes, including Escape, is No.
    return result == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

QString QtDialogs::input(const QString& prompt, const QString& title, const QString& defaultText)
{
    QInputDialog dialog(parentWindow());
    dialog.setObjectName(QStringLiteral("inputBox"));
    dialog.setWindowTitle(title);
    // The label marks the access key of the text box with "&": the prompt's own "&" are doubled to
    // show as written.
    dialog.setLabelText(QString(prompt).replace(QLatin1Char('&'), QLatin1String("&&")));
    dialog.setTextValue(defaultText);
    dialog.setInputMode(QInputDialog::TextInput);
    // A cancel gives the empty text, just as OK on an emptied field does, so a caller cannot tell
    // the two apart.
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.textValue();
}

int QtDialogs::exec(QDialog& dialog)
{
    return dialog.exec();
}

QString QtDialogs::openFile(const QString& title, const QString& folder, const QString& fileName, const QString& filter)
{
    QFileDialog dialog(parentWindow(), title, folder, filter);
    dialog.setObjectName(QStringLiteral("fileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Selected, so that Enter takes it.
    dialog.selectFile(QDir(folder).filePath(fileName));
    // The list is checked for emptiness before first() is read.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}
