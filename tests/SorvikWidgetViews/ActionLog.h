#pragma once
// The panel's actions, each writing down that it was called and with what, so a test can check which
// control calls which action.

#include "SorvikWidgetViews/panel/MenuBarActions.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sorvik::test {

struct ActionLog
{
    std::vector<std::string> calls; // names, in order
    std::set<std::string> cleaned; // what the last clean skipped
    std::vector<std::string> toggled;
    std::optional<MenuBarTab> selected;

    MenuBarActions actions()
    {
        MenuBarActions a;
        a.clean = [this](const std::set<std::string> &skip) {
            calls.push_back("clean");
            cleaned = skip;
        };
        a.open = [this] {
            calls.push_back("open");
        };
        a.settings = [this] {
            calls.push_back("settings");
        };
        a.hide = [this] {
            calls.push_back("hide");
        };
        a.trash = [this] {
            calls.push_back("trash");
        };
        a.optimize = [this] {
            calls.push_back("optimize");
        };
        a.scan = [this] {
            calls.push_back("scan");
        };
        a.activityMonitor = [this] {
            calls.push_back("activityMonitor");
        };
        a.select = [this](MenuBarTab tab) {
            calls.push_back("select");
            selected = tab;
        };
        a.toggle = [this](const std::string &id) {
            toggled.push_back(id);
        };
        return a;
    }
};

} // namespace sorvik::test
