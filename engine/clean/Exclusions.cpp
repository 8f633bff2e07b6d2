/*
 * Reads and changes the list of excluded paths through a StateFile, and answers whether a path
 * falls under it. load and update both go through store, so they accept the same contents; covers
 * works on a list already loaded and touches no file.
 */
#include "engine/clean/Exclusions.h"

#include <algorithm>

namespace sorvik::engine {

Exclusions::Exclusions(std::filesystem::path dataDir)
    : m_dataDir(std::move(dataDir))
{ }

StateFile Exclusions::store() const
{
    // Requiring an array of strings here is what lets load and update turn usable contents into a
    // vector without a type error.
    return StateFile(file(), "The list of exclusions", StateFile::json([](const Json &j) {
                         return j.is_array() &&
                             std::all_of(j.begin(), j.end(), [](const Json &p) { return p.is_string(); });
                     }));
}

Exclusions::List Exclusions::load() const
{
    const StateFile::Contents contents = store().read();
    List list;
    list.lost = contents.state == StateFile::State::Lost;
    list.warning = contents.warning;
    if (contents.usable())
        list.paths = contents.value.get<std::vector<std::string>>();
    return list;
}

std::optional<Exclusions::List> Exclusions::update(const std::function<void(std::vector<std::string> &)> &edit,
                                                   std::string *error) const
{
    List list;
    const bool saved = store().update(
        [&](const StateFile::Contents &contents) -> std::optional<Json> {
            list.warning = contents.warning;
            if (contents.usable())
                list.paths = contents.value.get<std::vector<std::string>>();
            edit(list.paths);
            return Json(list.paths);
        },
        error);
    if (!saved)
        return std::nullopt;
    return list;
}

bool Exclusions::covers(const std::vector<std::string> &excluded, const std::string &path)
{
    // An entry /a/b covers /a/b and /a/b/c but not /a/bc; an entry written /a/b/ covers what is
    // inside, since its own last character is the slash.
    for (const auto &e : excluded) {
        if (path == e ||
            (path.size() > e.size() && path.compare(0, e.size(), e) == 0 && (e.back() == '/' || path[e.size()] == '/')))
            return true;
    }
    return false;
}

} // namespace sorvik::engine
