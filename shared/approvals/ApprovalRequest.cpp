/*
 * Converts an approval request between its structs and JSON, with one table holding the wire text
 * of the tiers for both directions. Decoding starts at the request and reaches its rows, tasks and
 * stays through json::optionalOr, which finds the overloads here by argument-dependent lookup. One
 * bad element throws a DecodeError and so fails the whole request.
 */
#include "shared/approvals/ApprovalRequest.h"

#include <array>

namespace sorvik {
namespace {

using json::Json;
using Tier = ApprovalRequest::Tier;

// Both lookups scan for a match, so the order is free. A tier without an entry would be written as
// an empty string and come back as review.
constexpr std::array<json::EnumName<Tier>, 7> kTiers { {
    { "safe", Tier::safe },
    { "review", Tier::review },
    { "keep", Tier::keep },
    { "own_file", Tier::ownFile },
    { "leftover", Tier::leftover },
    { "trash", Tier::trash },
    { "app", Tier::app },
} };

// Leaves the key out instead of writing null; the decoder reads either as none.
void putOptional(Json &object, const char *key, const std::optional<std::string> &value)
{
    if (value)
        object[key] = *value;
}

} // namespace

std::optional<Tier> ApprovalRequest::tierFromRaw(std::string_view raw)
{
    return json::enumFromRaw(raw, kTiers);
}

std::string_view ApprovalRequest::rawValue(Tier tier)
{
    return json::enumRaw(tier, kTiers);
}

void fromJson(const Json &value, ApprovalRequest::Row &out)
{
    json::requireObject(value, "ApprovalRequest.Row");
    out.path = json::required<std::string>(value, "path");
    // The key is looked up by hand because the fallback covers unknown text only: "archive"
    // becomes review, while an absent key fails here and a null or a number fails inside
    // lenientEnum.
    const Json *tier = json::find(value, "tier");
    if (!tier)
        json::fail("missing key \"tier\"");
    out.tier = json::lenientEnum(*tier, kTiers, Tier::review);
    out.title = json::required<std::string>(value, "title");
    out.tool = json::optional<std::string>(value, "tool");
    out.explanation = json::optional<std::string>(value, "explanation");
    out.regenerates = json::optional<std::string>(value, "regenerates");
    out.note = json::optional<std::string>(value, "note");
    out.allocatedBytes = json::required<std::uint64_t>(value, "allocated_bytes");
    out.ticked = json::required<bool>(value, "ticked");
    out.fixed = json::required<bool>(value, "fixed");
}

void fromJson(const Json &value, ApprovalRequest::Task &out)
{
    json::requireObject(value, "ApprovalRequest.Task");
    out.id = json::required<std::string>(value, "id");
    out.title = json::required<std::string>(value, "title");
    out.fixes = json::required<std::string>(value, "fixes");
    // Required even when nothing is interrupted: an empty array decodes, an absent key fails the
    // task and with it the request.
    out.interrupts = json::required<std::vector<std::string>>(value, "interrupts");
    out.restart = json::required<bool>(value, "restart");
}

void fromJson(const Json &value, ApprovalRequest::Stays &out)
{
    json::requireObject(value, "ApprovalRequest.Stays");
    out.path = json::required<std::string>(value, "path");
    out.title = json::required<std::string>(value, "title");
    out.note = json::required<std::string>(value, "note");
    out.allocatedBytes = json::required<std::uint64_t>(value, "allocated_bytes");
    out.gone = json::optionalOr<bool>(value, "gone", false);
}

void fromJson(const Json &value, ApprovalRequest &out)
{
    json::requireObject(value, "ApprovalRequest");
    out.command = json::required<std::string>(value, "command");
    // An absent or null list becomes an empty one, so a request holding nothing but a command
    // still decodes; a list of the wrong type fails.
    out.rows = json::optionalOr<std::vector<ApprovalRequest::Row>>(value, "rows", {});
    out.tasks = json::optionalOr<std::vector<ApprovalRequest::Task>>(value, "tasks", {});
    out.stays = json::optionalOr<std::vector<ApprovalRequest::Stays>>(value, "stays", {});
}

Json toJson(const ApprovalRequest &request)
{
    // Starting from an array rather than a default Json makes a request without rows encode as []
    // and not as null. The elements keep the request's order, which the positions in the answer
    // depend on.
    Json rows = Json::array();
    for (const auto &row : request.rows) {
        Json r = { { "path", row.path },     { "tier", ApprovalRequest::rawValue(row.tier) },
                   { "title", row.title },   { "allocated_bytes", row.allocatedBytes },
                   { "ticked", row.ticked }, { "fixed", row.fixed } };
        putOptional(r, "tool", row.tool);
        putOptional(r, "explanation", row.explanation);
        putOptional(r, "regenerates", row.regenerates);
        putOptional(r, "note", row.note);
        rows.push_back(std::move(r));
    }
    Json tasks = Json::array();
    for (const auto &task : request.tasks) {
        tasks.push_back({ { "id", task.id },
                          { "title", task.title },
                          { "fixes", task.fixes },
                          { "interrupts", task.interrupts },
                          { "restart", task.restart } });
    }
    Json stays = Json::array();
    for (const auto &item : request.stays) {
        Json s = { { "path", item.path },
                   { "title", item.title },
                   { "note", item.note },
                   { "allocated_bytes", item.allocatedBytes } };
        // Written only when true, since the decoder takes an absent key as false.
        if (item.gone)
            s["gone"] = true;
        stays.push_back(std::move(s));
    }
    return { { "command", request.command }, { "rows", rows }, { "tasks", tasks }, { "stays", stays } };
}

} // namespace sorvik
