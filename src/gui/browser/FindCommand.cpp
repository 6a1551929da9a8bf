// SPDX-License-Identifier: GPL-3.0-or-later
#include "browser/FindCommand.h"

#include "browser/Browsing.h"
#include "folders/LocationFinder.h"
#include "operations/FolderOpening.h"
#include "operations/PathCommands.h"
#include "store/CabinetModel.h"
#include "ui/Dialogs.h"
#include "windows/FindWindow.h"

#include <QPoint>
#include <QWidget>

#include <optional>

namespace FindCommand {

void run(const Services& services, QWidget* window, Browsing& browsing, QWidget* locationGrid)
{
    // The find window is filled from the store each time it opens, so it lists what is stored now.
    // It opens at the main window's position and runs modally through the dialogs service.
    FindWindow finder(LocationFinder::read(services.store), window);
    finder.move(window->pos());
    services.dialogs.exec(finder);
    const std::optional<FindWindow::Choice> choice = finder.choice();
    // No choice means the window was closed without one, and nothing is done.
    if (!choice)
        return;
    // The path comes from the store by cabinet, shelf and folder-location number. Open, Terminal
    // and CopyPath use it and return; Show breaks out of the switch to the steps below.
    const QString path = CabinetModel(services.store).locationPath(choice->cabinet, choice->shelf, choice->location);
    switch (choice->action) {
    case FindWindow::Choice::Action::Open:
        FolderOpening(services, window).openFolder(path);
        return;
    case FindWindow::Choice::Action::Terminal:
        PathCommands(services, window).openTerminal(path);
        return;
    case FindWindow::Choice::Action::CopyPath:
        PathCommands(services, window).copyPath(path);
        return;
    case FindWindow::Choice::Action::Show:
        break;
    }
    // As the user would reach it: the cabinet picked, the shelf clicked, the folder-location clicked.
    browsing.pickCabinet(choice->cabinet);
    // Each step depends on the one before it: the shelf number counts within the picked cabinet,
    // and the folder-location number within the pressed shelf. The null point stands in for a
    // mouse position, since no mouse was pressed.
    browsing.pressShelf(choice->shelf, Qt::LeftButton, QPoint());
    browsing.pressLocation(choice->location, Qt::LeftButton, QPoint());
    // The keyboard goes to the folder-location grid, so the shown cell can be acted on at once.
    locationGrid->setFocus(Qt::OtherFocusReason);
}

} // namespace FindCommand
