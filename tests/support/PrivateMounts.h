// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace PrivateMounts {

// Runs this test process once more in a mount namespace of its own, whose mounts end with it, and
// does not return when it can. Returns empty inside that namespace (the variable marker is set
// there), otherwise why no namespace can be made here.
QString enter(int argc, char* argv[], const char* marker);

} // namespace PrivateMounts
