/*
 * Words why a deletion left things in place. The method changed counts the items whose reason says
 * the scan went out of date, split by reason and by kept or partly deleted, then writes a sentence
 * for each count above zero. The method kept joins that text with two notes CleanupResult writes
 * itself. Both return nothing instead of an empty string, so a caller can test for a note.
 */
#include "SorvikKit/records/CleanupNotes.h"

#include "shared/text/Format.h"

namespace sorvik {
namespace {

using Result = CleanupResult::Outcome::Result;

constexpr std::string_view kChangedSinceScan = "changed_since_scan";
constexpr std::string_view kAppearedSinceScan = "appeared_since_scan";

// Sentences of a note, one space apart.
void append(std::string &note, const std::string &sentence)
{
    // The space goes in front of each sentence but the first, so joining adds none at either end
    // of the note.
    note += (note.empty() ? "" : " ") + sentence;
}

} // namespace

std::optional<std::string> CleanupNotes::changed(const CleanupResult &result, const FormatContext &context)
{
    // Kept whole or partly deleted, for each of the two ways the scan went out of date.
    std::uint64_t keptChanged = 0, partChanged = 0, keptGrown = 0, partGrown = 0;
    for (const auto &item : result.items) {
        // Separates the two wordings: results other than partial that get past the next test,
        // whether skipped, failed or refused, count as kept.
        const bool partial = item.outcome.result == Result::partial;
        if (item.outcome.result == Result::deleted || !item.outcome.reason)
            continue;
        if (item.outcome.reason->kind == kChangedSinceScan)
            ++(partial ? partChanged : keptChanged);
        else if (item.outcome.reason->kind == kAppearedSinceScan)
            ++(partial ? partGrown : keptGrown);
    }
    const auto them = [](std::uint64_t n) {
        return std::string(n == 1 ? "it" : "them");
    };
    std::string note;
    if (keptChanged > 0)
        append(note,
               "Kept " + Format::items(keptChanged, context) + ", because " + (keptChanged == 1 ? "it" : "they") +
                   " changed since the scan.");
    if (partChanged > 0)
        append(note,
               "Partly deleted " + Format::folders(partChanged, context) + ", because files in " + them(partChanged) +
                   " changed since the scan.");
    if (keptGrown > 0)
        append(note,
               "Kept " + Format::folders(keptGrown, context) + ", because new files appeared in " + them(keptGrown) +
                   " after the scan.");
    if (partGrown > 0)
        append(note,
               "Partly deleted " + Format::folders(partGrown, context) + ", because new files appeared in " +
                   them(partGrown) + " after the scan.");
    // Tested before the closing sentence is added, which would otherwise stand alone when nothing
    // was out of date.
    if (note.empty())
        return std::nullopt;
    append(note, "Scan again to see what is there now.");
    return note;
}

std::optional<std::string> CleanupNotes::kept(const CleanupResult &result, std::string_view action,
                                              const FormatContext &context)
{
    std::string note;
    // A part with nothing to say is absent and adds no space.
    for (const auto &part : { result.keptCopiesNote(), changed(result, context), result.inUseNote(action) }) {
        if (part)
            append(note, *part);
    }
    if (note.empty())
        return std::nullopt;
    return note;
}

} // namespace sorvik
