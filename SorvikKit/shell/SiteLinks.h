#pragma once
// The addresses on our web site that the Help menu and the updates section open in the browser.

#include <string>
#include <string_view>

namespace sorvik {

struct SiteLinks
{
    static std::string docs();
    static std::string cli();
    static std::string changelog();
    static std::string privacy();
    static std::string support();
    // The change log at a fragment (the release notes of that version), encoded as a fragment is.
    static std::string changelog(std::string_view fragment);
};

} // namespace sorvik
