// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/ProgramEnder.h"

// Records where the program would end; the flow that asked returns right after.
class TestEnder : public ProgramEnder {
public:
    void endProgram() override { ++calls; }
    int calls = 0;
};
