// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ProcessEnder.h"

#include "store/SettingsStore.h"
#include "ui/BlockingWork.h"

#include <cstdio>
#include <cstdlib>

// _Exit runs no exit handlers, LeakSanitizer's among them: a build with the address sanitizer looks for
// leaks first, and a leak ends the program with the sanitizer's report and exit code. The check stops
// every thread first, and a thread stuck in a file system that hangs cannot be stopped: with one of
// those, the program ends unchecked rather than never.
#if defined(__SANITIZE_ADDRESS__)
#define ORVANTA_LEAK_CHECK_AT_END 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANTA_LEAK_CHECK_AT_END 1
#endif
#endif
#ifdef ORVANTA_LEAK_CHECK_AT_END
#include <sanitizer/lsan_interface.h>
#endif

void ProcessEnder::endProgram()
{
    m_store.close();
    std::fflush(nullptr);
#ifdef ORVANTA_LEAK_CHECK_AT_END
    if (BlockingWork::hanging() == 0)
        __lsan_do_leak_check();
#endif
    std::_Exit(0);
}
