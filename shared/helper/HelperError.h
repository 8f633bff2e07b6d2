/*
 * Ties each error code to one fixed text in a single table that both conversions read, so the two
 * directions cannot drift apart.
 */
#pragma once
// Why the privileged helper did not run a task; crosses the helper's socket as its text.

#include "shared/core/JsonDecode.h"

#include <array>
#include <optional>
#include <string_view>

namespace sorvik {

enum class HelperError { unknownTask, notAuthorized, busy, engineInvalid, engineFailed };

namespace helpererror {

// Every enumerator needs its entry here, and the array size has to grow with it. The texts are
// what the other end of the socket compares, so changing one changes the protocol, while
// reordering the enumerators does not.
inline constexpr std::array<json::EnumName<HelperError>, 5> kNames { { { "unknown_task", HelperError::unknownTask },
                                                                       { "not_authorized", HelperError::notAuthorized },
                                                                       { "busy", HelperError::busy },
                                                                       { "engine_invalid", HelperError::engineInvalid },
                                                                       { "engine_failed",
                                                                         HelperError::engineFailed } } };

inline std::string_view rawValue(HelperError e)
{
    return json::enumRaw(e, kNames);
}
inline std::optional<HelperError> fromRaw(std::string_view text)
{
    return json::enumFromRaw(text, kNames);
}

} // namespace helpererror
} // namespace sorvik
