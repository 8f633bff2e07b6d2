#pragma once
// A final answer whose payload was decoded where the line was read, on the engine client's executor:
// the store receives a value and never parses the line again.

#include "SorvikKit/channel/EngineResult.h"
#include "SorvikKit/channel/Envelope.h"
#include "SorvikKit/channel/Results.h"

#include <optional>
#include <utility>

namespace sorvik {

// Where a command puts its payload: under "results", or the whole line is the record.
enum class Payload { results, line };

template<typename T> struct Answer
{
    // The head of the answer, without its line.
    Envelope envelope;
    // The payload, or why it did not decode (a failed answer usually carries none).
    EngineResult<T> payload;
};

// Decodes the payload of an already parsed line; a line that does not hold it is a decode failure.
template<typename T, Payload where = Payload::results> EngineResult<T> decodePayload(const json::Json &line)
{
    std::optional<EngineResult<T>> decoded;
    try {
        if constexpr (where == Payload::results)
            decoded.emplace(json::decode<Results<T>>(line).results);
        else
            decoded.emplace(json::decode<T>(line));
    } catch (const json::DecodeError &e) {
        decoded.emplace(EngineError::decodeFailed(e.what()));
    }
    return std::move(*decoded);
}

} // namespace sorvik
