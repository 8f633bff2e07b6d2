/*
 * Converts group kinds to and from their text through one table, so both directions agree.
 */
#include "shared/activity/ProcessGroup.h"

#include "shared/core/JsonDecode.h"

namespace sorvik {
namespace {

// A new kind needs a row here and a larger array size; the hash of a group also uses these texts.
constexpr std::array<json::EnumName<ProcessGroup::Kind>, 4> kKinds { { { "app", ProcessGroup::Kind::app },
                                                                       { "tool", ProcessGroup::Kind::tool },
                                                                       { "service", ProcessGroup::Kind::service },
                                                                       { "process", ProcessGroup::Kind::process } } };

} // namespace

std::string_view ProcessGroup::kindText(Kind kind)
{
    return json::enumRaw(kind, kKinds);
}

std::optional<ProcessGroup::Kind> ProcessGroup::kindFromText(std::string_view text)
{
    return json::enumFromRaw(text, kKinds);
}

} // namespace sorvik
