#pragma once
// The state of the scan: stopped by the user (when the engine confirmed it), failed with a sentence, idle,
// or scanning.

#include "shared/core/Clock.h"

#include <string>

namespace sorvik {

struct ScanJob
{
    enum class Kind { stopped, failed, idle, scanning };

    Kind kind = Kind::idle;
    SystemTime stoppedAt {}; // stopped only
    std::string message; // failed only

    static ScanJob stopped(SystemTime at) { return { Kind::stopped, at, {} }; }
    static ScanJob failed(std::string message) { return { Kind::failed, {}, std::move(message) }; }
    static ScanJob idle() { return {}; }
    static ScanJob scanning() { return { Kind::scanning, {}, {} }; }

    bool is(Kind k) const { return kind == k; }
    bool operator==(const ScanJob &) const = default;
};

} // namespace sorvik
