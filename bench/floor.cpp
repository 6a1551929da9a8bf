// SPDX-License-Identifier: GPL-3.0-or-later
// The floors the program is measured against, on the same libraries and nothing else:
//   floor shown    a Qt window with one label, one password line edit and one button: ends once it
//                  is shown
//   floor memory   the same window: prints the peak resident memory in kB after it is shown and has
//                  run a moment
//   floor fair W H LABELS BUTTONS MENUS ITEMS
//                  a window of W x H pixels with as many plain labels and buttons, a combo box and a
//                  menu bar of MENUS menus holding ITEMS items (what orvanta_start census prints):
//                  prints the peak resident memory in kB from when it is shown, while its labels and
//                  combo box change as the main window's do when shelves and cabinets are clicked
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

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

void runEventsFor(int ms)
{
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The peak from here on.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void printPeak()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            std::printf("%ld\n", line.mid(6).trimmed().split(' ').value(0).toLong());
    }
    std::fflush(stdout);
}

std::unique_ptr<QWidget> loginSized()
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Floor"));
    auto* label = new QLabel(QStringLiteral("Enter Access Code:"), window.get());
    label->move(16, 16);
    auto* code = new QLineEdit(window.get());
    code->setEchoMode(QLineEdit::Password);
    code->setGeometry(16, 32, 151, 22);
    auto* ok = new QPushButton(QStringLiteral("OK"), window.get());
    ok->setGeometry(184, 32, 84, 24);
    window->resize(342, 70);
    return window;
}

struct Census {
    int width = 0;
    int height = 0;
    int labels = 0;
    int buttons = 0;
    int menus = 0;
    int items = 0;
};

// The main window's make-up in plain widgets: a combo box and the buttons in a row at the top, the
// labels in four columns below.
std::unique_ptr<QMainWindow> mainSized(const Census& census, QList<QLabel*>& labels, QComboBox*& combo)
{
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("Floor"));
    for (int m = 0; m < census.menus; ++m) {
        QMenu* menu = window->menuBar()->addMenu(QStringLiteral("Menu %1").arg(m + 1));
        // The items spread over the menus as evenly as they go.
        const int items = census.items / census.menus + (m < census.items % census.menus ? 1 : 0);
        for (int i = 0; i < items; ++i)
            menu->addAction(QStringLiteral("Item %1...").arg(i + 1));
    }
    auto* client = new QWidget(window.get());
    window->setCentralWidget(client);
    combo = new QComboBox(client);
    combo->addItems(
        {QStringLiteral("First cabinet"), QStringLiteral("Second cabinet"), QStringLiteral("Third cabinet")});
    combo->setGeometry(8, 8, 200, 22);
    const int buttonWidth = (census.width - 224) / std::max(1, census.buttons);
    for (int b = 0; b < census.buttons; ++b) {
        auto* button = new QPushButton(QStringLiteral("Button %1").arg(b + 1), client);
        button->setGeometry(216 + b * buttonWidth, 8, buttonWidth - 4, 24);
    }
    const int columnWidth = census.width / 4;
    for (int l = 0; l < census.labels; ++l) {
        auto* label = new QLabel(QStringLiteral("Label %1").arg(l + 1), client);
        label->setGeometry((l % 4) * columnWidth + 4, 40 + (l / 4) * 20, columnWidth - 8, 18);
        labels.append(label);
    }
    window->resize(census.width, census.height);
    return window;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "fair") {
        if (argc != 8)
            return 2;
        const Census census{std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                            std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7])};
        QList<QLabel*> labels;
        QComboBox* combo = nullptr;
        const std::unique_ptr<QMainWindow> window = mainSized(census, labels, combo);
        window->show();
        if (!waitExposed(window.get()))
            return 1;
        resetPeak();
        // Shelves and cabinets clicked through: every label shows another text.
        for (int round = 1; round <= 16; ++round) {
            for (int l = 0; l < labels.size(); ++l)
                labels[l]->setText(QStringLiteral("Shelf %1, folder-location %2").arg(round).arg(l + 1));
            combo->setCurrentIndex(round % 3);
            runEventsFor(10);
        }
        printPeak();
        std::_Exit(0);
    }

    const std::unique_ptr<QWidget> window = loginSized();
    window->show();
    if (!waitExposed(window.get()))
        return 1;
    if (mode == "memory") {
        resetPeak();
        runEventsFor(200);
        printPeak();
    }
    std::_Exit(0);
}
