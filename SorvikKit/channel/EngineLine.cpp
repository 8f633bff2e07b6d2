/*
 * Sorts one engine line into a kind from a single parse. The checks run in a fixed order: JSON,
 * head, id, progress, schema version, and the first that settles the kind returns. Until then the
 * kind stays at its default, NotJson.
 */
#include "SorvikKit/channel/EngineLine.h"

#include "SorvikKit/channel/WireLines.h"

namespace sorvik {

namespace {

// The id of a line whose head failed, when it is a plain unsigned integer and the line is not progress.
std::optional<std::uint64_t> idOfUnreadableFinal(const json::Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto event = value.find("event");
    // A progress line with a broken head gives no id, so it is not taken for its request's final
    // answer.
    if (event != value.end() && event->is_string() && event->get_ref<const std::string &>() == "progress")
        return std::nullopt;
    const auto id = value.find("id");
    if (id == value.end() || !id->is_number_integer())
        return std::nullopt;
    // Ids above the signed 64-bit maximum fit only the unsigned read.
    if (id->is_number_unsigned())
        return id->get<std::uint64_t>();
    const auto signedId = id->get<std::int64_t>();
    return signedId < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(signedId));
}

} // namespace

EngineLine EngineLine::classify(std::string line)
{
    EngineLine out;
    json::Json value = json::Json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        out.problem = "not valid JSON";
        return out;
    }

    Head head;
    try {
        fromJson(value, head);
    } catch (const json::DecodeError &e) {
        out.problem = e.what();
        // With an id the failure can be tied to its request; without one the line stays NotJson
        // and carries just the problem text.
        if (auto id = idOfUnreadableFinal(value)) {
            out.kind = Kind::Unreadable;
            out.id = id;
        }
        return out;
    }

    out.id = head.id;
    if (!head.id) {
        out.kind = Kind::NoId;
        return out;
    }
    if (head.isProgress()) {
        try {
            out.progress = json::decode<ProgressEvent>(value);
            out.kind = Kind::Progress;
        } catch (const json::DecodeError &e) {
            out.kind = Kind::BadProgress;
            out.problem = e.what();
        }
        return out;
    }
    if (!acceptsSchema(head.schemaVersion)) {
        // The version is dereferenced here, so acceptsSchema has to accept a line without one.
        out.kind = Kind::UnsupportedSchema;
        out.schemaVersion = *head.schemaVersion;
        return out;
    }
    out.kind = Kind::Final;
    // The raw text can be moved away because the parsed value owns its own strings.
    out.envelope = Envelope(head, std::move(line));
    out.body = std::move(value);
    return out;
}

} // namespace sorvik
