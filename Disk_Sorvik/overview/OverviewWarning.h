#pragma once
// What the Overview warns about above a report: folders the scan could not read, or a scan that skipped
// protected folders because it lacked access.

#include "SorvikKit/records/AccessStatus.h"
#include "SorvikKit/records/ScanReport.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sorvik {

struct OverviewWarning
{
    enum class Kind { unreadable, accessOff };

    Kind kind = Kind::accessOff;
    std::uint64_t count = 0; // unreadable only: folders the scan failed to read

    static OverviewWarning unreadable(std::uint64_t count) { return { Kind::unreadable, count }; }
    static OverviewWarning accessOff() { return { Kind::accessOff, 0 }; }

    // Missing access first (the store's answer, then the report's hint), then unreadable folders.
    static std::optional<OverviewWarning> of(const ScanReport &report, AccessStatus access);

    std::string text() const;

    bool operator==(const OverviewWarning &) const = default;
};

} // namespace sorvik
