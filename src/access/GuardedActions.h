#pragma once

#include "ui/Services.h"

#include <QString>

class Form1;

// The main window's Tag carries the request of an access re-check and the gate's answer.
namespace RequestMarker {
inline const QString kRequested = QStringLiteral("AccessRequested");
inline const QString kAccepted = QStringLiteral("AccessAccepted");
} // namespace RequestMarker

// Asks for the access code again: shows the gate modally over the main window, with its Reset...
// button disabled, and tells whether the right code was typed. The marker is left as the gate
// left it ("AccessAccepted" on success); the caller empties it when it is done.
bool RecheckAccess(Form1& form);

// Removes the stored access code after a confirmation and a re-check, then ends the program;
// the new code is entered at the next start.
void ChangeAccessCode(Form1& form);
// Re-checks the code, then runs DeleteAllInformation; a refused re-check ends the program.
void VerifyAccessForDeleteAll(Form1& form);
// Deletes every stored setting after a warning and a typed confirmation number, then ends the
// program. Returns when the user backs out; nothing has changed then.
void DeleteAllInformation(const Services& services);
