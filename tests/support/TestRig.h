// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RecordingLauncher.h"
#include "ScriptedDialogs.h"
#include "StoreRig.h"
#include "TestEnder.h"

#include "ui/Selection.h"
#include "ui/Services.h"

// A real store in a temporary folder plus the scripted platform edges, ready as Services.
class TestRig : public StoreRig {
public:
    Selection selection;
    ScriptedDialogs dialogs;
    RecordingLauncher launcher;
    TestEnder ender;
    Services services() { return Services{*store, selection, dialogs, launcher, ender}; }
};
