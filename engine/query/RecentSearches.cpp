/*
 * Each search is recorded inside one StateFile update: the callback takes the stored list, drops
 * an equal entry, puts the new one in front, trims the tail and returns the list.
 */
#include "engine/query/RecentSearches.h"

#include <algorithm>

namespace sorvik::engine {

RecentSearches::RecentSearches(std::filesystem::path dataDir)
    : m_dataDir(std::move(dataDir))
{ }

std::string RecentSearches::record(const std::vector<std::string> &args) const
{
    // Empty arrays pass at both levels, because all_of holds when there is nothing to check.
    const StateFile recent(file(), "The list of recent searches", StateFile::json([](const Json &j) {
                               return j.is_array() && std::all_of(j.begin(), j.end(), [](const Json &entry) {
                                          return entry.is_array() &&
                                              std::all_of(entry.begin(), entry.end(),
                                                          [](const Json &a) { return a.is_string(); });
                                      });
                           }));
    std::string warning;
    recent.update([&](const StateFile::Contents &contents) -> std::optional<Json> {
        warning = contents.warning;
        // Contents that are not usable count as an empty list, so the new search then becomes its
        // only entry.
        Json list = contents.usable() ? contents.value : Json::array();
        const Json entry = Json(args);
        // Erasing first keeps a repeated search single: with 20 entries, one of them equal, 19
        // remain and the insert makes 20, so nothing is trimmed.
        list.erase(std::remove(list.begin(), list.end(), entry), list.end());
        list.insert(list.begin(), entry);
        if (list.size() > kKept)
            list.erase(list.begin() + kKept, list.end());
        return list;
    });
    return warning;
}

} // namespace sorvik::engine
