/*
 * Decodes the engine's report on leftover data and derives from it what may be deleted, how much
 * space that frees, when a group last changed and a sentence on places that could not be read.
 * Decoding runs from the outside in: the last fromJson asks for groups, which in turn ask for
 * their items and an optional held reason. The derived values are worked out from the decoded
 * fields on each call, with nothing cached, so they follow any change to those fields.
 */
#include "SorvikKit/records/DeletedAppLeftovers.h"

#include "shared/core/SaturatingSum.h"
#include "shared/text/PathText.h"

namespace sorvik {

std::vector<DeletedAppLeftovers::Item> DeletedAppLeftovers::Group::offeredItems() const
{
    std::vector<Item> out;
    for (const auto &item : items) {
        // Both tests are needed: the text of a lossy path no longer spells the real file name, so
        // even an item the engine offers can't be named for deletion.
        if (item.offered && !item.path.lossy)
            out.push_back(item);
    }
    return out;
}

std::uint64_t DeletedAppLeftovers::Group::offeredBytes() const
{
    std::uint64_t total = 0;
    // Counts just the items offeredItems() lets through, so the sum can be lower than the group's
    // own allocatedBytes. With offered items of 10 and 20 bytes, the second one lossy, the result
    // is 10; with none it is 0.
    for (const auto &item : offeredItems())
        total = saturatingAdd(total, item.allocatedBytes);
    return total;
}

std::optional<json::SystemTime> DeletedAppLeftovers::Group::lastChanged() const
{
    if (!lastChangedUnixMs)
        return std::nullopt;
    // A double holds whole milliseconds exactly up to 2^53, far past any real file date, so the
    // cast loses nothing in practice.
    return json::dateFromUnixMs(static_cast<double>(*lastChangedUnixMs));
}

std::optional<std::string> DeletedAppLeftovers::notInspectedNote(std::string_view home) const
{
    if (notInspected.empty())
        return std::nullopt;
    std::string text = "Couldn\u2019t look in ";
    for (std::size_t i = 0; i < notInspected.size(); ++i) {
        // The separator goes before each place but the first: with home "/h", the places "/h/a"
        // and "/b" end the text as "~/a, /b".
        if (i > 0)
            text += ", ";
        text += PathText::tilde(notInspected[i].display, home);
    }
    return text;
}

void fromJson(const json::Json &j, DeletedAppLeftovers::Held &out)
{
    json::requireObject(j, "DeletedAppLeftovers.Held");
    out.kind = json::required<std::string>(j, "kind");
    out.detail = json::required<std::string>(j, "detail");
}

void fromJson(const json::Json &j, DeletedAppLeftovers::Item &out)
{
    json::requireObject(j, "DeletedAppLeftovers.Item");
    out.path = json::required<PathValue>(j, "path");
    out.location = json::required<std::string>(j, "location");
    out.allocatedBytes = json::required<std::uint64_t>(j, "allocated_bytes");
    // Without the key the item counts as not offered, so deletion needs an explicit yes from the
    // engine.
    out.offered = json::optionalOr<bool>(j, "offered", false);
}

void fromJson(const json::Json &j, DeletedAppLeftovers::Group &out)
{
    json::requireObject(j, "DeletedAppLeftovers.Group");
    out.bundleId = json::required<std::string>(j, "bundle_id");
    out.allocatedBytes = json::required<std::uint64_t>(j, "allocated_bytes");
    out.offered = json::optionalOr<bool>(j, "offered", false);
    out.held = json::optional<DeletedAppLeftovers::Held>(j, "held");
    out.lastChangedUnixMs = json::optional<std::uint64_t>(j, "last_changed_unix_ms");
    out.items = json::required<std::vector<DeletedAppLeftovers::Item>>(j, "items");
}

void fromJson(const json::Json &j, DeletedAppLeftovers &out)
{
    json::requireObject(j, "DeletedAppLeftovers");
    out.groups = json::required<std::vector<DeletedAppLeftovers::Group>>(j, "groups");
    out.notInspected = json::required<std::vector<PathValue>>(j, "not_inspected");
}

} // namespace sorvik
