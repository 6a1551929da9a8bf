// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/ProgramEnder.h"

class SettingsStore;

// Lets the store go of its file (every change is on disk already), then ends the process without
// unwinding anything.
class ProcessEnder : public ProgramEnder {
public:
    explicit ProcessEnder(SettingsStore& store) : m_store(store) {}
    [[noreturn]] void endProgram() override;

private:
    SettingsStore& m_store;
};
