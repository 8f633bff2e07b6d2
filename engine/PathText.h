#pragma once
// Paths as the engine sends them: {"display": text, "lossy": bool}. Linux paths are bytes; a path that
// is not valid UTF-8 is shown with U+FFFD in place of each bad sequence and marked lossy, and the engine
// refuses to act on such a display text when it comes back.

#include "engine/Answer.h"

#include <string>
#include <string_view>

namespace sorvik::engine {

// The bytes as UTF-8 text; lossy is set when anything had to be replaced.
std::string displayText(std::string_view bytes, bool *lossy = nullptr);
Json pathValue(std::string_view bytes);

} // namespace sorvik::engine
