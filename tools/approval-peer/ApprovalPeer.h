#pragma once
// Plays the engine's side of one approval conversation, well or badly, so the application's server can be
// driven from tests and by hand: ask, read the answer, report done, wait for the application to close.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::peer {

enum class Misbehaviour {
    none,
    // A done line where the ask belongs.
    doneFirst,
    // The ask with protocol version 2.
    version2,
    // Connects and sends nothing.
    silent,
    // Sends a long run of bytes without a line feed.
    oversized,
};

std::optional<Misbehaviour> misbehaviourFromName(std::string_view name);

struct Script
{
    // The ask as a JSON object; "v" and "type" are filled in when missing.
    std::string ask;
    // Done bodies as JSON objects, sent after the answer; "v" and "type" are filled in when missing.
    std::vector<std::string> done;
    Misbehaviour misbehaviour = Misbehaviour::none;
    // How long to wait for the answer, and then for the application to close.
    std::chrono::milliseconds wait { 10'000 };
    std::size_t oversizedBytes = 40 * 1024 * 1024;
};

struct Result
{
    bool connected = false;
    // The answer line without its line feed, as it arrived.
    std::optional<std::string> answer;
    // The application closed the connection before the wait ran out.
    bool ended = false;
};

// The line to send for a JSON object, with its head completed; throws when the text is not a JSON object.
std::string messageLine(std::string_view object, std::string_view type, int version = 1);

Result run(const std::string &socketPath, const Script &script);

} // namespace sorvik::peer
