// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Ends the program at once: no close handlers, no further questions, no further writes. Every
// caller returns right after the call, so that nothing more of its flow runs where the end is
// only recorded.
class ProgramEnder {
public:
    virtual ~ProgramEnder() = default;
    virtual void endProgram() = 0;
};
