#pragma once
// Which files running programs hold open, read once from /proc/<pid>/fd, so a deletion can leave alone
// what an app is using (a browser's cache while the browser runs).

#include <string>
#include <utility>
#include <vector>

namespace sorvik::engine {

class OpenFiles
{
public:
    // Reads every process we may look at under procRoot (normally "/proc").
    static OpenFiles snapshot(const std::string &procRoot = "/proc");

    // The name of a program holding the path or something inside it open; empty when none does.
    std::string holderOf(const std::string &path) const;

private:
    std::vector<std::pair<std::string, std::string>> m_open; // path, program name; sorted by path
};

} // namespace sorvik::engine
