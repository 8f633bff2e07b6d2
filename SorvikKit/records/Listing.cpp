/*
 * Decodes one folder listing and answers what can be done with its entries: which note to show,
 * whether an entry can be opened further, its full path and its share of the folder. An entry
 * without a state is treated as read throughout. Entry names are single path components, so a full
 * path comes only from the Directory that holds them.
 */
#include "SorvikKit/records/Listing.h"

#include <algorithm>

namespace sorvik {

namespace {

using Kind = Listing::Entry::Kind;
using State = Listing::Entry::State;

// Used in both directions, by fromJson to decode and by rawValue to write, so a changed spelling
// affects both.
constexpr std::array<json::EnumName<Kind>, 4> kKinds { {
    { "folder", Kind::folder },
    { "file", Kind::file },
    { "symlink", Kind::symlink },
    { "other", Kind::other },
} };

constexpr std::array<json::EnumName<State>, 5> kStates { {
    { "read", State::read },
    { "partial", State::partial },
    { "unreadable", State::unreadable },
    { "excluded", State::excluded },
    { "deferred", State::deferred },
} };

} // namespace

std::optional<std::string> Listing::Entry::stateNote() const
{
    switch (state.value_or(State::read)) {
    case State::read:
        return std::nullopt;
    case State::partial:
        return "Partly read";
    case State::unreadable:
        return "Couldn't be read";
    // Both states give the same note, so the difference between them shows only in state itself.
    case State::excluded:
    case State::deferred:
        return "Not scanned";
    }
    return std::nullopt;
}

bool Listing::Entry::canBeListed() const
{
    // A partly read folder can still be opened, as it may have children to show. A lossy name is
    // refused because pathOf would build a path from text that is not exact.
    const State s = state.value_or(State::read);
    return kind == Kind::folder && !name.lossy && (s == State::read || s == State::partial);
}

std::string Listing::Directory::pathOf(const Entry &entry) const
{
    std::string full = path.display;
    // The root already ends in a slash; adding another would give "//Users".
    if (!full.ends_with('/'))
        full += '/';
    return full + entry.name.display;
}

std::optional<double> Listing::Directory::share(const Entry &entry) const
{
    if (allocatedBytes == 0)
        return std::nullopt;
    // Both sizes become doubles first, since integer division would give 0 for nearly every entry.
    // 25 of 100 bytes gives 0.25, and an entry of 150 in a folder of 100 is capped at 1.
    return std::min(1.0, static_cast<double>(entry.allocatedBytes) / static_cast<double>(allocatedBytes));
}

const Listing::Entry *Listing::entry(std::string_view id) const
{
    // The pointer leads into entries, so it is valid only while this Listing lives and its entries
    // are not changed.
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry &e) { return e.id() == id; });
    return it == entries.end() ? nullptr : &*it;
}

std::string_view rawValue(Kind kind)
{
    return json::enumRaw(kind, kKinds);
}

std::string_view rawValue(State state)
{
    return json::enumRaw(state, kStates);
}

void fromJson(const json::Json &j, Kind &out)
{
    out = json::lenientEnum(j, kKinds, Kind::other);
}

void fromJson(const json::Json &j, State &out)
{
    // The fallback is read, so a state word decoded that way gives no note and does not stop a
    // folder from being opened. A missing key is different only in storage: it leaves state empty.
    out = json::lenientEnum(j, kStates, State::read);
}

void fromJson(const json::Json &j, Listing::Entry &out)
{
    json::requireObject(j, "Listing.Entry");
    out.name = json::required<PathValue>(j, "name");
    out.kind = json::required<Kind>(j, "kind");
    out.allocatedBytes = json::required<std::uint64_t>(j, "allocated_bytes");
    out.state = json::optional<State>(j, "state");
}

void fromJson(const json::Json &j, Listing::Directory &out)
{
    json::requireObject(j, "Listing.Directory");
    out.path = json::required<PathValue>(j, "path");
    out.allocatedBytes = json::required<std::uint64_t>(j, "allocated_bytes");
}

void fromJson(const json::Json &j, Listing &out)
{
    json::requireObject(j, "Listing");
    out.directory = json::required<Listing::Directory>(j, "directory");
    out.entries = json::required<std::vector<Listing::Entry>>(j, "entries");
    out.truncated = json::required<std::uint64_t>(j, "truncated");
}

} // namespace sorvik
