// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ProcessEnder.h"

#include "store/SettingsStore.h"

#include <cstdio>
#include <cstdlib>

void ProcessEnder::endProgram()
{
    m_store.close();
    std::fflush(nullptr);
    std::_Exit(0);
}
