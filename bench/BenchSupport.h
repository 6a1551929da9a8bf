// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Dialogs.h"
#include "ui/Launcher.h"
#include "ui/ProgramEnder.h"

#include <QString>

#include <functional>

class QWidget;
class SettingsStore;

namespace Bench {

// The code every benchmark store is set up with.
inline const QString kCode = QStringLiteral("Secret12");

// Drops what the offscreen platform says of what it cannot do (raise a window, grab the keyboard),
// hundreds of lines over a run; every other message goes on as before.
void quietPlatformNoise();

// The median of the runs, in milliseconds; prepare runs before each, unmeasured.
double medianMs(int runs, const std::function<void()>& measured, const std::function<void()>& prepare = {});

// Everything three cabinets can hold, the access code's hash, and as many further keys as asked
// for beside it, in one transaction: keys the program does not know, in every one of its sections
// and in sections of their own.
void fill(SettingsStore& store, int extraKeys = 0);

// The rows of a full store, and how many more make a store of the given number of rows.
int fullStoreRows();
inline int extraKeysFor(int rows)
{
    return rows - fullStoreRows();
}

// A left mouse button going down on the widget, as a click starts.
void press(QWidget* widget);

// Answers every question Yes (or OK) and every input box with the text given, as a user who
// knows what to type.
class AnsweringDialogs : public Dialogs {
public:
    Answer message(const QString&, const QString&, Buttons buttons, Icon) override
    {
        return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    }
    QString input(const QString&, const QString&, const QString&) override { return typed; }
    int exec(QDialog&) override { return 0; }
    QString openFile(const QString&, const QString&, const QString&, const QString&) override { return QString(); }
    QString typed;
};

class NoLauncher : public Launcher {
public:
    void openFolder(const QString&, WindowState, QObject*, FailureHandler) override {}
    void openDocument(const QString&, QObject*, FailureHandler) override {}
    void openTerminal(const QString&, QObject*, FailureHandler) override {}
};

class NoEnd : public ProgramEnder {
public:
    void endProgram() override {}
};

} // namespace Bench
