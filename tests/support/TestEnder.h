#pragma once

#include "ui/ProgramEnder.h"

// Thrown where the program would end, so that nothing of the calling flow runs after it.
struct ProgramEnded {};

class TestEnder : public ProgramEnder {
public:
    [[noreturn]] void EndProgram() override
    {
        ++calls;
        throw ProgramEnded{};
    }
    int calls = 0;
};
