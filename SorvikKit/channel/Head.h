/*
 * Reads a line's known keys into optionals, so that an absent key stays distinct from a given one
 * and the defaults are left to the code that uses the head. Envelope, for instance, turns a
 * missing status into Failed and a missing exit code into 2.
 */
#pragma once
// The fields every engine line may carry; the client reads them first to tell progress from final lines.

#include "SorvikKit/channel/EngineErrorEntry.h"
#include "SorvikKit/channel/EnvelopeStatus.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct Head
{
    std::optional<std::uint64_t> id;
    std::optional<std::string> event;
    std::optional<int> schemaVersion;
    std::optional<std::string> command;
    std::optional<EnvelopeStatus> status;
    std::optional<int> exitCode;
    std::optional<std::vector<EngineErrorEntry>> errors;
    std::optional<std::vector<std::string>> warnings;

    // A line with no event, or with any other event text, is not progress.
    bool isProgress() const { return event && *event == "progress"; }

    bool operator==(const Head &) const = default;
};

inline void fromJson(const json::Json &value, Head &out)
{
    using json::optional;
    // Refuses values such as [] or 5 before any key is looked up.
    json::requireObject(value, "Head");
    out.id = optional<std::uint64_t>(value, "id");
    out.event = optional<std::string>(value, "event");
    out.schemaVersion = optional<int>(value, "schema_version");
    out.command = optional<std::string>(value, "command");
    out.status = optional<EnvelopeStatus>(value, "status");
    out.exitCode = optional<int>(value, "exit_code");
    out.errors = optional<std::vector<EngineErrorEntry>>(value, "errors");
    out.warnings = optional<std::vector<std::string>>(value, "warnings");
}

} // namespace sorvik
