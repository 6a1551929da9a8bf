// SPDX-License-Identifier: GPL-3.0-or-later
// The floor the start-up is measured against: a Qt window with one label, one password line edit and
// one button, on the same libraries and nothing else.
//   floor shown    ends once the window is shown
//   floor memory   prints the peak resident memory in kB after the window is shown and has run a moment
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {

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
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor"));
    auto* label = new QLabel(QStringLiteral("Enter Access Code:"), &window);
    label->move(16, 16);
    auto* code = new QLineEdit(&window);
    code->setEchoMode(QLineEdit::Password);
    code->setGeometry(16, 32, 151, 22);
    auto* ok = new QPushButton(QStringLiteral("OK"), &window);
    ok->setGeometry(184, 32, 84, 24);
    window.resize(342, 70);
    window.show();
    if (!waitExposed(&window))
        return 1;
    if (argc > 1 && QByteArray(argv[1]) == "memory") {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        clear.close();
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QFile status(QStringLiteral("/proc/self/status"));
        status.open(QIODevice::ReadOnly);
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                std::printf("%ld\n", line.mid(6).trimmed().split(' ').value(0).toLong());
        }
        std::fflush(stdout);
    }
    std::_Exit(0);
}
