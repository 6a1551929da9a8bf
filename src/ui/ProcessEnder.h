#pragma once

#include "ui/ProgramEnder.h"

class SettingsStore;

// Writes what the store still holds, then ends the process without unwinding anything.
class ProcessEnder : public ProgramEnder {
public:
    explicit ProcessEnder(SettingsStore& store) : m_store(store) {}
    [[noreturn]] void endProgram() override;

private:
    SettingsStore& m_store;
};
