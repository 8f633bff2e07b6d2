#pragma once
// One cleanup rule: what it matches, how safe deleting it is, and how the engine cleans it.

#include <string>
#include <vector>

namespace sorvik::engine {

struct FindingRule
{
    std::string id;
    std::string title;
    std::string category; // developer, ai_agents, app_cache, logs, installers
    std::string safety; // safe, review, keep
    std::string tool; // empty: none
    std::string explanation;
    std::string regenerates; // empty: none
    std::string cleanup; // delete, delete_contents

    // Fixed places: a path that starts with "~/" (home), "$CACHE/", "$CONFIG/" or "$DATA/" (the XDG
    // folders); a part "*" stands for every entry of that folder, "*.ext" for entries with that ending.
    std::vector<std::string> places;

    // Build output found anywhere in the scan: a folder with this name whose parent holds `marker`
    // (any marker when empty). Used when places is empty.
    std::string folderName;
    std::string marker;
};

// Every rule, most specific first: a place claimed by an earlier rule is not offered again by a later one.
const std::vector<FindingRule> &findingRules();

} // namespace sorvik::engine
