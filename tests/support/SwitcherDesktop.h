#pragma once

#include "platform/Platform.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "platform/sim/SimGlobalHotKeys.h"
#include "tests/support/TestWorld.h"
#include "workspace/WorkspaceService.h"

#include <memory>

namespace palvo::test {

// Windows to preview and switch between: Notes with a window ("Draft") and a minimized
// one ("Old"), Mail with one window ("Inbox").
inline SimDesktopBuilder& addNotesAndMailWindows(SimDesktopBuilder& builder)
{
    return builder.app("com.example.notes", "Notes")
        .window("Draft", { 100, 100, 800, 600 })
        .window(SimWindowSetup::titled("Old", { 120, 120, 800, 600 }).setMinimized())
        .app("com.example.mail", "Mail")
        .window("Inbox", { 200, 100, 800, 600 });
}

// The desktop of those windows with global hot keys the test can press; the workspace
// service up and settled.
struct SwitcherDesktop {
    std::shared_ptr<SimDesktop> desktop;
    std::shared_ptr<SimGlobalHotKeys> hotKeys;

    static SwitcherDesktop install()
    {
        SwitcherDesktop world;
        SimDesktopBuilder builder;
        world.desktop = addNotesAndMailWindows(builder).install();
        world.hotKeys = std::make_shared<SimGlobalHotKeys>();
        Platform::install<GlobalHotKeys>(world.hotKeys);
        WorkspaceService::shared();
        runUntilIdle();
        return world;
    }
};

} // namespace palvo::test
