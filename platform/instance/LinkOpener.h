#pragma once
// How a program without a window of its own hands our links to the app, so its owner can be tested
// with a fake.

#include <functional>
#include <string>

namespace sorvik::platform {

class LinkOpener
{
public:
    virtual ~LinkOpener() = default;

    // Hands the link to the running app, or starts the app with it when none listens. Never blocks.
    virtual void open(const std::string &link) = 0;
    // Hands the link to the running app, or starts the app without a window to handle it and quit when
    // done (the user can still open its window meanwhile). delivered is called once, on another thread,
    // with whether the app took the link or was started. Never blocks.
    virtual void openInBackground(const std::string &link, std::function<void(bool delivered)> delivered) = 0;
};

} // namespace sorvik::platform
