#pragma once
// The engine's `findings` answer: items its cleanup rules matched, with a verdict each, and totals by
// verdict; and the safe-to-clean categories derived from such items.

#include "SorvikKit/records/PathValue.h"
#include "SorvikKit/records/Safety.h"
#include "shared/files/WidgetSummary.h"
#include "shared/core/JsonDecode.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct Finding
{
    enum class Kind { folder, file, other };

    struct Cleanup
    {
        enum class Kind { delete_, deleteContents, other }; // "delete", "delete_contents", "other"

        Kind kind = Kind::other;
        bool operator==(const Cleanup &) const = default;
    };

    PathValue path;
    std::string rule;
    std::string title;
    std::string category; // free text: developer, ai_agents, app_cache, logs, installers, ...
    Safety safety = Safety::keep;
    std::optional<std::string> tool;
    std::uint64_t allocatedBytes = 0;
    std::string explanation;
    std::optional<std::string> regenerates;
    Cleanup cleanup;
    Kind kind = Kind::other;
    bool excluded = false;

    const std::string &id() const { return path.display; }
    // A path whose text lost bytes can never be ticked: deleting it would name another file.
    bool canBeTicked() const { return !path.lossy; }
    // What a findings page ticks on its own: safe, not excluded, and a path we can hand back.
    bool isSelectedByDefault() const { return safety == Safety::safe && !excluded && canBeTicked(); }

    bool operator==(const Finding &) const = default;
};

struct FindingsResult
{
    struct Total
    {
        std::uint64_t allocatedBytes = 0;
        std::uint64_t count = 0;
        bool operator==(const Total &) const = default;
    };

    struct Totals
    {
        Total safe;
        Total excluded; // zero when the engine leaves it out
        Total review;
        Total keep;
        bool operator==(const Totals &) const = default;
    };

    std::vector<Finding> findings;
    Totals totals;
    std::uint64_t truncated = 0; // how many findings the limit left out

    bool operator==(const FindingsResult &) const = default;
};

std::string_view rawValue(Finding::Kind kind);
std::string_view rawValue(Finding::Cleanup::Kind kind);

void fromJson(const json::Json &j, Finding::Kind &out);
void fromJson(const json::Json &j, Finding::Cleanup::Kind &out);
void fromJson(const json::Json &j, Finding::Cleanup &out);
void fromJson(const json::Json &j, Finding &out);
void fromJson(const json::Json &j, FindingsResult::Total &out);
void fromJson(const json::Json &j, FindingsResult::Totals &out);
void fromJson(const json::Json &j, FindingsResult &out);

// How a caller names a finding in a category's list of contents.
using FindingName = std::function<std::string(const Finding &)>;

// The title of a cleanup category: from the table of known ones, else underscores to spaces and the first
// character in upper case.
std::string categoryTitle(std::string_view category);

// One category per cleanup category holding a finding a safe clean would delete, largest first.
std::vector<WidgetSummary::CleanCategory> uniqueSafeFindings(const std::vector<Finding> &findings,
                                                             const FindingName &name);

// One category from its (non-empty) findings.
WidgetSummary::CleanCategory cleanCategory(const std::string &id, const std::vector<Finding> &findings,
                                           const FindingName &name);

} // namespace sorvik
