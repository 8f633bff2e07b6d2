#pragma once
// Everything the tray's drop-down panel can do, as callbacks the owner fills in. The panel calls them
// only from its buttons, menus and pickers, never while it is being built. A default value does
// nothing anywhere, for drawing the panel without an owner.

#include "shared/settings/MenuBarActivityRange.h"
#include "shared/settings/MenuBarTab.h"
#include "shared/volumes/MountedVolumes.h"

#include <functional>
#include <set>
#include <string>

namespace sorvik {

struct MenuBarActions
{
    // Clean every safe category except the given ids (the footer passes none, the Clean page its unticked ones).
    std::function<void(const std::set<std::string> &skipped)> clean = [](const std::set<std::string> &) {
    };
    std::function<void()> open = [] {
    };
    std::function<void()> settings = [] {
    };
    std::function<void()> hide = [] {
    };
    std::function<void()> trash = [] {
    };
    std::function<void()> optimize = [] {
    };
    std::function<void()> scan = [] {
    };
    std::function<void(const MountedVolume &)> eject = [](const MountedVolume &) {
    };
    std::function<void(MenuBarTab)> select = [](MenuBarTab) {
    };
    std::function<void(const std::string &categoryId)> toggle = [](const std::string &) {
    };
    std::function<void()> activityMonitor = [] {
    };
    std::function<void(MenuBarActivityRange)> pickRange = [](MenuBarActivityRange) {
    };

    static MenuBarActions none() { return {}; }
};

} // namespace sorvik
