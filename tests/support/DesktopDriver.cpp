// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopDriver.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <cmath>
#include <cstdio>

namespace DesktopDriver {

int missing(const char* what)
{
    std::printf("%s: %s\n", onCi() ? "FAIL" : "SKIP", what);
    return onCi() ? 1 : kSkip;
}

QString missingTool(const QStringList& tools)
{
    for (const QString& tool : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return tool;
    }
    return QString();
}

int onOwnDisplay(const std::function<int()>& tests)
{
    // Xvfb takes the first free display and, once it accepts clients, writes its number to the
    // descriptor given: here its output.
    QProcess xserver;
    xserver.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    QByteArray display;
    while (!display.contains('\n') && xserver.waitForReadyRead(10000))
        display += xserver.readAllStandardOutput();
    bool isNumber = false;
    display.trimmed().toInt(&isNumber);
    if (!isNumber) {
        std::printf("FAIL: Xvfb named no display: %s\n", xserver.readAllStandardError().constData());
        return 1;
    }
    qputenv("DISPLAY", ":" + display.trimmed());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // A window manager, as on a desktop: it owns Alt+F4 and the close requests.
    QProcess windowManager;
    windowManager.start("openbox", {"--sm-disable"});
    for (int i = 0; i < 100; ++i) {
        if (run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"))
            break;
        QThread::msleep(100);
    }
    const int result = tests();
    windowManager.terminate();
    windowManager.waitForFinished(5000);
    xserver.terminate();
    xserver.waitForFinished(5000);
    return result;
}

const QString kMainTitle = QStringLiteral(" Orvanta 1.0");
const QString kMainWindow = QStringLiteral("^ Orvanta 1\\.0( \\[.*\\])?$");
const QString kLoginWindow = QStringLiteral("^ Orvanta 1\\.0: User Verification$");
const QString kPickerWindow = QStringLiteral(
    "^ Double-Click a folder to select it\\.   Press ENTER to accept, or ESCAPE to close this window\\.$");
const QString kValidityMessage = QStringLiteral("^Orvanta 1\\.0 - Backup Folder Validity Check$");
const QString kBackupQuestion = QStringLiteral("^ Save Personal Information Backup\\.$");

int pixels(double twips)
{
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

QRect pixelRect(const QRectF& twips)
{
    return QRect(pixels(twips.left()), pixels(twips.top()), pixels(twips.width()), pixels(twips.height()));
}

QProcessEnvironment programEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    env.insert("PATH", home + "/tools:" + env.value("PATH"));
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
}

QString run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(10000);
    QString out = QString::fromUtf8(process.readAllStandardOutput());
    while (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}

QString xdo(const QStringList& args)
{
    return run(QStringLiteral("xdotool"), args);
}

QString waitForWindow(const QString& titlePattern, int timeoutMs)
{
    return waitForNextWindow(titlePattern, {}, timeoutMs);
}

QString waitForNextWindow(const QString& titlePattern, const QStringList& seen, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        const QStringList ids =
            xdo({"search", "--onlyvisible", "--name", titlePattern}).split('\n', Qt::SkipEmptyParts);
        for (const QString& id : ids) {
            if (!seen.contains(id))
                return id;
        }
        QTest::qWait(100);
    }
    return QString();
}

bool waitUntilGone(const QString& titlePattern, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (xdo({"search", "--onlyvisible", "--name", titlePattern}).isEmpty())
            return true;
        QTest::qWait(50);
    }
    return false;
}

QStringList programWindows()
{
    return xdo({"search", "--onlyvisible", "--class", "^orvanta$"}).split('\n', Qt::SkipEmptyParts);
}

QString waitForMenu(const QString& mainWindow, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        const QStringList ids = programWindows();
        for (const QString& id : ids) {
            if (id != mainWindow)
                return id;
        }
        QTest::qWait(50);
    }
    return QString();
}

void focus(const QString& window)
{
    xdo({"windowfocus", "--sync", window});
}

void press(const QString& window, const QString& key)
{
    focus(window);
    xdo({"key", "--clearmodifiers", key});
}

void typeText(const QString& window, const QString& text)
{
    focus(window);
    xdo({"type", "--delay", "20", text});
}

QImage grab(const QString& window)
{
    return QGuiApplication::primaryScreen()->grabWindow(window.toULongLong()).toImage();
}

bool isBlank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
    return true;
}

QImage settledShot(const QString& window)
{
    QImage last = grab(window);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        QTest::qWait(50);
        const QImage next = grab(window);
        if (!next.isNull() && next == last && !isBlank(next))
            return next;
        last = next;
    }
    return last;
}

} // namespace DesktopDriver
