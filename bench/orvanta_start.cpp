// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own start-up, as far as asked, for bench/run to time and weigh from outside:
//   orvanta_start prepare   fills the user's store (XDG_DATA_HOME) with a full store and the code
//   orvanta_start gate      starts as the program does and ends once the access gate is shown
//   orvanta_start login     then types the code: prints the milliseconds to the main window shown,
//                           and those of the code's check alone
//   orvanta_start memory    then works the main window a little: prints the peak resident memory
//                           in kB since the main window was shown
#include "BenchSupport.h"

#include "app/Startup.h"
#include "store/AccessCode.h"
#include "store/Layout.h"
#include "ui/QtDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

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
        Bench::fill(store);
        return 0;
    }
    QApplication app(argc, argv);
    Bench::quietPlatformNoise();
    QApplication::setQuitOnLastWindowClosed(false);
    QtDialogs dialogs;
    Startup startup(dialogs, Startup::Places::defaults());
    if (startup.showGate() || !waitExposed(startup.gate()))
        return 1;
    if (mode == "gate")
        std::_Exit(0);

    startup.gate()->findChild<QLineEdit*>(QStringLiteral("txtAccessCode"))->setText(Bench::kCode);
    QElapsedTimer timer;
    timer.start();
    startup.gate()->findChild<QPushButton*>(QStringLiteral("cmdAccessCode"))->click();
    if (!startup.mainWindow() || !waitExposed(startup.mainWindow()))
        return 1;
    const double login = timer.nsecsElapsed() / 1e6;
    if (mode == "login") {
        const QString stored = SettingsStore(SettingsStore::defaultFilePath()).read(Layout::authorizedUserId());
        timer.restart();
        AccessCode::verifyHash(stored, Bench::kCode);
        std::printf("%.3f %.3f\n", login, timer.nsecsElapsed() / 1e6);
        std::fflush(stdout);
        std::_Exit(0);
    }

    // The peak from here on: the code's check, done, is left out.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    MainWindow* window = startup.mainWindow();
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
