#pragma once
// The desktop's notification list as a test plays it: it answers the permission question as told and
// keeps every notice posted.

#include "platform/notifications/DesktopNotifier.h"

#include <optional>
#include <string>
#include <vector>

namespace sorvik::test {

struct FakeDesktopNotifier final : platform::DesktopNotifier
{
    bool granted = true;
    std::optional<std::string> permissionError;
    std::optional<std::string> postError;
    int permissionQuestions = 0;
    std::vector<platform::DesktopNotice> posted;

    void requestPermission(PermissionAnswer answer) override
    {
        ++permissionQuestions;
        answer(granted, permissionError);
    }
    void post(const platform::DesktopNotice &notice, Posted done) override
    {
        posted.push_back(notice);
        done(postError);
    }
};

} // namespace sorvik::test
