/*
 * Builds the result a command returns and turns it into the final JSON line. The factory functions
 * set status, exit code and payload; finalLineKeys then lays the envelope down first and merges
 * the payload around it. Streamed parts stay out of those keys and are written by writeFinalLine,
 * while finalLine joins both into one JSON value.
 */
#include "engine/core/Answer.h"

namespace sorvik::engine {

Answer Answer::ok(Json results)
{
    Answer a;
    a.payload = Json::object({ { "results", std::move(results) } });
    return a;
}

Answer Answer::okStreaming(Json results, std::string listKey, JsonWriter::Part list)
{
    Answer a;
    a.payload = Json::object();
    JsonWriter::Parts inner { { std::move(listKey), std::move(list) } };
    // The part owns the results and the inner list writer, so it can run after the command has
    // returned. It only reads them, so running it again writes the same keys.
    a.streamed["results"] = [results = std::move(results), inner = std::move(inner)](JsonWriter &writer) {
        writer.object(results, inner);
    };
    return a;
}

Answer Answer::topLevel(Json keys)
{
    Answer a;
    a.payload = std::move(keys);
    return a;
}

Answer Answer::failed(std::string code, std::string message, int exitCode)
{
    Answer a;
    a.status = "failed";
    a.exitCode = exitCode;
    a.errors.push_back({ std::move(code), std::move(message) });
    return a;
}

Answer Answer::notFound(std::string code, std::string message)
{
    // Reuses failed() for the error entry and exit code 1, then replaces just the status.
    Answer a = failed(std::move(code), std::move(message), 1);
    a.status = "not_found";
    return a;
}

Answer Answer::cancelled()
{
    Answer a;
    a.status = "cancelled";
    // 130 is the shell convention for a program ended by Ctrl-C: 128 plus signal number 2.
    a.exitCode = 130;
    return a;
}

Json finalLineKeys(const Answer &answer, const std::string &command, const Json &id)
{
    Json line = Json::object();
    if (!id.is_null())
        line["id"] = id;
    line["schema_version"] = 5;
    line["command"] = command;
    line["status"] = answer.status;
    line["exit_code"] = answer.exitCode;
    Json errors = Json::array();
    for (const auto &e : answer.errors)
        errors.push_back({ { "code", e.code }, { "message", e.message } });
    line["errors"] = std::move(errors);
    line["warnings"] = answer.warnings;
    if (answer.payload.is_object()) {
        // The envelope is the runner's: a payload (a report read from a file, say) never replaces it.
        for (auto it = answer.payload.begin(); it != answer.payload.end(); ++it) {
            // "id" needs its own test: when the request had none, the line does not contain it,
            // and a payload key of that name would otherwise pass for a request id.
            if (!line.contains(it.key()) && it.key() != "id")
                line[it.key()] = it.value();
        }
    }
    return line;
}

void writeFinalLine(JsonWriter &writer, const Json &keys, const Answer &answer)
{
    // As with the payload, the envelope's own keys win over a part of the same name.
    writer.object(keys, answer.streamed);
}

Json finalLine(const Answer &answer, const std::string &command, const Json &id)
{
    Json keys = finalLineKeys(answer, command, id);
    // Without streamed parts the keys are already the whole line, so writing and parsing text is
    // skipped.
    if (answer.streamed.empty())
        return keys;
    std::string text;
    JsonWriter writer([&](std::string_view piece) { text.append(piece); });
    writeFinalLine(writer, keys, answer);
    // The text must be complete before it is parsed, so the writer is flushed first.
    writer.flush();
    return Json::parse(text);
}

} // namespace sorvik::engine
