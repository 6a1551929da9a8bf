// SPDX-License-Identifier: GPL-3.0-or-later
// One flow of the real program in a process of its own, for tst_killpoints, which runs it under the
// kill shim (KillShim.cpp) and kills it at each call that changes a file:
//   killpoint_flow <flow> <root>
// root holds data/Orvanta1_0.db, the backup folder backup/ and config/Orvanta1_0.ini, as the test
// made them. The flow runs as a user would run it: through the real windows (offscreen), the real
// store and the scripted platform edges, and the store's opening as the program's start does it.
// Counting starts just before the flow's first step, once the window stands and what the flow
// builds on (the swap an undo takes back) is done. Prints "done" and ends with 0 when the flow
// went through its script; anything else, with why, ends with 1.
#include "ConfirmationReplies.h"
#include "MainWindowFixture.h"

#include "access/AccessGate.h"
#include "exchange/BackupExport.h"
#include "prefs/BackupCommands.h"
#include "store/SettingsStore.h"
#include "ui/StoreAlerts.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <dlfcn.h>

#include <iostream>

namespace {

const QString kCode = QStringLiteral("Secret123");

// Starts the shim's count; nothing when the flow runs without it.
void arm()
{
    using Arm = void (*)();
    if (auto start = reinterpret_cast<Arm>(::dlsym(RTLD_DEFAULT, "orvantaKillShimArm")))
        start();
}

struct Places {
    explicit Places(const QString& root)
        : store(root + QStringLiteral("/data/Orvanta1_0.db")), backup(root + QStringLiteral("/backup")),
          ini(root + QStringLiteral("/config/Orvanta1_0.ini"))
    {
    }
    QString store;
    QString backup;
    QString ini;
};

int failed(const QString& why)
{
    std::cout << "failed: " << why.toStdString() << std::endl;
    return 1;
}

// The steps of the program's start up to its gate, as Startup takes them, with boxes answered OK.
int opening(const Places& places)
{
    ScriptedDialogs dialogs;
    dialogs.answer(Dialogs::Answer::Ok);
    arm();
    SettingsStore store(places.store);
    if (!StoreAlerts::reportOpening(store, dialogs) || !StoreAlerts::importEarlierSettings(store, places.ini, dialogs))
        return failed(QStringLiteral("the store could not be opened: %1 %2").arg(store.damage(), store.lastError()));
    BackupExport::removeLeftovers(places.backup);
    return 0;
}

// The first start: the welcome, a new code typed twice, the success box; the program ends then.
int registration(const Places& places)
{
    TestRig rig;
    rig.storePath = places.store;
    rig.reopen();
    AccessGate gate(rig.services(), [](std::unique_ptr<QWidget>) -> QWidget* { return nullptr; });
    rig.dialogs.answer(Dialogs::Answer::Yes).onWindow([&rig](QDialog& dialog) {
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("txtAccessCode")), kCode);
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("txtConfirmAccessCode")), kCode);
        rig.dialogs.answer(Dialogs::Answer::Ok);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdAccessCode")), Qt::LeftButton);
        return 0;
    });
    arm();
    gate.load();
    if (rig.ender.calls != 1 || !rig.dialogs.scriptDone() || rig.dialogs.boxes.size() != 2)
        return failed(QStringLiteral("the code was not registered"));
    return 0;
}

// The re-check gate, answered with the right code.
void rightCodeAtTheGate(ScriptedDialogs& dialogs)
{
    dialogs.onWindow([](QDialog& dialog) {
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("txtAccessCode")), kCode);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdAccessCode")), Qt::LeftButton);
        return 0;
    });
}

// The flows of the main window, over the test's store.
int inTheMainWindow(const QString& flow, const Places& places)
{
    MainWindowFixture f;
    f.rig.storePath = places.store;
    f.rig.reopen();
    f.open();
    ScriptedDialogs& dialogs = f.rig.dialogs;
    QWidget* grid = f.find(QStringLiteral("locationGrid"));
    const auto swap = [&] {
        f.click(QStringLiteral("lblLocation2"));
        grid->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(grid, Qt::Key_Up, Qt::AltModifier);
        f.settle();
    };
    const auto undo = [&] {
        QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
        f.settle();
    };

    if (flow == QLatin1String("swap")) {
        arm();
        swap();
    } else if (flow == QLatin1String("undo")) {
        swap();
        arm();
        undo();
    } else if (flow == QLatin1String("redo")) {
        swap();
        undo();
        arm();
        QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        f.settle();
    } else if (flow == QLatin1String("backup")) {
        dialogs.answer(Dialogs::Answer::Yes);
        bool told = false;
        arm();
        BackupCommands(f.rig.services(), f.form.get()).backupNow([&told] { told = true; });
        if (!QTest::qWaitFor([&told] { return told; }, 20000))
            return failed(QStringLiteral("the backup did not end"));
    } else if (flow == QLatin1String("restore")) {
        rightCodeAtTheGate(dialogs);
        dialogs.chooseFile(places.backup + QLatin1Char('/') + BackupExport::kFileName)
            .answer(Dialogs::Answer::Yes)
            .answer(Dialogs::Answer::Ok);
        arm();
        f.item("mnuRestoreBackup")->trigger();
        if (!QTest::qWaitFor([&dialogs] { return dialogs.scriptDone(); }, 20000))
            return failed(QStringLiteral("the restore did not get through its script"));
        f.settle();
    } else if (flow == QLatin1String("delete-all")) {
        rightCodeAtTheGate(dialogs);
        dialogs.answer(Dialogs::Answer::Yes).typeFromPrompt(reply(Reply::Number)).answer(Dialogs::Answer::Ok);
        arm();
        f.item("mnuDeleteAllInfo")->trigger();
    } else if (flow == QLatin1String("change-code")) {
        dialogs.answer(Dialogs::Answer::Yes);
        rightCodeAtTheGate(dialogs);
        dialogs.answer(Dialogs::Answer::Ok);
        arm();
        f.item("mnuChangeAccessCode")->trigger();
    } else {
        return failed(QStringLiteral("no flow ") + flow);
    }
    if (!dialogs.scriptDone())
        return failed(QStringLiteral("the script was not used up"));
    // Every box of a flow that went well is a question or its success; a failure is the store's.
    for (const ScriptedDialogs::Box& box : dialogs.boxes)
        if (box.icon == Dialogs::Icon::Critical || !box.details.isEmpty())
            return failed(box.text + QLatin1Char(' ') + box.details);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc != 3) {
        std::cerr << "usage: killpoint_flow <flow> <root>" << std::endl;
        return 2;
    }
    const QString flow = QString::fromLocal8Bit(argv[1]);
    const Places places(QString::fromLocal8Bit(argv[2]));
    int result = 0;
    if (flow == QLatin1String("open"))
        result = opening(places);
    else if (flow == QLatin1String("register"))
        result = registration(places);
    else
        result = inTheMainWindow(flow, places);
    if (result == 0)
        std::cout << "done" << std::endl;
    return result;
}
