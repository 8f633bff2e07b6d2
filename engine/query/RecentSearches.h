#pragma once
// The searches run without --no-save, newest first and at most 20, kept in the data directory as a
// StateFile of argument lists.

#include "engine/core/StateFile.h"

#include <filesystem>
#include <string>
#include <vector>

namespace sorvik::engine {

class RecentSearches
{
public:
    static constexpr std::size_t kKept = 20;

    explicit RecentSearches(std::filesystem::path dataDir);

    // Puts a search's arguments first, once. Returns a warning for the answer, or "".
    std::string record(const std::vector<std::string> &args) const;

    std::filesystem::path file() const { return m_dataDir / "searches.json"; }

private:
    std::filesystem::path m_dataDir;
};

} // namespace sorvik::engine
