/*
 * Keeps a JSON object of paths and their rules in a state file, checking its shape so that loading
 * can take each rule id unchecked.
 */
#include "engine/clean/ReviewList.h"

#include <algorithm>

namespace sorvik::engine {

ReviewList::ReviewList(std::filesystem::path dataDir)
    : m_dataDir(std::move(dataDir))
{ }

StateFile ReviewList::store() const
{
    return StateFile(file(), "The review list", StateFile::json([](const Json &j) {
                         // One entry without a text "rule" fails the whole list; an empty object
                         // passes.
                         return j.is_object() && std::all_of(j.begin(), j.end(), [](const Json &entry) {
                                    return entry.is_object() && entry.contains("rule") && entry["rule"].is_string();
                                });
                     }));
}

ReviewList::Rules ReviewList::load() const
{
    const StateFile::Contents contents = store().read();
    Rules rules;
    // Handed on even when the contents are not usable, so the caller can tell why byPath is empty.
    rules.warning = contents.warning;
    if (contents.usable()) {
        for (auto it = contents.value.begin(); it != contents.value.end(); ++it)
            rules.byPath.emplace(it.key(), it.value()["rule"].get<std::string>());
    }
    return rules;
}

bool ReviewList::save(const Json &list, std::string *error) const
{
    return store().write(list, error);
}

} // namespace sorvik::engine
