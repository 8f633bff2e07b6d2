/*
 * Lists the files that processes hold open once, then answers from that sorted list which program
 * holds a path. Files opened or closed after the snapshot make no difference to the answer.
 */
#include "engine/clean/OpenFiles.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <unistd.h>

namespace sorvik::engine {

namespace {

std::vector<std::string> entries(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = ::opendir(dir.c_str())) {
        while (const dirent *e = ::readdir(d)) {
            if (e->d_name[0] != '.')
                names.emplace_back(e->d_name);
        }
        ::closedir(d);
    }
    return names;
}

} // namespace

OpenFiles OpenFiles::snapshot(const std::string &procRoot)
{
    OpenFiles files;
    for (const auto &pid : entries(procRoot)) {
        // Process folders have names of digits only; others, such as "self", are passed over.
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string base = procRoot + "/" + pid;
        const auto fds = entries(base + "/fd"); // empty for processes of other users
        if (fds.empty())
            continue;
        std::string name;
        std::getline(std::ifstream(base + "/comm"), name);
        char target[4096];
        for (const auto &fd : fds) {
            const ssize_t n = ::readlink((base + "/fd/" + fd).c_str(), target, sizeof target);
            // Sockets and pipes read as "socket:[123]" and the like, so the leading slash keeps
            // them out. readlink adds no terminating zero, hence the length n.
            if (n > 0 && target[0] == '/')
                files.m_open.emplace_back(std::string(target, static_cast<std::size_t>(n)), name);
        }
    }
    std::sort(files.m_open.begin(), files.m_open.end());
    return files;
}

std::string OpenFiles::holderOf(const std::string &path) const
{
    // Everything inside path sorts from path itself up to path + "/" followed by anything.
    const auto first = std::lower_bound(m_open.begin(), m_open.end(), std::make_pair(path, std::string()));
    // For /a/b, the sibling /a/b-x sorts before /a/b/c, since '-' comes before '/': it must be
    // stepped over, not end the search.
    for (auto it = first; it != m_open.end() && it->first.compare(0, path.size(), path) == 0; ++it) {
        if (it->first.size() == path.size() || it->first[path.size()] == '/')
            return it->second;
    }
    return {};
}

} // namespace sorvik::engine
