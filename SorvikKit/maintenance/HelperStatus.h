#pragma once
// Whether the app can use the privileged helper for its administrator tasks.

namespace sorvik {

enum class HelperStatus {
    // The app does not run from its installed, root-owned place (a build tree, a copy): the helper would
    // refuse it, so the views offer the command to run in a terminal instead.
    unsupported,
    // The helper's socket unit is not enabled.
    notRegistered,
    // The helper's socket is there: runs start it on demand.
    enabled,
};

} // namespace sorvik
