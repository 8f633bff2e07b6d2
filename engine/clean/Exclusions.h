#pragma once
// Paths the user excluded from cleaning, kept as a JSON array of path texts in the data directory.

#include <filesystem>
#include <string>
#include <vector>

namespace sorvik::engine {

class Exclusions
{
public:
    explicit Exclusions(std::filesystem::path dataDir);

    // A missing or unreadable file is an empty list.
    std::vector<std::string> load() const;
    // Written to a temporary file and renamed into place; false when that fails.
    bool save(const std::vector<std::string> &paths) const;

    // True when the path is an excluded path or lies inside one.
    static bool covers(const std::vector<std::string> &excluded, const std::string &path);

    std::filesystem::path file() const { return m_dataDir / "exclusions.json"; }

private:
    std::filesystem::path m_dataDir;
};

} // namespace sorvik::engine
