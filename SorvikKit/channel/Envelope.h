#pragma once
// The final answer of one request: its head with defaults filled in, and the line exactly as it came.

#include "SorvikKit/channel/Head.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct Envelope
{
    std::optional<std::uint64_t> id;
    std::optional<std::string> command;
    EnvelopeStatus status = EnvelopeStatus::Failed;
    int exitCode = 2;
    std::vector<EngineErrorEntry> errors;
    std::vector<std::string> warnings;
    // The whole final line, without its line feed.
    std::string raw;

    Envelope() = default;
    Envelope(const Head &head, std::string rawLine)
        : id(head.id)
        , command(head.command)
        , status(head.status.value_or(EnvelopeStatus::Failed))
        , exitCode(head.exitCode.value_or(2))
        , errors(head.errors.value_or(std::vector<EngineErrorEntry> {}))
        , warnings(head.warnings.value_or(std::vector<std::string> {}))
        , raw(std::move(rawLine))
    { }

    bool operator==(const Envelope &) const = default;
};

} // namespace sorvik
