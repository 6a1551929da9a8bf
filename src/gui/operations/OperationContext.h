// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Services.h"

#include <functional>
#include <memory>

class FolderProbe;
class QWidget;

// What an operation works with: the services, how folders are looked at, the window its boxes stand
// over (whose life also bounds the answers it waits for), and the window's redraw for the moments
// an operation shows the cabinets anew before it is over.
struct OperationContext {
    Services services;
    std::shared_ptr<const FolderProbe> probe;
    QWidget* window;
    std::function<void()> showAnew;
};
