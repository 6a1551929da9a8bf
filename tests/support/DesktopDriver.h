// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CiGate.h"

#include <QImage>
#include <QProcessEnvironment>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>

// The real program in a virtual X display, driven as a user would: windows found by their titles
// with xdotool, keys and text sent to them, pictures taken of them.
namespace DesktopDriver {

// ctest's code for a test that could not run here.
constexpr int kSkip = 77;

// What cannot be run here: said, then the code to end with: a skip, or under CI a failure, since a
// skip there would pass unseen.
int missing(const char* what);
// The first of the tools that is not installed; empty when every one is.
QString missingTool(const QStringList& tools);
// Starts a virtual display of its own, with openbox as its window manager, runs the tests there and
// ends both; a display that cannot be made is a failure.
int onOwnDisplay(const std::function<int()>& tests);

// Title patterns of the program's windows, as xdotool's --name takes them.
extern const QString kMainTitle;
extern const QString kMainWindow;
extern const QString kLoginWindow;
extern const QString kPickerWindow;
extern const QString kValidityMessage;
extern const QString kBackupQuestion;

// The program places its controls in twips, 15 to a pixel: in the main window from the top-left
// corner of the area below the menu bar.
constexpr double kTwipsPerPixel = 15.0;
constexpr double kMainClientHeight = 6525;
int pixels(double twips);
QRect pixelRect(const QRectF& twips);

// The program's environment with its own folders under home (config, data, run) and home's tools
// first on PATH, on the X display.
QProcessEnvironment programEnvironment(const QString& home);

// The output without its last line break; window titles keep their leading blanks.
QString run(const QString& program, const QStringList& args);
QString xdo(const QStringList& args);

// The id of the first window whose title matches, once it is there; empty after the timeout.
QString waitForWindow(const QString& titlePattern, int timeoutMs = 20000);
// The first window whose title matches, other than those already seen under that title.
QString waitForNextWindow(const QString& titlePattern, const QStringList& seen, int timeoutMs = 20000);
bool waitUntilGone(const QString& titlePattern, int timeoutMs = 5000);
QStringList programWindows();
// A pop-up menu has no title to wait for: it is the program's one other window on show.
QString waitForMenu(const QString& mainWindow, int timeoutMs = 5000);

void focus(const QString& window);
void press(const QString& window, const QString& key);
void typeText(const QString& window, const QString& text);

QImage grab(const QString& window);
bool isBlank(const QImage& image);
// A picture once two in a row are the same and not blank, or the last one after 5 seconds.
QImage settledShot(const QString& window);

} // namespace DesktopDriver
