#include "engine/clean/Exclusions.h"

#include "engine/core/Answer.h"

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik::engine {

Exclusions::Exclusions(std::filesystem::path dataDir)
    : m_dataDir(std::move(dataDir))
{ }

std::vector<std::string> Exclusions::load() const
{
    std::ifstream in(file());
    if (!in)
        return {};
    std::stringstream text;
    text << in.rdbuf();
    const Json j = Json::parse(text.str(), nullptr, false);
    std::vector<std::string> paths;
    if (!j.is_array())
        return paths;
    for (const auto &p : j) {
        if (p.is_string())
            paths.push_back(p.get<std::string>());
    }
    return paths;
}

bool Exclusions::save(const std::vector<std::string> &paths) const
{
    std::error_code ec;
    std::filesystem::create_directories(m_dataDir, ec);
    const std::string text = Json(paths).dump();
    const std::string tmp = file().string() + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(tmp.c_str(), file().c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool Exclusions::covers(const std::vector<std::string> &excluded, const std::string &path)
{
    for (const auto &e : excluded) {
        if (path == e ||
            (path.size() > e.size() && path.compare(0, e.size(), e) == 0 && (e.back() == '/' || path[e.size()] == '/')))
            return true;
    }
    return false;
}

} // namespace sorvik::engine
