#pragma once
// Tick states shared by review lists and approval panels.

namespace sorvik {

struct CleanReview
{
    // How much of a section or group is ticked: every member (or there are none), none, or some.
    enum class State { on, off, mixed };
};

} // namespace sorvik
