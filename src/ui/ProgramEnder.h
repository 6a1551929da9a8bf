#pragma once

// Ends the program at once: no close handlers, no further questions, no further writes.
class ProgramEnder {
public:
    virtual ~ProgramEnder() = default;
    [[noreturn]] virtual void EndProgram() = 0;
};
