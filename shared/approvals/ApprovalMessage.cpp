/*
 * Turns approval messages into single JSON lines and back. Reading checks the shared head first
 * and lets its type choose the decoder; asks and outcomes get that head added on the way out,
 * while the answer line is assembled by hand. Each line written ends in a line feed, which marks
 * the end of the message.
 */
#include "shared/approvals/ApprovalMessage.h"

#include <cstdio>

namespace sorvik {
namespace {

using json::Json;

// JSON string text with the escapes the answer line has always used: quote, backslash and slash escaped,
// the short forms for common control characters, \u00xx for the rest; other bytes as they are.
void appendQuoted(std::string &out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Without the cast, bytes of UTF-8 text above 0x7f would be negative where char is
            // signed and would be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

std::string withHead(Json body, const char *type)
{
    body["v"] = 1;
    body["type"] = type;
    // An indent of -1 gives compact output, and line feeds inside strings are escaped, so the one
    // added here is the only one. The replace handler substitutes invalid UTF-8, where the default
    // handler would throw.
    return body.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n';
}

} // namespace

std::optional<ApprovalMessage> ApprovalMessage::fromLine(std::string_view line)
{
    try {
        const Json value = json::parse(line);
        json::requireObject(value, "message");
        const auto version = json::required<std::int64_t>(value, "v");
        const auto type = json::required<std::string>(value, "type");
        if (version != 1)
            return std::nullopt;
        if (type == "ask")
            return ApprovalMessage { json::decode<ApprovalRequest>(value) };
        if (type == "done")
            return ApprovalMessage { json::decode<ApprovalOutcome>(value) };
        // A well-formed line of another type, "answer" included, gives none just as a broken one
        // does.
        return std::nullopt;
    } catch (const json::DecodeError &) {
        return std::nullopt;
    }
}

// Absent rows mean a decline, and tasks are then ignored; a present but empty list is still an
// approval. Rows 0 and 2 with task "a" give
// {"delete":true,"rows":[0,2],"tasks":["a"],"type":"answer","v":1}.
std::string ApprovalMessage::answer(const std::optional<std::vector<std::int64_t>> &rows,
                                    const std::vector<std::string> &tasks)
{
    // Written by hand in sorted key order: delete, rows, tasks, type, v.
    std::string line = "{\"delete\":";
    line += rows ? "true" : "false";
    if (rows) {
        line += ",\"rows\":[";
        for (std::size_t i = 0; i < rows->size(); ++i) {
            if (i)
                line += ',';
            line += std::to_string((*rows)[i]);
        }
        line += "],\"tasks\":[";
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            if (i)
                line += ',';
            appendQuoted(line, tasks[i]);
        }
        line += ']';
    }
    line += ",\"type\":\"answer\",\"v\":1}\n";
    return line;
}

std::string ApprovalMessage::askLine(const ApprovalRequest &request)
{
    return withHead(toJson(request), "ask");
}

std::string ApprovalMessage::doneLine(const ApprovalOutcome &outcome)
{
    return withHead(toJson(outcome), "done");
}

} // namespace sorvik
