#pragma once
// What a command hands back: the final line's status, exit code, errors, warnings and payload.
// The runner adds id, schema_version and command when it writes the line. Long lists are not held: their
// parts write them into the line as it goes out.

#include "engine/core/JsonWriter.h"

#include <memory>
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
    // Top-level keys whose values are written only as the line goes out (the results of a query listing
    // millions of entries), beside those of payload. A part owns what it needs (shared), runs once or
    // more, and never sends progress: the output is held for the line while it writes.
    JsonWriter::Parts streamed;
    // What a terminal user sees without --json; empty means a short generic line.
    std::string humanText;
    // Memory the command no longer needs but that takes a while to give back (a whole scan's entries): it
    // goes with the answer, after its line is out.
    std::shared_ptr<const void> freedAfterAnswer;

    static Answer ok(Json results);
    // Results whose key listKey holds a long list, written by list as the line goes out.
    static Answer okStreaming(Json results, std::string listKey, JsonWriter::Part list);
    static Answer topLevel(Json keys);
    static Answer failed(std::string code, std::string message, int exitCode = 1);
    static Answer notFound(std::string code, std::string message);
    static Answer cancelled();
};

// The whole final line (without the trailing line feed), compact; streamed parts are written and read back.
Json finalLine(const Answer &answer, const std::string &command, const Json &id = Json());
// The final line's short keys: the envelope and the payload, without the streamed parts.
Json finalLineKeys(const Answer &answer, const std::string &command, const Json &id = Json());
// Writes the final line (without the line feed) from its short keys (finalLineKeys, maybe adjusted) and
// the answer's streamed parts: the same text as the dump of finalLine.
void writeFinalLine(JsonWriter &writer, const Json &keys, const Answer &answer);

} // namespace sorvik::engine
