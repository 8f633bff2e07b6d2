/*
 * Builds the wording of the confirmation from the count, the size and the ticked findings the
 * engine would keep. An empty list of keeps gives the plain form; otherwise a warning goes in
 * front of the same base text and the caution flag is set.
 */
#include "SorvikKit/devdata/CleanConfirmation.h"

#include "shared/text/CountText.h"
#include "shared/text/Format.h"

#include <algorithm>

namespace sorvik {
namespace {

std::string keepWarning(const std::vector<Finding> &keeps)
{
    if (keeps.size() == 1) {
        const Finding &kept = keeps.front();
        std::string text = "Sorvik would keep \u201C" + kept.title + "\u201D.";
        if (kept.regenerates)
            text += " " + *kept.regenerates;
        return text + " Make sure you don\u2019t need it.";
    }
    // The number counts findings while the names are distinct titles, so three keeps titled "Logs"
    // read "3 of these: Logs".
    return "Sorvik would keep " + Format::number(keeps.size()) + " of these: " + CleanConfirmation::keptNames(keeps) +
        ". Make sure you don\u2019t need them.";
}

} // namespace

std::string CleanConfirmation::itemsTitle(std::uint64_t count)
{
    return CountText::of(count, "Item", "Items");
}

CleanConfirmation CleanConfirmation::make(std::uint64_t count, std::uint64_t bytes, const std::vector<Finding> &keeps)
{
    const std::string what = itemsTitle(count) + " (" + Format::bytes(bytes) + ")?";
    const std::string base =
        "Deletes " + Format::items(count) + ". Items in use are skipped. This can\u2019t be undone.";
    if (keeps.empty())
        return { "Clean " + what, base, "Clean", false };
    return { "Delete " + what, keepWarning(keeps) + "\n\n" + base, "Delete", true };
}

std::string CleanConfirmation::keptNames(const std::vector<Finding> &keeps)
{
    std::vector<std::string> titles;
    for (const Finding &kept : keeps) {
        if (std::find(titles.begin(), titles.end(), kept.title) == titles.end())
            titles.push_back(kept.title);
    }
    // Four titles are all named, but five give three names "and 2 more", so the remainder is never
    // a single title that could have been named instead.
    const std::size_t named = titles.size() > 4 ? 3 : titles.size();
    std::string text;
    for (std::size_t i = 0; i < named; ++i)
        text += (i ? ", " : "") + titles[i];
    if (named < titles.size())
        text += ", and " + std::to_string(titles.size() - named) + " more";
    return text;
}

} // namespace sorvik
