#pragma once
// JSON text read from files and arguments the programs do not control. Parsing itself never recurses,
// but comparing, copying and printing a value do: a value nested deeper than any file of ours is taken
// as not JSON at all, so nothing later can run out of stack on it.

#include "shared/core/JsonDecode.h"

#include <string_view>

namespace sorvik {

inline constexpr int kMaxJsonDepth = 64;

// The value of text, or a discarded value when it is not JSON, not valid UTF-8 or nested too deeply.
nlohmann::json parseJsonText(std::string_view text, int maxDepth = kMaxJsonDepth);

} // namespace sorvik
