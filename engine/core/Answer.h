#pragma once
// What a command hands back: the final line's status, exit code, errors, warnings and payload.
// The runner adds id, schema_version and command when it writes the line.

#include "shared/core/JsonDecode.h"

#include <string>
#include <vector>

namespace sorvik::engine {

using Json = nlohmann::json;

struct ErrorEntry
{
    std::string code;
    std::string message;
};

struct Answer
{
    std::string status = "ok"; // ok, complete, partial, failed, cancelled, not_found
    int exitCode = 0;
    std::vector<ErrorEntry> errors;
    std::vector<std::string> warnings;
    // Keys merged into the final line: usually {"results": ...}; scan and report put their keys at the top.
    Json payload = Json::object();
    // What a terminal user sees without --json; empty means a short generic line.
    std::string humanText;

    static Answer ok(Json results);
    static Answer topLevel(Json keys);
    static Answer failed(std::string code, std::string message, int exitCode = 1);
    static Answer notFound(std::string code, std::string message);
    static Answer cancelled();
};

// The whole final line (without the trailing line feed), compact.
Json finalLine(const Answer &answer, const std::string &command, const Json &id = Json());

} // namespace sorvik::engine
