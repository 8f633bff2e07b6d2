#pragma once
// What the cleanup rules offered at the last `review --refresh`, by path, kept in the data directory (a
// StateFile), so that a deletion can still name the rule of a path the rules no longer locate.

#include "engine/core/StateFile.h"

#include <filesystem>
#include <map>
#include <string>

namespace sorvik::engine {

class ReviewList
{
public:
    struct Rules
    {
        std::map<std::string, std::string> byPath; // path -> rule id
        std::string warning; // empty: nothing to tell
    };

    explicit ReviewList(std::filesystem::path dataDir);

    Rules load() const;
    // list: path -> {"rule": id, "safety": ...}. False, with *error, when it could not be saved.
    bool save(const Json &list, std::string *error) const;

    std::filesystem::path file() const { return m_dataDir / "review.json"; }

private:
    StateFile store() const;

    std::filesystem::path m_dataDir;
};

} // namespace sorvik::engine
