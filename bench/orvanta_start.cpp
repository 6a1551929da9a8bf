// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own start-up, as far as asked, for bench/run to time and weigh from outside:
//   orvanta_start prepare   fills the user's store (XDG_DATA_HOME) with a full store and the code;
//                           prepare N makes it a store of N rows, with keys the program does not know
//   orvanta_start gate      starts as the program does and ends once the access gate is shown
//   orvanta_start login     then types the code: prints the milliseconds to the main window shown
//   orvanta_start check     then checks the code alone, as the click does: prints its milliseconds
//   orvanta_start memory    then works the main window a little: prints the peak resident memory
//                           in kB since the main window was shown
//   orvanta_start census    then prints what the main window is made of, for the fair floor: its
//                           width and height, its labels, buttons, menus and menu items
#include "BenchSupport.h"

#include "app/Startup.h"
#include "store/AccessCode.h"
#include "ui/QtDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// "VmHWM" or "VmRSS" of this process, in kB.
long statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(qstrlen(field)) + 1).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Runs the event loop until the window is on the screen.
bool waitExposed(QWidget* widget)
{
    QElapsedTimer timer;
    timer.start();
    while (!(widget->windowHandle() && widget->windowHandle()->isExposed()) && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return widget->windowHandle() && widget->windowHandle()->isExposed();
}

} // namespace

int main(int argc, char* argv[])
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "prepare") {
        QCoreApplication app(argc, argv);
        SettingsStore store(SettingsStore::defaultFilePath());
        Bench::fill(store, argc > 2 ? Bench::extraKeysFor(QByteArray(argv[2]).toInt()) : 0);
        return 0;
    }
    Startup::shareOneHeap();
    QApplication app(argc, argv);
    Bench::quietPlatformNoise();
    QApplication::setQuitOnLastWindowClosed(false);
    QtDialogs dialogs;
    Startup startup(dialogs, Startup::Places::defaults());
    if (startup.showGate() || !waitExposed(startup.gate()))
        return 1;
    if (mode == "gate")
        std::_Exit(0);
    if (mode == "check") {
        // The first check of the process, as the login's is: the memory the hash takes is fresh
        // then, and a second check runs several milliseconds faster.
        SettingsStore store(SettingsStore::defaultFilePath());
        QElapsedTimer timer;
        timer.start();
        const bool right = AccessCode::check(store, Bench::kCode).right;
        std::printf("%.3f\n", timer.nsecsElapsed() / 1e6);
        std::fflush(stdout);
        std::_Exit(right ? 0 : 1);
    }

    startup.gate()->findChild<QLineEdit*>(QStringLiteral("txtAccessCode"))->setText(Bench::kCode);
    QElapsedTimer timer;
    timer.start();
    startup.gate()->findChild<QPushButton*>(QStringLiteral("cmdAccessCode"))->click();
    if (!startup.mainWindow() || !waitExposed(startup.mainWindow()))
        return 1;
    const double login = timer.nsecsElapsed() / 1e6;
    if (mode == "login") {
        std::printf("%.3f\n", login);
        std::fflush(stdout);
        std::_Exit(0);
    }

    MainWindow* window = startup.mainWindow();
    if (mode == "census") {
        window->setOuterHeightTwips(MainWindow::kFullHeight);
        int items = 0;
        const QList<QAction*> menus = window->menuBar()->actions();
        for (const QAction* menu : menus) {
            const QList<QAction*> actions = menu->menu()->actions();
            items += static_cast<int>(std::count_if(actions.begin(), actions.end(),
                                                    [](const QAction* item) { return !item->isSeparator(); }));
        }
        std::printf("%d %d %lld %lld %lld %d\n", window->width(), window->height(),
                    static_cast<long long>(window->findChildren<QLabel*>().size()),
                    static_cast<long long>(window->findChildren<QPushButton*>().size()),
                    static_cast<long long>(menus.size()), items);
        std::fflush(stdout);
        std::_Exit(0);
    }

    // The peak from here on: the code's check, done, is left out.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    window->setOuterHeightTwips(MainWindow::kFullHeight);
    auto* selector = window->findChild<QComboBox*>(QStringLiteral("cmbCabinets"));
    for (int i = 1; i <= 16; ++i) {
        Bench::press(window->findChild<QLabel*>(QStringLiteral("lblShelf%1").arg(i)));
        selector->setCurrentIndex(i % 3);
        Q_EMIT selector->activated(i % 3);
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 10)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    std::printf("%ld\n", statusKb("VmHWM:"));
    std::fflush(stdout);
    std::_Exit(0);
}
