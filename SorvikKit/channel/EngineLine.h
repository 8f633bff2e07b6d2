#pragma once
// What one line from the engine means to the client: parsed once, classified by its head.

#include "SorvikKit/channel/Envelope.h"
#include "SorvikKit/channel/ProgressEvent.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sorvik {

struct EngineLine
{
    enum class Kind {
        NotJson, // not JSON, not an object, or a head key of the wrong type, and no usable id
        NoId, // carries nothing for the app
        Progress, // progress holds the event
        BadProgress, // a progress line whose counters do not decode: dropped silently
        Final, // envelope holds the answer
        UnsupportedSchema, // a final line with another schema version (schemaVersion)
        Unreadable, // a final line whose head does not decode, but whose id can be read
    };

    Kind kind = Kind::NotJson;
    std::optional<std::uint64_t> id;
    std::optional<ProgressEvent> progress;
    std::optional<Envelope> envelope;
    // Final only: the line as parsed here, so that its payload is decoded without parsing it again.
    std::optional<json::Json> body;
    int schemaVersion = 0;
    // Why a line could not be read, for the log.
    std::string problem;

    static EngineLine classify(std::string line);
};

} // namespace sorvik
