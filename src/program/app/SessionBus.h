// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where this user's session bus is, found without ever letting libdbus start a bus of its own.
// Left to itself, libdbus starts a private bus through the X display when no address is given (after
// `su`, from cron, in some remote sessions): a bus nobody else is on, which stays until X ends.
class SessionBus {
public:
    // DBUS_SESSION_BUS_ADDRESS when set, else the user's bus socket in XDG_RUNTIME_DIR when there is
    // one; empty when there is no bus to be had.
    static QString address();
    // Why address() is empty, for the user.
    static QString whyNone();

    // Called first in main, before the application: every connection the program or Qt itself makes
    // to the session bus from then on goes to the address found, or fails at once when there is none.
    static void settle();
    // Called once the application exists. Without a bus, Qt's own session connection is made now,
    // while it fails at once, and kept failed; the stand-in address is then taken back so that the
    // programs Orvanta starts find their bus as they would have.
    static void seal();
};
