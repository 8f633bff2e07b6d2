#pragma once
// One notice for the desktop's notification list: what it says and the link that clicking it opens.

#include <string>

namespace sorvik::platform {

struct DesktopNotice
{
    // Notices with the same tag replace each other while they are listed.
    std::string tag;
    std::string title;
    std::string body;
    // A disksorvik: link opened when the notice is clicked; empty for none.
    std::string link;

    bool operator==(const DesktopNotice &) const = default;
};

} // namespace sorvik::platform
