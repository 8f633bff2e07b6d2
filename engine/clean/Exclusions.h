#pragma once
// Paths the user excluded from cleaning, kept as a JSON array of path texts in the data directory (a
// StateFile: a damaged list falls back on its previous copy, and a list that is lost is told apart
// from an empty one, so that cleaning can refuse findings rather than delete what was excluded).

#include "engine/core/StateFile.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sorvik::engine {

class Exclusions
{
public:
    struct List
    {
        std::vector<std::string> paths;
        // The list was damaged and no good copy is left: nobody can tell what is excluded.
        bool lost = false;
        std::string warning; // empty: nothing to tell
    };

    explicit Exclusions(std::filesystem::path dataDir);

    List load() const;
    // Changes the list under its lock; a lost list starts again from nothing. The new list, or none
    // (with *error) when it could not be saved.
    std::optional<List> update(const std::function<void(std::vector<std::string> &)> &edit, std::string *error) const;

    // True when the path is an excluded path or lies inside one.
    static bool covers(const std::vector<std::string> &excluded, const std::string &path);

    std::filesystem::path file() const { return m_dataDir / "exclusions.json"; }

private:
    StateFile store() const;

    std::filesystem::path m_dataDir;
};

} // namespace sorvik::engine
